#pragma once

// Handling the modal windows a command opens (save dialogs, message boxes, progress dialogs)
// from inside their event loops, as the user would.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <functional>

// Handles the next modal window of type W as soon as it opens, from inside its event loop.
template <typename W> void whenModalOpens(std::function<void(W*)> handle) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            handle(window);
        }
    });
    timer->start();
}

// Types `path` into the save dialog's file name field and presses Enter.
inline void saveAs(QFileDialog* dialog, const QString& path) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}
