// The exporter's parameters: the tree, its value lists and names, the frame-rate dependency,
// the resolution buttons and the file extension.

#include "core/model/tvxOS.h"
#include "premiere/ExportInfos.h"
#include "premiere/ExporterInstance.h"
#include "premiere/HostApp.h"
#include "premiere/ParamAccess.h"
#include "premiere/ParamTables.h"
#include "premiere/Selectors.h"
#include "premiere/SourceInfo.h"

#include <algorithm>
#include <cstring>
#include <string_view>

using namespace ppro;

namespace {

constexpr int32 kParamsVersion = 2;
constexpr int32 kDefaultWidth = 1920;
constexpr int32 kDefaultHeight = 1080;
// The range of width and height. The resolution buttons clamp into whatever range the host gives
// back.
constexpr int32 kMinFrameSize = 16;
constexpr int32 kMaxFrameSize = 16384;
// The three trailing flags of AddParamGroup; the collapsed set differs only in the third.
constexpr int32 kGroupFlagsNone[3] = {0, 0, 0};
constexpr int32 kGroupFlagsCollapsed[3] = {0, 0, 1};

// Defines the tree one group or parameter at a time, each parameter built in its own slot of
// the instance before the host copies it.
class TreeBuilder {
public:
    // Dereferences instance.suites.param, so the suite must not be null;
    // exSDKGenerateDefaultParams checks this before building.
    TreeBuilder(ExporterInstance& instance, uint32 exporterID, int32 groupIndex)
        : instance_(instance), suite_(*instance.suites.param), id_(exporterID), group_(groupIndex) {
    }

    void Group(const char* parent, const char* identifier, std::u16string_view name,
               const int32 (&flags)[3]) {
        const std::u16string text(name);
        suite_.AddParamGroup(id_, group_, parent, identifier, text.c_str(), flags[0], flags[1],
                             flags[2]);
    }

    void Param(const char* parent, const char* identifier, int32 type, ParamValueCell min,
               ParamValueCell max, ParamValueCell value, bool disabled = false,
               void* arbData = nullptr, int32 arbSize = 0) {
        // Once all kExporterParamCount slots are used, any further parameter is left out of the
        // tree without notice.
        if (slot_ >= kExporterParamCount) {
            return;
        }
        ParamDefinition& def = instance_.paramDefinitions[slot_++];
        // Reset because slot_ starts at 0 in each builder, so a second generation reuses the same
        // slots.
        def = ParamDefinition{};
        // Copies at most kParamIdentifierChars - 1 characters, and the reset definition supplies
        // the terminator.
        std::strncpy(def.identifier, identifier, kParamIdentifierChars - 1);
        def.paramType = type;
        def.flags = 0;
        ParamValues values{};
        values.rangeMin = min;
        values.rangeMax = max;
        values.value = value;
        values.disabled = disabled ? 1 : 0;
        values.hidden = 0;
        values.arbData = arbData;
        values.arbDataSize = arbSize;
        def.paramValues = values;
        suite_.AddParam(id_, group_, parent, &def);
    }

