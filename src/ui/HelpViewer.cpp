/*
 * Keeps one help window, reached through a static guarded pointer that clears itself when the
 * window, deleted on close, goes away. showTopic checks the file, creates the viewer when none is
 * open and shows the file at a topic's anchor; the tool bar's back, forward and contents actions
 * drive the text browser, whose history signals switch back and forward on and off.
 */
#include "ui/HelpViewer.h"

#include "ui/MessageBox.h"

#include <QAction>
#include <QFileInfo>
#include <QPointer>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace ui {

namespace {

QPointer<HelpViewer>& openViewer() {
    // QPointer turns null when the WA_DeleteOnClose viewer is deleted, so the next showTopic
    // builds a new one.
    static QPointer<HelpViewer> viewer;
    return viewer;
}

QString missingFileText(const QString& helpFile) {
    // The absolute path shows the user where the file was looked for, even when it was given as a
    // relative name.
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
    layout->setSpacing(0);
    layout->addWidget(buildToolBar());
    layout->addWidget(browser_);
    resize(620, 560);
}

// Back, forward and contents, on the tool bar and on the keys readers know from browsers.
QToolBar* HelpViewer::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("HelpToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto add = [&](const QString& text, QStyle::StandardPixmap icon,
                         const QList<QKeySequence>& keys, auto slot) {
        QAction* action = bar->addAction(style()->standardIcon(icon), text, this, slot);
        action->setShortcuts(keys);
        // WindowShortcut makes the keys work anywhere in the viewer, not only while the tool bar
        // has the focus.
        action->setShortcutContext(Qt::WindowShortcut);
        return action;
    };
    back_ = add(QStringLiteral("戻る"), QStyle::SP_ArrowBack,
                {QKeySequence::Back, QKeySequence(Qt::Key_Backspace)},
                [this] { browser_->backward(); });
    forward_ = add(QStringLiteral("進む"), QStyle::SP_ArrowForward, {QKeySequence::Forward},
                   [this] { browser_->forward(); });
    add(QStringLiteral("目次"), QStyle::SP_DirHomeIcon, {QKeySequence(Qt::ALT | Qt::Key_Home)},
        [this] { showAnchor(anchorOf(0)); });
    // Both start disabled; the browser's history signals enable them once there is somewhere to
    // go.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);
    return bar;
}

void HelpViewer::showAnchor(const QString& anchor) {
    // Keeping the current URL and swapping only its fragment stays in the same file, so contents
    // jumps to that file's "contents" anchor.
    QUrl url = browser_->source();
    url.setFragment(anchor);
    browser_->setSource(url, QTextDocument::HtmlResource);
}

QString HelpViewer::anchorOf(int topic) {
    // Zero and negative topics both give the contents: -1 gives "contents", 7 gives "topic7".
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
    // Raising and activating bring an already open viewer forward over the calling window.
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
