#pragma once

namespace tvx {

// The kernel's id of the calling thread.
long CurrentThreadId();
// The processor the calling thread runs on, or -1 when unknown.
int CurrentProcessorNumber();
// The id of this process.
long CurrentProcessId();

} // namespace tvx
