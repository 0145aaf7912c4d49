/*
 * Maps a control's window id to the help panel's text and builds the panel's other texts. The
 * fixed texts are UTF-8 literals, converted with wxString::FromUTF8 when they are returned.
 * kHelpTable groups up to four ids per text and tags each group Fixed, Speed or Misc. HelpTextFor
 * scans the table in order and answers with the first group that holds the id. A Fixed group gives
 * its literal, while Speed and Misc groups are worded from the HelpTextFacts passed in, so the
 * caller must pass the current tradeoff, codec and host facts on every call. The summary and
 * encoder-notice builders only join their arguments with fixed wording.
 */
#include "ui/dialog/HelpTexts.h"

#include "core/model/CodecTables.h"
#include "ui/dialog/DialogControlIds.h"

#include <array>

namespace tvx {

namespace {

// The texts are the product's own, typos included: users and translations quote them.

constexpr const char* kTradeoffText =
    "Choose the compression method based on how the video will be used :\r\n"
    " ● Quality : constant quality, for archiving, storing masters, proxies and web uploads\r\n"
    " ● BitRate : constant bitrate, for streaming and for old devices or players that need a "
    "steady data rate\r\n"
    " ● FileSize : targets a file size, through bitrate compression with a bitrate computed "
    "from the video length\r\n\r\n"
    "Quality keeps the picture equally good everywhere and lets the file size vary; bitrate "
    "keeps the data rate steady and lets the quality vary. For the same file size, the "
    "quality method gives the better picture.\r\n"
    "Profile (x264) and Speed also change the file size (Quality) or the quality (BitRate, "
    "FileSize).";

// Shown for the codec row label and the codec choice; its last paragraph explains the "A" and "I"
// marks that CodecChoiceEntry puts in front of each codec name.
constexpr const char* kCodecText =
    "Codecs currently available are :\r\n"
    " ● H.264 (x264) : the most compatible codec, and H.264 RGB, which encodes RGB frames "
    "without colour conversion\r\n"
    " ● H.264 Youtube Upload : an x264 preset made for uploading to YouTube\r\n"
    " ● H.265 (x265) : smaller files than H.264 for the same quality, slower to encode and "
    "decode\r\n"
    " ● ProRes : the official 422 Proxy, LT, Standard, HQ, 4444 and 4444 XQ profiles, and two "
    "unofficial ones, 422 Ultra and 4444 Light\r\n"
    " ● Hap, Hap Alpha, Hap Q, Hap Q Alpha : decoded by the graphics card, for real-time "
    "playback of large videos in media servers\r\n"
    " ● Animated GIF : an experimental encoder\r\n\r\n"
    "\"I\" in front of a codec means it can be interlaced, \"A\" that it can carry an alpha "
    "channel. To export alpha, tick \"Render Alpha Channel\" in the video settings of Premiere "
    "Pro or Media Encoder, or choose the RGB + Alpha channels in the output module of After "
    "Effects.";

// Shown for the Quality row label and slider. The tabs after each bullet's value line the
// descriptions up, and the shorter values get two tabs to reach the same column.
constexpr const char* kQualityText =
    "x264 and x265 video quality translates to a CRF (Constant Rate Factor) given to the "
    "encoder, which attempts to achieve a certain output quality :\r\n"
    " ● 100 / 99\t: lossless in 4:4:4 / 4:2:2 (not for QuickTime Player and old devices)\r\n"
    " ● > 70\t\t: excellent\r\n"
    " ● 40 - 70\t: good\r\n"
    " ● < 40\t\t: low";

// Listed only under kIdBitrateSlider, whose id equals kIdBitrateLabel, so the BitRate row label
// and its slider both show it.
constexpr const char* kBitrateText =
    "Bitrate compression attempts to compress video chunks to a target size.This method is "
    "appropriate for video streaming and targetting old devices but can lead to having some "
    "parts of the video not enough compressed and some others parts too much compressed";

// Listed only under kIdFileSizeSlider, which shares its id with kIdFileSizeLabel, so the row label
// shows it too.
constexpr const char* kFileSizeText =
    "You can let Tessavox try to target a certain filesize. \r\nInternally it is similar to the "
    "bitrate method, with the bitrate computed according to the video length.";

// Shown for the Alpha Depth row label and for both the 8-bit and 16-bit radio buttons.
constexpr const char* kAlphaText =
    "Defines the bit depth of your Alpha.\r\n"
    "ProRes 4444 stores the alpha channel apart from the colours, with 8 or 16 bits: 16 bits "
    "is more precise but makes larger files and encodes slower.\r\n\r\n"
    "Beware : ProRes 4444 with an 8 bits alpha cannot be re-imported into After Effects in a "
    "16 bpc project !";

// Shown for the Streaming row label and its checkbox.
constexpr const char* kStreamingText =
    "Adds the \"faststart\" option that optimizes video for faster streaming: web users can "
    "start playing before the whole file is loaded, and YouTube processes it faster.\r\n"
    "It needs an extra pass at the end of the render, so use it only for files meant for the "
    "web. ProRes files can be uploaded to YouTube too.";

// One text serves the Colours row label and all three of its choices: bit depth, range and chroma.
constexpr const char* kColorsText =
    "[Advanced Users Only]\r\nColors settings :\r\n"
    " ● 10 bpc : better quality and smoother gradients, but slower encoding and fewer players "
    "that can read it\r\n"
    " ● Full Range : more accuracy in the darks and brights, but no longer broadcast "
    "compatible\r\n"
    " ● Chroma subsampling : 4:2:0 is compatible everywhere, 4:2:2 and 4:4:4 keep more colour "
    "detail\r\n\r\n"
    "Beware : changing these settings breaks compatibility with broadcast hardware and old "
    "software, and an 8 bpc Full Range render re-imports with a colour shift in Adobe software !";

// Shown for the GOP row label and slider; its values 0 and 1 are the ones FormatGopLabel names
// "Auto Mode" and "All-Intra".
constexpr const char* kGopText =
    "[Advanced Users Only]\r\n Maximum number of P and B frames created for every key I frames "
    ":\r\n"
    " ● 0 : set automatically by the encoder\r\n"
    " ● 1 : intra-only coding, every frame is a key frame: very high bitrate but fast access to "
    "any frame, like intermediate codecs";

// Shown for the Compression row label and the Snappy checkbox.
constexpr const char* kSnappyText =
    "Disable compression with the lossless Snappy algorithm : it may marginally reduce CPU "
    "usage in exchange for much larger file sizes that are at fixed bit-rate\r\nBeware : some "
    "users report choppy playback when disabling Snappy. Please test your software and hardware "
    "!";

// Shown for the Chunks row label and slider.
constexpr const char* kChunksText =
    "When Snappy compression is used you may choose the numbers of chunks to enable faster "
    "multi-threading decoding, but don't choose more chunks that the number of cores "
    "availables in the decoding playback system.\r\n"
    "The Hap developers advise at most 2 chunks for HD and 4 chunks for 4K videos, and players "
    "that decode Hap in parallel may not need chunks at all.\r\n"
    "Always test your hardware !";

// Shown for the Audio Codec row label and its three radio buttons, Auto, AAC and WAVE.
constexpr const char* kAudioCodecText =
    "[Advanced Users Only]\r\nChoose here your audio codec :\r\n"
    " ● Auto : PCM for ProRes / Hap / H264 YouTube in .MOV, AAC for H264 / H265 / H264 YouTube "
    "in .MP4\r\n"
    " ● AAC : compressed audio for final delivery, not for post-production\r\n"
    " ● WAVE (Uncompressed) : linear PCM, for post-production or for platforms that re-encode "
    "the audio anyway. Recommended with external After Effects render tools, together with the "
    "After Effects plug-in. Not supported in the .MP4 container";

// Shown for the Audio Bitrate row label and slider; the rate is per stereo track, the same unit as
// the label FormatAudioBitrateLabel writes.
constexpr const char* kAudioBitrateText =
    "[Advanced Users Only]\r\nChoose here your AAC bitrate, computed for each stereo track (so "
    "for example if you render 5.1 this bitrate will be multiplied by 3). Don't forget that a "
    "lower bitrate (< 160 kbps) = faster encoding and higher bitrate (> 250 kbps) = slower "
    "encoding !";

// Shown for the VR Meta row label and the VR choice, whose entries come from VrModeChoices.
constexpr const char* kVrText =
    "3D / VR Metadata to be written in the output file. Monoscopic is 2D and Stereoscopic is "
    "3D. Top-Bottom is required for YouTube uploading as described in their VR requirements "
    "page (so Left-Right cannot be uploaded).";

// Shown for the Algorithm row label and the DXT encoder choice; its three bullets follow the order
// of DxtEncoderChoices.
constexpr const char* kAlgorithmText =
    "Different algorithms for the DXT texture encoding can be choosen for Hap / Hap Alpha :\r\n"
    " ● Vidvox / Squish Accelerated : our optimised version of the Hap developers' algorithm, "
    "adapted from Squish: slow, best quality\r\n"
    " ● Original from FFmpeg : acceptable quality at a normal speed\r\n"
    " ● JMP Preview : the fastest, blocky, for previews only";

// Shown for the Downscale row label and slider. At 50 %, halving each side leaves a quarter of the
// pixels, hence the "~4x".
constexpr const char* kDownscaleText =
    "Reduce the output resolution to reduce filesize, for example 50% is dividing by half each "
    "dimension so should lead to a ~4x reduction in filesize.";

// Shown for the GIF quality row label and slider, whose label FormatPercentLabel writes as 10 % to
// 100 %.
constexpr const char* kGifQualityText =
    "Reduce the number of color to reduce filesize and quality, 100% is 256.";

// Shown only for the Settings page's workflow label, id 1062; the Encoding page's kIdWorkflowLabel
// is a different id.
constexpr const char* kWorkflowSettingsText =
    "Workflow settings such as opening the target render at the end of each render or writing "
    "Tessavox logging file. (mandatory for every bug repor !)";

// Shown for the open-folder checkbox. The Settings-page texts that break lines use "\n" alone,
// where the Encoding-page texts use "\r\n".
constexpr const char* kOpenFolderText =
    "At the end of each render, it will open Windows Explorer / OSX Finder with the folder where "
    "your render is located.\nIf folder is already opened, it will only bring folder on front of "
    "others windows, so as to not clutter your desktop when rendering multiple files.";

// Shown for the write-log checkbox. "/!\\" holds an escaped backslash, so the panel shows "/!\" on
// both sides of the last sentence.
constexpr const char* kWriteLogText =
    "ffvantor log contains precious information about encoding and the version of the ffvantor "
    "build.\nThis checkbox let you write the logs to a text file in the same directory as the "
    "video output.\n\n/!\\ Please send this log for every bug report ! /!\\";

// Shown for the Debug row label and the AVX-512 checkbox.
constexpr const char* kAvx512Text =
    "By default if your CPU supports AVX512 some codecs (x264, HAP) will use them to encode "
    "faster but it can be a source of issues : it crashes unexpectedly on some workstations. "
    "Tick the checkbox to disable them ! It will then use AVX2 instructions (a little bit "
    "slower)";

// Shown only for the label heading the filename and metadata group.
constexpr const char* kFilenameMetadataText =
    "All relevant options going to change the render's filename and inside metadata";

// Shown for the append-options checkbox; its example puts the options tag in brackets just before
// the file extension.
constexpr const char* kAppendOptionsText =
    "For example if you're rendering 'Render.mov' with 'H264 Q70 S8' the final render will be "
    "named instead 'Render [H264 Q70 S8].mov'.\n\nBeware : you could be overwriting an existing "
    "file ! Also, it will prevent PPro / AME from doing post actions such as web uploading.";

// Shown for the timecode checkbox.
constexpr const char* kTimecodeText = "Add the timecode track metadata";

// Shown for the XMP checkbox.
constexpr const char* kXmpText =
    "Add a 'fake' Adobe XMP inside your ProRes / H264 / H265 renders' metadata, with a link to "
    "the AE project.\nPremiere Pro can then open the After Effects project through \"Edit "
    "original\" (but not on the right composition).\nThis feature is experimental.";

// Shown for four ids. The MultiRender checkbox shares 1073 with kIdWorkflowLabel, so the Encoding
// page's Workflow row label shows this text too; the others are the spare id and both
// remove-duplicates ids.
constexpr const char* kMultiRenderText =
    "MultiRender lets you batch export parts of your timeline according to its markers :\r\n"
    " ● Markers that start between the In and Out points, have a duration and a comment "
    "starting with an underscore \"_\" are exported\r\n"
    " ● Each file is named after the text following the underscore; repeated names are "
    "numbered _1, _2, _3...\r\n"
    " ● It works in Premiere Pro and Media Encoder, After Effects compositions queued in Media "
    "Encoder included\r\n"
    " ● A Premiere Pro panel can create the markers for you\r\n\r\n"
    "The second checkbox exports only the first of markers that share a name (Adobe sometimes "
    "repeats markers); beware, markers that are named like other clips on purpose are then "
    "skipped too.";

// Fixed entries carry their own literal. Speed and Misc entries carry nullptr and are worded at
// lookup time by SpeedHelpText and MiscHelpText.
enum class HelpKind { Fixed, Speed, Misc };

// Up to four ids share a text; unused places hold 0, which is no control's id.
struct HelpEntry {
    // Brace lists shorter than four are zero-filled by aggregate initialization, so the codec
    // entry ends in two zeros.
    std::array<int, 4> ids;
    HelpKind kind;
    // UTF-8 bytes, since the bullets are multibyte, so they are always passed through FromUTF8;
    // nullptr for Speed and Misc entries.
    const char* text;
};

// The first group holding an id wins, so an id placed in two groups would only ever show the
// earlier text. The declared size of 28 must match the number of initializers: a shorter list
// would leave trailing all-zero entries that only id 0 could reach.
constexpr std::array<HelpEntry, 28> kHelpTable = {{
    {{kIdTradeoffLabel, kIdQualityRadio, kIdBitrateRadio, kIdFileSizeRadio},
     HelpKind::Fixed,
     kTradeoffText},
    {{kIdCodecLabel, kIdCodecChoice}, HelpKind::Fixed, kCodecText},
    {{kIdQualityLabel, kIdQualitySlider}, HelpKind::Fixed, kQualityText},
    {{kIdBitrateSlider}, HelpKind::Fixed, kBitrateText},
    {{kIdFileSizeSlider}, HelpKind::Fixed, kFileSizeText},
    {{kIdSpeedLabel, kIdSpeedSlider}, HelpKind::Speed, nullptr},
    {{kIdAlphaDepthLabel, kIdAlpha8Radio, kIdAlpha16Radio}, HelpKind::Fixed, kAlphaText},
    {{kIdStreamingLabel, kIdStreamingBox}, HelpKind::Fixed, kStreamingText},
    {{kIdColoursLabel, kIdBitDepthChoice, kIdRangeChoice, kIdChromaChoice},
     HelpKind::Fixed,
     kColorsText},
    {{kIdMiscLabel, kIdProfileChoice, kIdTuneChoice}, HelpKind::Misc, nullptr},
    {{kIdGopLabel, kIdGopSlider}, HelpKind::Fixed, kGopText},
    {{kIdCompressionLabel, kIdSnappyBox}, HelpKind::Fixed, kSnappyText},
    {{kIdChunksLabel, kIdChunksSlider}, HelpKind::Fixed, kChunksText},
    {{kIdAudioCodecLabel, kIdAudioAutoRadio, kIdAudioAacRadio, kIdAudioWaveRadio},
     HelpKind::Fixed,
     kAudioCodecText},
    {{kIdAudioBitrateLabel, kIdAudioBitrateSlider}, HelpKind::Fixed, kAudioBitrateText},
    {{kIdVrLabel, kIdVrChoice}, HelpKind::Fixed, kVrText},
    {{kIdAlgorithmLabel, kIdDxtChoice}, HelpKind::Fixed, kAlgorithmText},
    {{kIdDownscaleLabel, kIdDownscaleSlider}, HelpKind::Fixed, kDownscaleText},
    {{kIdGifQualityLabel, kIdGifQualitySlider}, HelpKind::Fixed, kGifQualityText},
    {{kIdWorkflowSettingsLabel}, HelpKind::Fixed, kWorkflowSettingsText},
    {{kIdOpenFolderBox}, HelpKind::Fixed, kOpenFolderText},
    {{kIdWriteLogBox}, HelpKind::Fixed, kWriteLogText},
    {{kIdDebugLabel, kIdAvx512Box}, HelpKind::Fixed, kAvx512Text},
    {{kIdFilenameMetadataLabel}, HelpKind::Fixed, kFilenameMetadataText},
    {{kIdAppendOptionsBox}, HelpKind::Fixed, kAppendOptionsText},
    {{kIdTimecodeBox}, HelpKind::Fixed, kTimecodeText},
    {{kIdXmpBox}, HelpKind::Fixed, kXmpText},
    {{kIdMultiRenderBox, kIdMultiRenderSpare, kIdRemoveDuplicatesBox, kIdRemoveDuplicatesLabel},
     HelpKind::Fixed,
     kMultiRenderText},
}};

} // namespace

std::optional<wxString> HelpTextFor(int id, const HelpTextFacts& facts) {
    // Without this return, id 0 would match the zero padding of the codec entry and get the codec
    // text.
    if (id == 0)
        return std::nullopt;
    // A linear scan over at most 28 × 4 ids, in table order.
    for (const HelpEntry& entry : kHelpTable) {
        for (const int entryId : entry.ids) {
            if (entryId != id)
                continue;
            // Every kind returns, so a matched id never leaves the loops.
            switch (entry.kind) {
            case HelpKind::Speed:
                return SpeedHelpText(facts);
            case HelpKind::Misc:
                return MiscHelpText(facts.tradeoffMode);
            case HelpKind::Fixed:
                return wxString::FromUTF8(entry.text);
            }
        }
    }
    // Ids in no group, such as kIdHelpText, get no text.
    return std::nullopt;
}

wxString SpeedHelpText(const HelpTextFacts& facts) {
    const bool youtube = facts.codecKind == kCodecH264YouTube;
    // H.264 YouTube counts as quality whatever the tradeoff, so a BitRate tradeoff with that codec
    // still gets the "quality" wording.
    const bool quality = facts.tradeoffMode == kRateQuality || youtube;
    // The six %s are filled in order: the quantity kept, the gain at 0-5, the advice at 0-3, the
    // cost at 6-7, the advice at 6-7 and an optional closing sentence. With premiereFamily false
    // the last one is empty, so the text ends after "final renders".
    return wxString::Format(
        wxString::FromUTF8(
            "Video encoding speed defines how much time the algorithm should spend optimizing "
            "compression, while keeping the same %s. From 0 to 8, use :\r\n ● 0-5 for %s but "
            "slow encoding : 0-3 %s \r\n ● 6-7 for high speed encoding but %s : %s\r\n ● 8 "
            "should only be used for previews, never for final renders%s"),
        quality ? "quality" : "bitrate", quality ? "lower filesize" : "higher quality",
        youtube ? "if you have a slow internet connection"
                : "for a final render to be used for playback",
        quality ? "higher filesize" : "lower quality",
        youtube ? "if you have a good internet connection" : "for a quick preview render",
        facts.premiereFamily ? "\r\n\r\n Above 6 should be faster than Adobe H264 compressor" : "");
}

wxString MiscHelpText(int tradeoffMode) {
    wxString text = wxString::FromUTF8(
        "[Advanced Users Only]\r\n Tuning : gives the x264 encoder information about the source "
        "content, changing internal parameters of compression to increase efficiency and "
        "quality.\r\n"
        " ● Animation : more deblocking, for cartoons\r\n"
        " ● Film : low deblocking, for high-action sources\r\n"
        " ● Grain : keeps the grain of the source\r\n"
        " ● Fast Decode : lowers the decoding complexity, for 4K / 8K playback");
    // The appended pieces are plain ASCII literals, so only the first part, with its bullets,
    // needs FromUTF8.
    text += "\r\n\r\n H264 Profile : changes complexity and allow to target devices and video "
            "players that are old, not powerful enough or not up-to-date, ";
    // Only kRateQuality gets the file-size ending; BitRate and FileSize both get the
    // reduced-quality ending.
    text += tradeoffMode == kRateQuality
                ? "but for the same quality it will make the file a little bigger."
                : "but for the same bitrate it will reduce video quality.";
    return text;
}

wxString SettingsSummaryText(const wxString& summary, const wxString& audioDescription, bool isH264,
                             bool reimportSafe) {
    wxString text = "Video : " + summary + "\nAudio : " + audioDescription;
    // The re-import line appears only for H.264. For example, isH264 true and reimportSafe false
    // add "\nRe-importable into Adobe without color shift : No".
    if (isH264)
        text += wxString("\nRe-importable into Adobe without color shift : ") +
                (reimportSafe ? "Yes" : "No");
    // The trailing "\n\n" leaves a blank line between the summary and the help text that follows
    // it.
    return text + "\n\n";
}

wxString EncoderMissingNotice(const wxString& pluginFolder, const wxString& resultText) {
    // The notice opens with a blank line, names the folder, then leaves another blank line before
    // the probe's result.
    return "\n\nffvantor executable was not found or not up-to-date !\nPlease reinstall the "
           "plugin by downloading again the installer and launching it again. ffvantor should be "
           "next to the plugins in the folder : " +
           pluginFolder + "\n\n" + resultText;
}

wxString EncoderFoundTail(const wxString& resultText) {
    // " !\n" closes the sentence begun by kEncoderFoundLead and the bold folder, then puts the
    // probe's result on its own line.
    return " !\n" + resultText;
}

} // namespace tvx
