#include "PagedReport.h"

#include "ReportCutter.h"
#include "store/Database.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QThread>
#include <condition_variable>
#include <limits>

namespace report {

namespace {

// How often the cutting thread hands over the pages it has cut, once the first is shown.
constexpr qint64 HANDOVER_MS = 100;
// Parts kept laid out for painting: those of the last few pages shown.
constexpr size_t RECENT_PARTS = 64;
// Estimated pages are kept for paging on from the one asked for; a page further off than this
// from them, or one before them, is estimated anew.
constexpr qint64 ESTIMATE_REACH = 20;
constexpr size_t ESTIMATED_PAGES_KEPT = 500;
// The pages cut before the last one when the last page is asked for.
constexpr double END_PAGES = 2;
// The IDs read for the first page before all of them are.
constexpr size_t FIRST_IDS = 200;

} // namespace

QVector<ScheduleEntry> entriesOf(const ReportSource& source) {
    return source.entries ? *source.entries
                          : readEntries(source.path, source.password, source.days);
}

struct PagedReport::Shared {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<PageSlice> pages;
    qint64 count = -1;
    qint64 partsPlaced = 0;
    bool complete = false;
    std::optional<store::StoreError> error;
    // The IDs of the records in the report's order: the first few until all are read.
    std::shared_ptr<const std::vector<qint64>> ids;
    bool allIds = false;
    std::shared_ptr<EntryLookup> lookup; // for the window's thread
    std::atomic<bool> stop{false};
};

PagedReport::PagedReport(ReportSource source, QObject* parent)
    : QObject(parent), source_(std::move(source)), shared_(std::make_shared<Shared>()) {
    if (source_.entries) {
        shared_->count = source_.entries->size();
        shared_->allIds = true;
    }
    thread_ = QThread::create([this, shared = shared_] { cut(shared); });
    thread_->start();
}

PagedReport::~PagedReport() {
    shared_->stop = true;
    thread_->wait();
    delete thread_;
}

void PagedReport::cut(const std::shared_ptr<Shared>& shared) {
    const auto notify = [this] {
        QMetaObject::invokeMethod(this, &PagedReport::pagesAdded, Qt::QueuedConnection);
    };
    try {
        std::unique_ptr<EntryLookup> lookup;
        std::shared_ptr<const std::vector<qint64>> ids;
        bool allIds = true;
        qint64 count = 0;
        if (source_.entries) {
            count = source_.entries->size();
        } else {
            // The count and the first IDs come at once even from a large book: the first page
            // is cut from them, and all IDs are read once it is shown.
            auto db = openForReading(source_.path, source_.password);
            count = report::entryCount(*db, source_.days);
            ids =
                std::make_shared<const std::vector<qint64>>(entryIds(*db, source_.days, FIRST_IDS));
            allIds = qint64(ids->size()) < qint64(FIRST_IDS);
            lookup = std::make_unique<EntryLookup>(std::move(db));
            // The window's thread reads through a connection of its own: the one it handed
            // over, or one opened here.
            std::shared_ptr<EntryLookup> forWindow = source_.windowLookup;
            if (!forWindow)
                forWindow =
                    std::make_shared<EntryLookup>(openForReading(source_.path, source_.password));
            std::lock_guard lock(shared->mutex);
            shared->ids = ids;
            shared->allIds = allIds;
            shared->lookup = std::move(forWindow);
        }
        if (allIds && ids)
            count = qint64(ids->size());
        {
            std::lock_guard lock(shared->mutex);
            shared->count = count;
        }

        ReportCutter cutter;
        std::vector<PageSlice> cutPages;
        cutter.placeTitle(count, source_.heading, cutPages);
        QElapsedTimer sinceHandover;
        sinceHandover.start();
        bool handedOver = false;
        const auto handOver = [&](qint64 placed, bool complete) {
            {
                std::lock_guard lock(shared->mutex);
                shared->pages.insert(shared->pages.end(), cutPages.begin(), cutPages.end());
                shared->partsPlaced = placed;
                shared->complete = complete;
            }
            shared->changed.notify_all();
            cutPages.clear();
            handedOver = true;
            sinceHandover.restart();
            notify();
        };

        for (qint64 i = 0; i < count; ++i) {
            if (shared->stop)
                return;
            if (!allIds && (handedOver || i == qint64(ids->size()))) {
                // Every ID now; records written meanwhile count from here on.
                ids = std::make_shared<const std::vector<qint64>>(
                    entryIds(lookup->database(), source_.days));
                allIds = true;
                count = qMax(i, qint64(ids->size()));
                std::lock_guard lock(shared->mutex);
                shared->ids = ids;
                shared->allIds = true;
                shared->count = count;
                if (i >= count)
                    break;
            }
            cutter.placeEntry(source_.entries ? source_.entries->at(i) : lookup->byId(ids->at(i)),
                              cutPages);
            if (!cutPages.empty() && (!handedOver || sinceHandover.elapsed() >= HANDOVER_MS))
                handOver(i + 2, false);
        }
        cutPages.push_back(cutter.finish());
        handOver(count + 1, true);
    } catch (const store::StoreError& error) {
        {
            std::lock_guard lock(shared->mutex);
            shared->error = error;
        }
        shared->changed.notify_all();
        notify();
    }
}

bool PagedReport::waitForPages(qint64 count, int timeoutMs) const {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return qint64(shared_->pages.size()) >= count || shared_->complete || shared_->error;
    }) && qint64(shared_->pages.size()) >= count;
}

