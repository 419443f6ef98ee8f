#pragma once

#include <QtGlobal>
#include <atomic>

namespace report {

// How far a long piece of work running on another thread has come, and whether the user has
// asked it to stop. The work writes `done` and `total` and reads `cancelled`; the window
// reads the counts for its progress bar and sets `cancelled`.
struct WorkProgress {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancelled{false};
};

} // namespace report
