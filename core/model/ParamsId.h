#pragma once

#include "core/model/tvxOS.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The desktop program hands its chosen settings to whoever started it as one text: the stamped
// record's 264 bytes in standard base64 (RFC 4648 alphabet, no line breaks). 264 bytes are 11
// groups of 24, each 32 characters, so the identifier is always 352 characters and never padded.
std::string EncodeParamsId(const tvxOS& record);

// The bytes an identifier carries. False, with bytes empty, unless the whole text is standard
// base64 (padded as the alphabet requires, no blanks or line breaks) holding at least one byte.
// Any length is accepted: the loader decides what the bytes are worth.
bool DecodeParamsId(std::string_view identifier, std::vector<std::uint8_t>& bytes);
