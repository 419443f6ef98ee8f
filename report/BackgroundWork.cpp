/*
 * Runs one job on a thread of its own while a label, a progress bar and a cancel button show in
 * the status bar. start makes a WorkProgress shared by the worker and this object; a 100 ms timer
 * copies its counts into the bar. When the thread finishes, the handler runs on this object's
 * thread: it hides the widgets, drops the thread, runs done and emits finished. Cancelling only
 * sets a flag that the work must check.
 */
#include "BackgroundWork.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>

namespace report {

BackgroundWork::BackgroundWork(QStatusBar* statusBar) : QObject(statusBar) {
    label_ = new QLabel(statusBar);
    bar_ = new QProgressBar(statusBar);
    bar_->setMaximumWidth(240);
    cancel_ = new QPushButton(QStringLiteral("中止"), statusBar);
    statusBar->addPermanentWidget(label_);
    statusBar->addPermanentWidget(bar_);
    statusBar->addPermanentWidget(cancel_);
    // The three widgets stay hidden until start and always show or hide together.
    setShown(false);
    connect(cancel_, &QPushButton::clicked, this, &BackgroundWork::cancel);
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &BackgroundWork::showProgress);
}

BackgroundWork::~BackgroundWork() {
    if (thread_) {
        progress_->cancelled = true;
        thread_->wait();
        delete thread_;
    }
}

void BackgroundWork::start(const QString& what, std::function<void(WorkProgress&)> work,
                           std::function<void()> done) {
    progress_ = std::make_shared<WorkProgress>();
    // The worker holds its own copy of the shared pointer, so its WorkProgress stays alive even if
    // progress_ is later replaced.
    thread_ = QThread::create([work = std::move(work), progress = progress_] { work(*progress); });
    connect(thread_, &QThread::finished, this, [this, done = std::move(done)] {
        timer_.stop();
        setShown(false);
        // deleteLater, since this runs from the thread's own signal; thread_ is cleared before
        // done, so busy() is already false there.
        thread_->deleteLater();
        thread_ = nullptr;
        done();
        emit finished();
    });
    label_->setText(what);
    // A 0..0 range shows a busy bar until the work reports a total.
    bar_->setRange(0, 0);
    setShown(true);
    timer_.start();
    thread_->start();
}

void BackgroundWork::setShown(bool shown) {
    label_->setVisible(shown);
    bar_->setVisible(shown);
    cancel_->setVisible(shown);
}

void BackgroundWork::cancel() {
    if (progress_)
        progress_->cancelled = true;
}

void BackgroundWork::showProgress() {
    const qint64 total = progress_->total;
    if (total <= 0)
        return;
    // Scaled to a thousand steps: a progress bar counts in int.
    bar_->setRange(0, 1000);
    // Computed in qint64 so that done*1000 cannot overflow; 3 done of 8 gives 375, shown as 37.5%.
    bar_->setValue(int(progress_->done * 1000 / total));
}

} // namespace report
