#pragma once

#include <QString>

class QWidget;

namespace fixtures {

// Types text into a widget as key presses carrying the text, which works for Japanese text
// too (QTest::keyClicks only knows the keys of ASCII characters).
void typeText(QWidget* widget, const QString& text);

} // namespace fixtures
