#pragma once

#include "WorkProgress.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QThread;

namespace report {

// Runs one long piece of work (a search, an export) on a thread of its own, so that the window
// keeps answering; a progress bar with a "中止" button in the status bar follows it meanwhile.
class BackgroundWork : public QObject {
    Q_OBJECT

public:
    explicit BackgroundWork(QStatusBar* statusBar);
    // Asks running work to stop and waits for it.
    ~BackgroundWork() override;

    bool busy() const { return thread_ != nullptr; }
    // Runs `work` on another thread, then `done` on this one. `work` reports its progress in
    // the WorkProgress it gets and stops when asked to; it must not throw.
    void start(const QString& what, std::function<void(WorkProgress&)> work,
               std::function<void()> done);
    void cancel();

    QPushButton* cancelButton() const { return cancel_; }
    QProgressBar* progressBar() const { return bar_; }

signals:
    void finished();

private:
    void showProgress();
    void setShown(bool shown);

    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    QTimer timer_;
    QThread* thread_ = nullptr;
    std::shared_ptr<WorkProgress> progress_;
};

} // namespace report
