/*
 * Sets soft and hard core limits to zero; setrlimit's result is ignored.
 */
#include "common/NoCoreDumps.h"

#include <sys/resource.h>

namespace common {

void forbidCoreDumps() {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

} // namespace common
