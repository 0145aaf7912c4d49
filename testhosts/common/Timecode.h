#pragma once
// Time codes as the test hosts' command lines give them.

#include <cstdint>
#include <string>

namespace tvx::testhost {

// The start time code as a frame count of the sequence, and whether it is drop frame; false
// when the text is not a time code at that rate.
bool ParseTimecode(const std::string& text, std::int64_t fpsNum, std::int64_t fpsDen,
                   std::int64_t& frames, bool& dropFrame);

} // namespace tvx::testhost
