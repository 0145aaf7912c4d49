/*
 * Thin wrappers over gettid, sched_getcpu and getpid, the ids widened to long.
 */
#include "platform/ThreadInfo.h"

#include <sched.h>
#include <unistd.h>

namespace tvx {

long CurrentThreadId() {
    return static_cast<long>(gettid());
}

int CurrentProcessorNumber() {
    return sched_getcpu();
}

long CurrentProcessId() {
    return static_cast<long>(getpid());
}

} // namespace tvx
