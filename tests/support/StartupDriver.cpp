/*
 * Runs start-up in this process while a 10 ms timer plays the user: once a visible password prompt
 * is among the top-level widgets, it types the password and clicks OK.
 */
#include "StartupDriver.h"

#include "Typing.h"

#include "windows/password/DB_PASWARD.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace fixtures {

StartResult startTypingPassword(const QString& executable, const QString& password) {
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* prompt = qobject_cast<DB_PASWARD*>(w);
            if (!prompt || !prompt->isVisible())
                continue;
            // Stopped before typing, so no later tick answers the prompt a second time.
            user.stop();
            typeText(prompt->Text1, password);
            QTest::mouseClick(prompt->Command1, Qt::LeftButton);
        }
    });
    user.start();
    return Main(executable);
}

QWidgetList visibleWindows() {
    QWidgetList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown.append(w);
    return shown;
}

} // namespace fixtures
