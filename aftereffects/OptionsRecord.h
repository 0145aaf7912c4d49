#pragma once
// The settings record in the first 264 bytes of an options handle.

#include "core/model/tvxOS.h"
#include "core/model/wxCodecInfo.h"

#include <cstdint>

// The record held in a handle's bytes, and back.
tvxOS RecordOf(const std::uint8_t* bytes);
void StoreRecord(const tvxOS& record, std::uint8_t* bytes);

// Stamps a record this module writes: container slot = module index, host kind After Effects,
// valid 1, version 22, checksum.
void StampModuleRecord(tvxOS& record, int moduleIndex);

// Reads the record into `info` and validates it, as every host does before deriving from a
// record; the record itself is not rewritten. The container slot is the module's own (stamped
// from its index), not a user setting: the defaults that a reset record falls back to keep it.
void ReadRecordIntoInfo(const tvxOS& record, wxCodecInfo& info);