    void Button(const char* parent, const char* identifier, void* arbData = nullptr,
                int32 arbSize = 0) {
        // A button has no range or value; its only payload is the optional arbitrary data.
        Param(parent, identifier, kParamTypeButton, {}, {}, {}, false, arbData, arbSize);
    }

private:
    ExporterInstance& instance_;
    const ExportParamSuite& suite_;
    uint32 id_;
    int32 group_;
    int slot_ = 0;
};

template <class Choices, class MakeCell>
void FillList(ParamAccess& params, const char* identifier, const Choices& choices,
              MakeCell&& makeCell) {
    // Cleared first so that running post-processing again does not append the same choices twice.
    params.ClearValues(identifier);
    for (const auto& choice : choices) {
        params.AddValue(identifier, makeCell(choice), choice.text);
    }
}

void FillIntList(ParamAccess& params, const char* identifier, const auto& choices) {
    FillList(params, identifier, choices, [](const IntChoice& c) { return IntCell(c.value); });
}

// The stored record loaded and repaired for this host: the stored payload when its checksum
// holds (short and old records keep the defaults beyond their payload), else the defaults with
// the reset flag; always container MOV and the current host's kind, stamped.
tvxOS LoadButtonRecord(const std::vector<std::uint8_t>& stored, int hostKind) {
    // With nothing stored, the defaults come back as built, without the overrides below.
    tvxOS record = MakeDefaultButtonRecord(hostKind);
    if (!stored.empty()) {
        size_t outSize = 0;
        LoadParamsRecord(stored.data(), stored.size(), record, outSize);
        record.Set(tvxOS::SlotContainer, 2);
        // The cast goes through int64_t so a negative kind sign-extends across the 64-bit slot.
        record.Set(tvxOS::SlotHostKind, static_cast<uint64_t>(static_cast<int64_t>(hostKind)));
        // Stamped last, after both slots are set.
        StampParamsRecord(record);
    }
    return record;
}

// Maps the four resolution buttons to 1, 2, 4 and 8; 0 means the identifier is no resolution
// button.
int ResolutionDivisor(std::string_view identifier) {
    if (identifier == kParamResolutionButton1) {
        return 1;
    }
    if (identifier == kParamResolutionButton2) {
        return 2;
    }
    if (identifier == kParamResolutionButton4) {
        return 4;
    }
    if (identifier == kParamResolutionButton8) {
        return 8;
    }
    return 0;
}

int32 ClampToRange(int32 value, const ParamValues& param) {
    const int32 lo = param.rangeMin.intValue;
    const int32 hi = param.rangeMax.intValue;
    // The value is clamped into the parameter's own range, so a source 100 wide with divisor 8
    // gives 12 and then 16. An inverted range leaves the value as it is.
    return lo <= hi ? std::clamp(value, lo, hi) : value;
}

PrResult ResolutionButton(ExporterInstance& instance, const ParamButtonRec& rec, int divisor) {
    // Remembers which button was pressed.
    instance.buttonInHand = rec.buttonParamIdentifier;
    ParamAccess params(instance.suites.param, rec.exporterID, rec.multiGroupIndex);
    // The instance's source size is only known after a fill; a preset reloaded into a new
    // instance would divide 0. Ask the host now.
    int32 sourceWidth = SourceInt(instance, kExportInfoVideoWidth);
    int32 sourceHeight = SourceInt(instance, kExportInfoVideoHeight);
    // Written back so the instance holds the size that was just asked for.
    instance.sourceWidth = sourceWidth;
    instance.sourceHeight = sourceHeight;
    ParamValues width;
    ParamValues height;
    params.Read(kParamVideoWidth, width);
    params.Read(kParamVideoHeight, height);
    // 3840x2160 with divisor 2 gives 1920x1080, and odd sizes truncate: 1921 / 2 = 960.
    width.value.intValue = ClampToRange(sourceWidth / divisor, width);
    height.value.intValue = ClampToRange(sourceHeight / divisor, height);
    // Both are enabled, whatever they were before.
    width.disabled = 0;
    height.disabled = 0;
    params.Change(kParamVideoWidth, width);
    params.Change(kParamVideoHeight, height);
    // Refreshes the dependent parameters after the new sizes, passing on whether audio is
    // exported.
    UpdateParams(instance, rec.exporterID, rec.multiGroupIndex, true, rec.exportAudio == 1, false);
    // Tells the host the parameters changed, since both sizes were rewritten.
    return kResultParamsChanged;
}

} // namespace

