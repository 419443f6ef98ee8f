#pragma once

#include <QIcon>
#include <QPixmap>

namespace ui {

// The program's icon, a small schedule book: a page with a red binding band, two rings and a
// grid of days with one day marked. Drawn once in two sizes, 32 by 32 and 16 by 16 pixels.
QIcon applicationIcon();

// The icon's drawing at another size (pixels), as the version window shows it; 32 and 16
// give the icon's own two images.
QPixmap applicationIconImage(int size);

} // namespace ui
