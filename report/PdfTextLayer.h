#pragma once

class QFile;
class QFont;

namespace report {

// The CJK fonts draw an ideograph and the Kangxi radical that looks like it (手 and ⼿, 一 and
// ⼀, 日 and ⽇, 月 and ⽉) with one glyph, and the text layer of Qt's PDF writer names such a
// glyph by the radical, so that the text copied or searched in the PDF is not what was
// written. Rewrites the text layer (the ToUnicode maps) of the PDF file `pdf`, as QPdfWriter
// writes it and open for reading and writing, so that such a glyph reads as the ideograph
// that `font` (the font the text was drawn in) draws with the same glyph, or else as the
// radical's compatibility form. The pages themselves are not touched. False, with the file
// unchanged, when its structure is not the one expected.
bool restoreIdeographs(QFile& pdf, const QFont& font);

} // namespace report
