#pragma once

namespace common {

// Makes this process write no core file when it crashes, whatever limit it was started with: a
// core would hold the password and every entry read. Both limits go to nothing, so that nothing
// the process runs later can raise them again. Called first thing, before any password is read.
void forbidCoreDumps();

} // namespace common
