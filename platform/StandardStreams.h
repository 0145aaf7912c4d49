#pragma once

namespace tvx {

// Gives each closed standard descriptor (0, 1, 2) /dev/null, so that nothing the program opens
// later becomes one of them: started with standard input closed, the first descriptor it makes
// would be read as its input; with standard error closed, its output file would be descriptor 2
// and take every line of log text. Call before anything is opened. False when one could not be
// given (no /dev/null, no descriptor left), with errno set.
bool HoldStandardStreams();

} // namespace tvx
