#pragma once

#include <QIcon>

namespace entry {

// The 16 × 16 pictures of the four record buttons, drawn in code.

// A vertical bar followed by a left-pointing triangle.
QIcon firstRecordPicture();
// A left-pointing triangle.
QIcon previousRecordPicture();
// A right-pointing triangle.
QIcon nextRecordPicture();
// A right-pointing triangle followed by a vertical bar.
QIcon lastRecordPicture();

} // namespace entry