PrResult exSDKGenerateDefaultParams(GenerateDefaultParamRec* rec) {
    ExporterInstance& instance = *InstanceOf<GenerateDefaultParamRec>(rec);
    // Without the info or param suite no tree is defined, yet success is still returned.
    if (instance.suites.info == nullptr || instance.suites.param == nullptr) {
        return kResultNone;
    }
    const ExportParamSuite& suite = *instance.suites.param;
    const uint32 id = rec->exporterID;

    SourceFacts source = ReadSourceFacts(instance);
    // A source that reports 0 gets 1920 or 1080 instead, inside the 16..16384 range.
    if (source.width == 0) {
        source.width = kDefaultWidth;
    }
    if (source.height == 0) {
        source.height = kDefaultHeight;
    }

    int32 groupIndex = 0;
    // The host fills in the group index that the builder and the final update use.
    suite.AddMultiGroup(id, &groupIndex);
    TreeBuilder tree(instance, id, groupIndex);
    tree.Group(kParamTopGroup, kParamVideoTabGroup, u"Video Settings", kGroupFlagsNone);
    tree.Group(kParamVideoTabGroup, kParamVideoCodecGroup, u"Tessavox Settings", kGroupFlagsNone);

    // From its definition on, the settings button carries a default record of tvxOS::Size bytes.
    // Post-processing later replaces it with the loaded and repaired record.
    tvxOS defaults = MakeDefaultButtonRecord(GetHostAppKind(instance));
    tree.Button(kParamVideoCodecGroup, kParamCodecPrefsButton, defaults.data(),
                static_cast<int32>(tvxOS::Size));
    tree.Param(kParamVideoCodecGroup, kParamVideoCodec, kParamTypeInt, IntCell(0), IntCell(0),
               IntCell(2));
    tree.Param(kParamVideoCodecGroup, kParamRenameFromExt, kParamTypeBool, {}, {}, IntCell(0));
    tree.Param(kParamVideoCodecGroup, kParamRenderAlpha, kParamTypeBool, {}, {}, IntCell(0));
    tree.Group(kParamVideoTabGroup, kParamBasicVideoGroup, u"Video Settings", kGroupFlagsNone);
    tree.Group(kParamVideoTabGroup, kParamSubResolutionsGroup, u"Quick Sub Resolutions",
               kGroupFlagsCollapsed);
    tree.Param(kParamBasicVideoGroup, kParamVideoWidth, kParamTypeInt, IntCell(kMinFrameSize),
               IntCell(kMaxFrameSize), IntCell(source.width));
    tree.Param(kParamBasicVideoGroup, kParamVideoHeight, kParamTypeInt, IntCell(kMinFrameSize),
               IntCell(kMaxFrameSize), IntCell(source.height));
    // One button for each kResolutionButtonNames entry; their names are set in post-processing.
    for (const ParamText& button : kResolutionButtonNames) {
        tree.Button(kParamSubResolutionsGroup, button.identifier);
    }
    // Frame duration in ticks, from 1 up to one second's ticks.
    tree.Param(kParamBasicVideoGroup, kParamVideoFPS, kParamTypeTicksFrameRate, TicksCell(1),
               TicksCell(HostTicksPerSecond(instance)), TicksCell(source.frameDuration));
    // Starts disabled. exSDKValidateParamChanged enables it when the chosen rate counts as custom.
    tree.Param(kParamBasicVideoGroup, kParamCustomFPS, kParamTypeInt, IntCell(1), IntCell(999),
               IntCell(48), true);
    tree.Param(kParamBasicVideoGroup, kParamVideoAspect, kParamTypeRatio, RatioCell(1, 1),
               RatioCell(2048, 2048), RatioCell(source.pixelAspectNum, source.pixelAspectDen));
    tree.Param(kParamBasicVideoGroup, kParamVideoFieldType, kParamTypeInt, {}, {},
               IntCell(source.fieldType));
    tree.Group(kParamTopGroup, kParamAudioTabGroup, u"Audio Settings", kGroupFlagsNone);
    tree.Group(kParamAudioTabGroup, kParamBasicAudioGroup, u"Audio Settings", kGroupFlagsNone);
    tree.Param(kParamBasicAudioGroup, kParamAudioNumChannels, kParamTypeInt, {}, {},
               IntCell(source.channelType));
    tree.Param(kParamBasicAudioGroup, kParamAudioDepth, kParamTypeInt, {}, {}, IntCell(1));
    tree.Param(kParamBasicAudioGroup, kParamAudioRatePerSecond, kParamTypeFloat, {}, {},
               FloatCell(source.sampleRate));

    // The tree is closed before the version is set and before UpdateParams runs over it with all
    // three flags true.
    suite.EndParamDefinitions(id);
    suite.SetParamsVersion(id, kParamsVersion);

    UpdateParams(instance, id, groupIndex, true, true, true);
    return kResultNone;
}

