/*
 * Builds the entry window's warning texts and passes each to ui::messageBox as a Warning with an
 * empty title argument. The save and date-box texts begin with the same two retry lines, each
 * ended by CR LF.
 */
#include "windows/entry/EntryMessages.h"

#include "ui/MessageBox.h"

namespace entry {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString RETRY_LINES = QStringLiteral("前の「▼」入力が正常に出来なかったので") + CRLF +
                            QStringLiteral("もう一度やり直して下さい。") + CRLF;

void warn(const QString& text) {
    ui::messageBox(QMessageBox::Warning, QString(), text);
}

} // namespace

void showSaveMessage() {
    warn(RETRY_LINES + QStringLiteral("何かデータを入力するか取消すか一度終了して下さい。"));
}

void showDateBoxMessage() {
    warn(RETRY_LINES + QStringLiteral("何かデータを入力するか一度終了して下さい。"));
}

void showAddMessage() {
    warn(QStringLiteral("正常に追加出来なかったので") + CRLF +
         QStringLiteral("もう一度やり直して下さい。"));
}

void showNotADateMessage(const QString& typed) {
    warn(QStringLiteral("「") + typed +
         QStringLiteral("」は日付として読めません。例：2026/12/13、R8.12.13、令和8年12月13日"));
}

} // namespace entry
