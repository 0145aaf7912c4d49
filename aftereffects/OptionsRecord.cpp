/*
 * Copies the tvxOS record between a record object and a handle's first tvxOS::Size bytes, stamps
 * it, and loads it into a wxCodecInfo.
 */
#include "aftereffects/OptionsRecord.h"

#include "core/model/CodecTables.h"

#include <cstring>

tvxOS RecordOf(const std::uint8_t* bytes) {
    tvxOS record;
    std::memcpy(record.data(), bytes, tvxOS::Size);
    return record;
}

void StoreRecord(const tvxOS& record, std::uint8_t* bytes) {
    std::memcpy(bytes, record.data(), tvxOS::Size);
}

void StampModuleRecord(tvxOS& record, int moduleIndex) {
    record.Set(tvxOS::SlotContainer, std::uint64_t(moduleIndex));
    record.Set(tvxOS::SlotHostKind, kHostAfterEffects);
    StampParamsRecord(record);
}

void ReadRecordIntoInfo(const tvxOS& record, wxCodecInfo& info) {
    tvxOS_ToCodecInfo(record, info);
    const std::int32_t container = info.container;
    info.ValidateSettings(false);
    // Only a MOV or MP4 container is restored after validation: if ValidateSettings replaced
    // kContainerMov, it is put back, and any other container keeps what validation chose.
    if (info.container != container && (container == kContainerMov || container == kContainerMp4)) {
        info.container = container;
    }
}
