#pragma once

#include "BookReadFailure.h"

#include <QString>

class QWidget;

namespace report {

// The report program's messages. It is a program of its own, so it shows its boxes itself.
// Why a book could not be read is told in BookReadFailure.h, which the command line shares.

// Shows a warning box over `parent` (or alone) and waits until it is closed.
void warn(QWidget* parent, const QString& text);

} // namespace report
