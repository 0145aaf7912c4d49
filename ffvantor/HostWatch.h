#pragma once

namespace tvx::ffvantor {

// Makes sure this encoder does not outlive the program that started it (the plug-in's host):
// a small watcher process is left beside it that, when that program's process ends for any
// reason (killed, crashed), ends this encoder's whole process group. The watcher holds none of
// the encoder's pipes and ends with the encoder. Call before anything else starts; a system that
// cannot watch is only told on standard error.
void EndWithTheHost();

} // namespace tvx::ffvantor
