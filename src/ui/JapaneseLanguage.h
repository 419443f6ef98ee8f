#pragma once

class QCoreApplication;

namespace ui {

// Makes the program Japanese whatever the machine's locale: Japanese is the default locale
// (calendars read "2026年 12月" with Japanese day names), and Qt's own texts (standard buttons,
// the colour, font, file and print dialogs) come from its Japanese translation. Returns false
// when that translation is not installed; the program then runs with Qt's English texts.
bool useJapanese(QCoreApplication& app);

} // namespace ui
