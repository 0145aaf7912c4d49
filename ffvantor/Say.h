#pragma once

// How ffvantor tells whoever reads its standard error what went wrong: one line at a time, each
// written whole, so that lines from the stages' threads never run into each other.

#include <string>

namespace tvx::ffvantor {

// Writes `line` and a line break to standard error, as it stands.
void Say(const std::string& line);
// "ffvantor: error: " and `text`.
void SayError(const std::string& text);
// "ffvantor: warning: " and `text`.
void SayWarning(const std::string& text);

} // namespace tvx::ffvantor
