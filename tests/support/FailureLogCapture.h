#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <QtGlobal>

// Keeps every message logged under the program's failure category while it lives, in place of
// printing it; other messages go on as before.
class FailureLogCapture {
public:
    FailureLogCapture() {
        messages().clear();
        previous() = qInstallMessageHandler(&keep);
    }
    ~FailureLogCapture() { qInstallMessageHandler(previous()); }
    FailureLogCapture(const FailureLogCapture&) = delete;
    FailureLogCapture& operator=(const FailureLogCapture&) = delete;

    static QStringList& messages() {
        static QStringList kept;
        return kept;
    }

private:
    static QtMessageHandler& previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (QByteArrayView(context.category) == "mirte.failure")
            messages().append(text);
        else if (previous())
            previous()(type, context, text);
    }
};
