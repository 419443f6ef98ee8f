#pragma once

#include "app/Startup.h"

#include <QString>
#include <QWidgetList>

namespace fixtures {

// Runs start-up; the user types `password` into the password prompt when it comes.
StartResult startTypingPassword(const QString& executable, const QString& password);

// The top-level windows on screen now.
QWidgetList visibleWindows();

} // namespace fixtures
