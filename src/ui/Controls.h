#pragma once

#include "ui/Twips.h"

#include <QLatin1String>
#include <QWidget>

class QCalendarWidget;
class QPlainTextEdit;

namespace ui {

// Names a control as the window's code names it and places it on its window's client area,
// in twips.
template <class W>
W* place(W* control, const char* name, int left, int top, int width, int height) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(twipsRect(left, top, width, height));
    return control;
}

// The month calendar beside a window's date: Japanese day and month names, no week numbers,
// and day cells that shrink to the calendar's small place so that all seven days show.
void setUpMonthCalendar(QCalendarWidget* calendar);

// The box of a schedule text: long lines scroll sideways instead of wrapping, both scroll
// bars always show, and Tab moves on to the next control.
void setUpScheduleTextBox(QPlainTextEdit* box);

// The buttons a window's title bar carries, besides its title.
enum class TitleButtons { None, Close, MinimizeAndClose };
void setTitleButtons(QWidget* window, TitleButtons buttons);

} // namespace ui