qint64 PagedReport::pagesKnown() const {
    std::lock_guard lock(shared_->mutex);
    return qint64(shared_->pages.size());
}

bool PagedReport::complete() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->complete;
}

qint64 PagedReport::estimatedPages() const {
    std::lock_guard lock(shared_->mutex);
    const qint64 known = qint64(shared_->pages.size());
    if (shared_->complete || known == 0 || shared_->partsPlaced == 0)
        return known;
    const double perPart = double(known) / double(shared_->partsPlaced);
    return qMax(known + 1, qint64(perPart * double(shared_->count + 1) + 0.5));
}

qint64 PagedReport::entryCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->count;
}

std::optional<store::StoreError> PagedReport::failure() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->error;
}

bool PagedReport::canShow(qint64 index) const {
    std::lock_guard lock(shared_->mutex);
    const qint64 known = qint64(shared_->pages.size());
    return index < known || (known > 0 && shared_->allIds && shared_->count > 0 &&
                             !shared_->complete && !shared_->error);
}

bool PagedReport::isEstimated(qint64 index) const {
    return !cutPage(index).has_value();
}

std::optional<PageSlice> PagedReport::cutPage(qint64 index) const {
    std::lock_guard lock(shared_->mutex);
    if (index < qint64(shared_->pages.size()))
        return shared_->pages[size_t(index)];
    return std::nullopt;
}

PageSlice PagedReport::page(qint64 index) {
    if (const std::optional<PageSlice> cut = cutPage(index))
        return *cut;
    return estimatedPage(index);
}

void PagedReport::startEstimate(qint64 index) {
    qint64 known = 0;
    qint64 placed = 0;
    {
        std::lock_guard lock(shared_->mutex);
        known = qint64(shared_->pages.size());
        placed = shared_->partsPlaced;
    }
    // The cut so far tells how many parts a page holds; the pages after it hold as many.
    const qint64 parts = entryCount() + 1;
    const double partsPerPage = double(placed) / double(qMax<qint64>(1, known));
    const qint64 lastPart = parts - 1;
    const qint64 guess = placed + qint64(double(index - known) * partsPerPage + 0.5);
    // The last page, or one the estimate puts there, is the book's own last page: the few
    // pages before it are cut from a little earlier to the end, so that paging back from it
    // goes on where it should.
    const bool atEnd = index >= estimatedPages() - 1 || guess >= lastPart;
    const qint64 first =
        qBound<qint64>(qMin(placed, lastPart),
                       atEnd ? lastPart - qint64(END_PAGES * partsPerPage + 1) : guess, lastPart);
    estimate_.reset();
    estimate_.emplace();
    estimate_->firstPage = index;
    estimate_->pager.emplace(PartLayout::textArea().height(), PartLayout::continuedHeight(), first);
    estimate_->nextPart = first;
    if (atEnd) {
        extendEstimate(std::numeric_limits<size_t>::max());
        estimate_->firstPage = qMax(known, index - qint64(estimate_->pages.size()) + 1);
    }
}

