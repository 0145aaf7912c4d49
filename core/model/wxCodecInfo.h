#pragma once

#include "core/model/CodecTables.h"
#include "core/model/tvxOS.h"
#include "core/util/Rational.h"

#include <cstdint>
#include <string>
#include <wx/object.h>
#include <wx/string.h>

// One set of encoding settings and everything the encoder needs to know about a render: the
// persisted settings (one field per tvxOS slot), the facts of the source that the hosts fill in,
// and the values DescribeCodecInfo derives from both. Every field starts at zero unless the
// constructor says otherwise, so an object that no host has filled reads as "nothing known".
// Rationals are held by value, which makes copies safe.
class wxCodecInfo : public wxObject {
public:
    wxCodecInfo();
    wxCodecInfo(const wxCodecInfo&) = default;
    wxCodecInfo& operator=(const wxCodecInfo&) = default;
    ~wxCodecInfo() override;

    // Copies every persisted field, hostKind included; derived values and source facts are not
    // copied (callers derive again).
    void CopySettings(const wxCodecInfo& source);

    // Repairs the persisted settings after a read. With `force`, an invalid record or a set reset
    // flag, every setting takes its default and recordReset is set; otherwise each field outside
    // its valid values takes its default alone and recordReset is cleared.
    void ValidateSettings(bool force);

    // Persisted settings, one per record slot.
    uint32_t recordVersion{};
    bool recordValid{};
    bool recordReset{};
    int32_t container{};
    int32_t codecKind{};
    bool streaming{};
    int32_t reservedSwitch{};
    int32_t h264Profile{};
    uint64_t quality{};
    int32_t rateMode{};
    double bitrateMbps{};
    uint64_t speed{};
    bool alphaDepth8{};
    bool hapSnappy{};
    uint64_t hapChunks{};
    int32_t hostKind{};
    double fileSizeGB{};
    int32_t tune{};
    uint64_t gop{};
    int32_t audioCodec{};
    int32_t vrMode{};
    int32_t hapDxtEncoder{};
    int32_t bitDepth{};
    int32_t colorRange{};
    int32_t chroma{};
    uint64_t gifDownscaleStep{};
    uint64_t gifColorsStep{};
    bool hevcTagHvc1{};
    uint64_t audioKbps{};
    bool workflowRenderMarkers{};
    bool workflowRemoveDuplicateMarkers{};

    // Derived values, source facts and per-render state.
    int32_t proresProfile{};
    wxString outputExtension;
    wxString containerExtension;
    char productNameText[32]{};
    char descriptionText[128]{};
    char summaryText[128]{};
    bool lossless{};
    int32_t chromaCode{};
    wxString chromaName;
    wxString footagePixelFormats;
    bool fullChroma{};
    bool chroma422{};
    int32_t codecFamily{};
    wxString summary;
    wxString codecLongName;
    bool isProRes{};
    bool isProRes422{};
    bool isProRes4444{};
    bool isH264{};
    bool isX26x{};
    bool profileLocked{};
    bool alphaCapable{};
    bool audioAsPcm{};
    wxString audioDescription;
    bool needsRgbInput{};
    bool exportAlpha{};
    uint8_t alphaMatteColor[3]{};
    // How the colour of a pixel with alpha is stored.
    static constexpr int32_t kAlphaStraight = 1;
    static constexpr int32_t kAlphaPremultiplied = 2;
    int32_t alphaMode{};
    bool alphaInvert{};
    int32_t width{};
    int32_t height{};
    float frameRate{};
    uint32_t sourceBitsPerPixel{};
    Rational frameRateRational;
    Rational timecodeRate;
    bool audioExported{};
    bool source16Bit{};
    bool frameIs16Bit{};
    bool encoderInput16Bit{};
    uint64_t pixelAspectNum{};
    uint64_t pixelAspectDen{};
    float pixelAspect{};
    int32_t audioBytesPerSample{};
    int32_t pcmSampleWidth{};
    int32_t audioChannels{};
    int32_t audioSampleFormat{};
    int32_t audioSampleRate{};
    bool audioMultiTrack{};
    bool audioMonoTracks{};
    bool audioStereoTracks{};
    int32_t ambisonicLayout{};
    bool exportAudio{};
    bool hasAudio{};
    bool hasVideo{};
    int32_t frameCount{};
    double durationSeconds{};
    Rational renderDuration;
    Rational compStartTime;
    Rational workAreaStart;
    Rational workAreaDuration;
    bool dropFrame{};
    bool sequenceDropFrame{};
    Rational startTimecode;
    Rational sequenceTimecode;
    bool reimportSafe{};
    bool sdRec601{};
    bool bt709{};
    double alphaBitrateFactor{};
    double fixedBitrateKbps{};
    double referenceBitratePerPixel{};
    double audioBitrateKbps{};
    double audioStreamKbps{};
    double audioTotalKbps{};
    bool renameFromExt{};
    bool renderAlphaRequested{};
    int32_t hostFieldType{};
    int32_t fieldOrder{};
    bool interlaceCapable{};
    bool noAudioCodecChoice{};
    bool noVrChoice{};
    bool noStreamingChoice{};
    bool noVrMetadata{};
    std::string nameSuffix;
};

// Reads the record's slots into the persisted fields (integers by their low 32 bits, the 64-bit
// fields sign-extended back; switches on when not 0; valid and reset only when exactly 1;
// doubles by their bits). Touches nothing else.
void tvxOS_ToCodecInfo(const tvxOS& record, wxCodecInfo& info);

// Writes every persisted field into its slot (integers sign-extended, switches as 0 or 1, doubles
// by their bits, the version as 22). Leaves the checksum and the reserved slot alone: callers
// stamp afterwards.
void tvxOS_FromCodecInfo(tvxOS& record, const wxCodecInfo& info);