PrResult exSDKPostProcessParams(PostProcessParamsRec* rec) {
    ExporterInstance& instance = *InstanceOf<PostProcessParamsRec>(rec);
    ParamAccess params(instance.suites.param, rec->exporterID);

    // Names, tooltips and value lists are set here rather than at definition time.
    params.SetName(kParamCodecPrefsButton, kSettingsButtonName);
    params.SetTooltip(kParamCodecPrefsButton, kSettingsButtonTooltip);
    for (const ParamText& button : kResolutionButtonNames) {
        params.SetName(button.identifier, button.text);
    }

    params.SetName(kParamBasicAudioGroup, u"Audio Settings");
    FillIntList(params, kParamVideoCodec, kFormatChoices);

    params.SetName(kParamBasicVideoGroup, u"Video Settings");
    params.SetName(kParamVideoWidth, u"Width");
    params.SetName(kParamVideoHeight, u"Height");
    params.SetName(kParamVideoAspect, u"Pixel Aspect Ratio");
    FillList(params, kParamVideoAspect, kPixelAspectChoices,
             [](const RatioChoice& c) { return RatioCell(c.num, c.den); });

    params.SetName(kParamAudioRatePerSecond, u"Sample Rate");
    params.SetName(kParamAudioNumChannels, u"Channels Layout");
    params.SetName(kParamAudioDepth, u"Bit Depth");
    FillList(params, kParamAudioRatePerSecond, kSampleRateChoices,
             [](const FloatChoice& c) { return FloatCell(c.value); });
    FillIntList(params, kParamAudioNumChannels, kChannelLayoutChoices);
    FillIntList(params, kParamAudioDepth, kAudioDepthChoices);

    params.SetName(kParamCustomFPS, u"Custom (fps)");
    params.SetName(kParamVideoFPS, u"Frame Rate (fps)");
    const PrTime ticks = HostTicksPerSecond(instance);
    // Each rate is stored as ticks per frame: one second's ticks divided by divisor, then times
    // multiplier. With 240 ticks, divisor 24 and multiplier 1 give 10. The division comes first
    // and truncates.
    FillList(params, kParamVideoFPS, kFrameRateChoices, [ticks](const FrameRateChoice& c) {
        return TicksCell(ticks / c.divisor * c.multiplier);
    });

    params.SetName(kParamVideoCodec, u"Format");
    params.SetTooltip(kParamVideoCodec, kFormatTooltip);
    params.SetName(kParamRenderAlpha, kRenderAlphaName);
    params.SetName(kParamVideoCodecGroup, u"Tessavox Settings");
    params.SetName(kParamRenameFromExt, u"Rename from *.ext (FASTER FOR HUGE RENDERS)");
    params.SetName(kParamVideoFieldType, u"Field Type");
    FillIntList(params, kParamVideoFieldType, kFieldTypeChoices);

    // Whatever the button holds is read, repaired for the current host and written straight back
    // at tvxOS::Size bytes.
    const tvxOS record =
        LoadButtonRecord(params.ReadArbData(kParamCodecPrefsButton), GetHostAppKind(instance));
    params.StoreArbData(kParamCodecPrefsButton, record.data(), static_cast<int32>(tvxOS::Size));
    return kResultNone;
}

PrResult exSDKValidateParamChanged(ParamChangedRec* rec) {
    ExporterInstance& instance = *InstanceOf<ParamChangedRec>(rec);
    // strnlen caps the view at kTextChars characters even when no terminator is there.
    const std::string_view changed(rec->changedParamIdentifier,
                                   strnlen(rec->changedParamIdentifier, kTextChars));
    // Only a frame-rate change does anything; every other change is accepted as it is.
    if (changed != kParamVideoFPS) {
        return kResultNone;
    }
    if (instance.suites.param == nullptr) {
        return kResultMissingSuite;
    }
    ParamAccess params(instance.suites.param, rec->exporterID, rec->multiGroupIndex);
    const PrTime frameDuration = UsableFrameDuration(instance, params.ReadTicks(kParamVideoFPS));
    ParamValues custom;
    params.Read(kParamCustomFPS, custom);
    // Custom fps is enabled only when the usable frame duration is a custom rate, and disabled
    // otherwise.
    custom.disabled = IsCustomFrameRate(HostTicksPerSecond(instance), frameDuration) ? 0 : 1;
    params.Change(kParamCustomFPS, custom);
    return kResultNone;
}

PrResult exSDKParamButton(ParamButtonRec* rec) {
    ExporterInstance& instance = *InstanceOf<ParamButtonRec>(rec);
    const std::string_view button(rec->buttonParamIdentifier,
                                  strnlen(rec->buttonParamIdentifier, kTextChars));
    // Resolution buttons are checked first, then the settings button; any other identifier is
    // ignored and answers success.
    if (const int divisor = ResolutionDivisor(button); divisor != 0) {
        return ResolutionButton(instance, *rec, divisor);
    }
    if (button == kParamCodecPrefsButton) {
        return SettingsButton(rec);
    }
    return kResultNone;
}

PrResult exSDKFileExtension(QueryFileExtensionRec* rec) {
    ExporterInstance& instance = *InstanceOf<QueryFileExtensionRec>(rec);
    ParamAccess params(instance.suites.param, rec->exporterID);
    params.ReadArbData(kParamCodecPrefsButton); // read as the host expects; not otherwise used
    const int32 format = params.ReadInt(kParamVideoCodec);
    const int32 rename = params.ReadInt(kParamRenameFromExt);
    // The rename flag wins: 1 gives "ext" whatever the format. Otherwise only kFormatMp4 gives
    // "mp4", and any other format value gives "mov".
    const char16_t* extension = rename == 1 ? u"ext" : format == kFormatMp4 ? u"mp4" : u"mov";
    // Zeroed first, then exactly three characters are copied, so whatever follows the extension in
    // the field is zero.
    std::memset(rec->outFileExtension, 0, sizeof(rec->outFileExtension));
    std::char_traits<char16_t>::copy(rec->outFileExtension, extension, 3);
    // This is the answer of the rename-flag read, the last read made, so a failure of the earlier
    // reads does not show here.
    return params.LastReadResult();
}