void PagedReport::extendEstimate(size_t wanted) {
    Estimate& estimate = *estimate_;
    const qint64 parts = entryCount() + 1;
    while (estimate.pages.size() <= wanted && estimate.pager) {
        if (estimate.nextPart < parts) {
            const auto laid = part(estimate.nextPart++);
            estimate.pager->place(laid->height, laid->breaks, estimate.pages);
        } else {
            estimate.pages.push_back(estimate.pager->finish());
            estimate.pager.reset();
        }
    }
}

PageSlice PagedReport::estimatedPage(qint64 index) {
    if (!estimate_ || index < estimate_->firstPage ||
        index > estimate_->firstPage + qint64(estimate_->pages.size()) + ESTIMATE_REACH ||
        estimate_->pages.size() > ESTIMATED_PAGES_KEPT)
        startEstimate(index);
    const size_t wanted = size_t(index - estimate_->firstPage);
    extendEstimate(wanted);
    // Where the book ends before the page asked for, its last page is shown.
    return estimate_->pages[qMin(wanted, estimate_->pages.size() - 1)];
}

ScheduleEntry PagedReport::entryAt(qint64 index) {
    if (source_.entries)
        return source_.entries->at(index);
    if (!lookup_ || size_t(index) >= ids_->size()) {
        std::lock_guard lock(shared_->mutex);
        if (!lookup_)
            lookup_ = std::move(shared_->lookup);
        ids_ = shared_->ids;
    }
    // A record deleted while the IDs were read again shows empty, like one deleted since.
    return size_t(index) < ids_->size() ? lookup_->byId((*ids_)[size_t(index)]) : ScheduleEntry{};
}

QDate PagedReport::dayOf(qint64 part) {
    for (const RecentPart& recent : recentParts_)
        if (recent.index == part)
            return recent.day;
    return entryAt(part - 1).date;
}

std::shared_ptr<const ReportPart> PagedReport::part(qint64 index) {
    for (const RecentPart& recent : recentParts_)
        if (recent.index == index)
            return recent.part;
    if (recentParts_.size() >= RECENT_PARTS)
        recentParts_.pop_front();
    RecentPart recent{index, {}, nullptr};
    if (index == 0) {
        recent.part = std::make_shared<ReportPart>(layout_.title(entryCount(), source_.heading));
    } else {
        const ScheduleEntry entry = entryAt(index - 1);
        const bool firstOfDay = index == 1 || dayOf(index - 1) != entry.date;
        recent.day = entry.date;
        recent.part = std::make_shared<ReportPart>(layout_.entry(entry, firstOfDay));
    }
    recentParts_.push_back(recent);
    return recent.part;
}

std::vector<std::shared_ptr<const ReportPart>> PagedReport::partsOf(const PageSlice& slice) {
    const qint64 parts = entryCount() + 1;
    std::vector<std::shared_ptr<const ReportPart>> onPage;
    qreal top = slice.firstPartTop;
    for (qint64 index = slice.firstPart; index < parts && top < slice.bottom; ++index) {
        onPage.push_back(part(index));
        top += onPage.back()->height;
    }
    return onPage;
}

void PagedReport::paint(QPainter& painter, const QPaintDevice& device, qint64 index) {
    const PageSlice slice = page(index);
    const auto parts = partsOf(slice);
    PageContent content{slice.top, slice.bottom, slice.firstPartTop, slice.continued, {}};
    for (const auto& part : parts)
        content.parts.push_back(part.get());
    paintPage(painter, device, content, pageNumberText(index, isEstimated(index)));
}

QString PagedReport::pageText(qint64 index) {
    const PageSlice slice = page(index);
    QStringList texts;
    const auto parts = partsOf(slice);
    if (slice.continued && !parts.empty())
        texts.append(parts.front()->continued);
    for (const auto& part : parts)
        texts.append(part->text);
    return texts.join(QLatin1Char('\n'));
}

} // namespace report
