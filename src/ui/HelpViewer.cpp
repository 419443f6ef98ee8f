#include "ui/HelpViewer.h"

#include "ui/MessageBox.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace ui {

namespace {

QPointer<HelpViewer>& openViewer() {
    static QPointer<HelpViewer> viewer;
    return viewer;
}

QString missingFileText(const QString& helpFile) {
    return QStringLiteral("ヘルプファイルが見つかりません。") + QStringLiteral("\r\n") +
           QStringLiteral("『") + QFileInfo(helpFile).absoluteFilePath() + QStringLiteral("』");
}

} // namespace

HelpViewer::HelpViewer() : QWidget(nullptr, Qt::Window), browser_(new QTextBrowser(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("ミルテ手帳 ヘルプ"));
    browser_->setObjectName(QStringLiteral("HelpText"));
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(620, 560);
}

QString HelpViewer::anchorOf(int topic) {
    return topic > 0 ? QStringLiteral("topic%1").arg(topic) : QStringLiteral("contents");
}

void HelpViewer::showTopic(const QString& helpFile, int topic) {
    if (helpFile.isEmpty() || !QFileInfo(helpFile).isFile()) {
        messageBox(QMessageBox::Warning, ERROR_TITLE, missingFileText(helpFile));
        return;
    }
    QPointer<HelpViewer>& viewer = openViewer();
    if (!viewer)
        viewer = new HelpViewer;
    viewer->show(helpFile, topic);
}

void HelpViewer::show(const QString& helpFile, int topic) {
    QUrl url = QUrl::fromLocalFile(QFileInfo(helpFile).absoluteFilePath());
    url.setFragment(anchorOf(topic));
    // The file's name does not say that it is HTML, so the browser is told.
    browser_->setSource(url, QTextDocument::HtmlResource);
    QWidget::show();
    raise();
    activateWindow();
}

void HelpViewer::quit() {
    if (HelpViewer* viewer = openViewer().data())
        viewer->close();
}

HelpViewer* HelpViewer::current() {
    return openViewer().data();
}

} // namespace ui
