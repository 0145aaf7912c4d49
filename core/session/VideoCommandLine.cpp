/*
 * Turns a wxCodecInfo and the launch facts into the encoder line, the mux line and, for a streamed
 * muxed render, a video-only mux line. Filters and x264 parameters come first from field order,
 * flip and pixel aspect. The checks then record failures, the pixel kinds and raw format are
 * settled and metadata is built. One codec-family builder supplies codec text, filters and notes,
 * which are merged in. The lines are built even after a check fails, so only `failed` decides
 * whether the encoder starts.
 */
#include "core/session/VideoCommandLine.h"

#include "core/model/CodecTables.h"
#include "core/model/wxCodecInfo.h"
#include "core/session/CodecOptions.h"
#include "core/session/CommandText.h"
#include "core/session/FrameRateText.h"
#include "core/session/MetadataOptions.h"
#include "core/session/ProResHapGifOptions.h"
#include "core/session/RawPixelFormat.h"
#include "core/session/VideoChecks.h"
#include "core/session/VrOptions.h"
#include "core/session/X26xOptions.h"
#include "core/util/Quote.h"

namespace tvx {
namespace {

// Empty without a video stream. Otherwise it is "libx264" unless the kind is H.264 RGB or H.265,
// so non-x26x families also get "libx264"; only the x26x builder reads it.
wxString EncoderLibrary(const wxCodecInfo& info) {
    if (!info.hasVideo)
        return wxString();
    if (info.codecKind == kCodecH264Rgb)
        return "libx264rgb";
    if (info.codecKind == kCodecH265)
        return "libx265";
    return "libx264";
}

// Each check runs only on a session without an error yet (the container check excepted), so the
// first failure stays the one the user sees.
void Check(VideoCommandLines& out, bool& errorFlagged, const wxString& message) {
    // An empty message means the check passed and nothing is recorded.
    if (message.empty())
        return;
    out.messages.push_back({message, true});
    out.failed = true;
    errorFlagged = true;
}

} // namespace

bool VideoGoesThroughTemporaryFile(const wxCodecInfo& info, int processCount) {
    return processCount > 1 && !info.audioExported && info.codecKind != kCodecAnimatedGif;
}

VideoCommandLines BuildVideoCommandLines(wxCodecInfo& info, const VideoLaunchFacts& facts) {
    VideoCommandLines out;
    bool errorFlagged = facts.errorFlagged;

    std::vector<wxString> filters;
    std::vector<wxString> x264Params;
    // Field order 1 or 2 also passes tff/bff to x264 so the encoder codes the fields. Order 3 adds
    // nothing here and is rejected by the interlace check below.
    if (info.fieldOrder == 0) {
        filters.push_back("setfield=prog");
    } else if (info.fieldOrder == 1) {
        filters.push_back("setfield=tff");
        x264Params.push_back("tff=1");
    } else if (info.fieldOrder == 2) {
        filters.push_back("setfield=bff");
        x264Params.push_back("bff=1");
    }
    if (facts.flip)
        filters.push_back("vflip");
    // Square pixels (1/1) and a zero denominator add no filter; 4/3 gives "setsar=sar=4/3".
    if (!(info.pixelAspectNum == 1 && info.pixelAspectDen == 1) && info.pixelAspectDen != 0)
        filters.push_back(wxString::Format("setsar=sar=%llu/%llu",
                                           static_cast<unsigned long long>(info.pixelAspectNum),
                                           static_cast<unsigned long long>(info.pixelAspectDen)));

    const wxString encoderLibrary = EncoderLibrary(info);

    Check(out, errorFlagged, ContainerCheckMessage(info.container, info.codecKind));
    if (!errorFlagged)
        Check(out, errorFlagged, InterlaceCheckMessage(info.fieldOrder));
    if (!errorFlagged && info.codecFamily != kCodecFamilyProRes &&
        info.codecKind != kCodecAnimatedGif)
        Check(out, errorFlagged,
              OddSizeMessage(info.width, info.height, info.fullChroma, info.chroma422,
                             info.chromaName));

    const FrameRateText rate = MakeFrameRateText(info.frameRate);

    out.inputPixelKind = facts.inputPixelKind;
    out.outputPixelKind = facts.outputPixelKind;
    if (facts.isAfterEffects) {
        // After Effects describes every world as its own ARGB; the encoder that reads 16 bits
        // gets them as 16-bit RGBA.
        out.inputPixelKind = out.outputPixelKind = info.encoderInput16Bit
                                                       ? FramePixelKind::Rgba64EncoderInput
                                                       : FramePixelKind::AfterEffectsArgb;
    }
    // Taken after the After Effects override: AfterEffectsArgb has no row in the table, so it
    // falls to "bgr32".
    const RawPixelFormat rawFormat = RawPixelFormatFor(out.outputPixelKind);

    // A Hap render never gets faststart, even when streaming is chosen.
    const bool streaming = info.streaming && info.codecFamily != kCodecFamilyHap;

    MetadataFacts metadataFacts;
    metadataFacts.isAfterEffects = facts.isAfterEffects;
    metadataFacts.isPremiereFamily = facts.isPremiereFamily;
    metadataFacts.isOtherHost = facts.isOtherHost;
    metadataFacts.metadataTimecode = facts.metadataTimecode;
    metadataFacts.enableXmp = facts.enableXmp;
    metadataFacts.ntsc = rate.ntsc;
    metadataFacts.projectPath = facts.projectPath;
    metadataFacts.renderItemId = facts.renderItemId;
    metadataFacts.encoderVersionText = facts.encoderVersionText;
    const wxString metadata = BuildMetadataText(info, metadataFacts);

    out.videoOutputPath = facts.videoOutputPath;
    // For a render of one stream both quoted paths stay empty here; only a built codec fills the
    // video one below.
    if (facts.processCount > 1) {
        // With no temporary path given, output "clip.mov" and extension "mov" give
        // "clip.mov.video.mov".
        if (VideoGoesThroughTemporaryFile(info, facts.processCount))
            out.videoOutputPath = facts.videoTemporaryPath.empty()
                                      ? facts.videoOutputPath + ".video." + info.outputExtension
                                      : facts.videoTemporaryPath;
        out.quotedVideoOutputPath = Quote(out.videoOutputPath);
        out.quotedFinalOutputPath = Quote(facts.muxOutputPath);
    }

    CodecOptions codec;
    bool codecBuilt = true;
    // ProRes and Hap are tested by family before the GIF kind and x26x last. Any other family
    // leaves `codec` default and `codecBuilt` false.
    if (info.codecFamily == kCodecFamilyProRes)
        codec = BuildProResOptions(info, facts.isAfterEffects, metadata);
    else if (info.codecFamily == kCodecFamilyHap)
        codec = BuildHapOptions(info, metadata);
    else if (info.codecKind == kCodecAnimatedGif)
        codec = BuildGifOptions(info, facts.flip, out.inputPixelKind);
    else if (info.codecFamily == kCodecFamilyX26x)
        codec = BuildX26xOptions(info, encoderLibrary, rawFormat.rgb, metadata);
    else
        codecBuilt = false;
    if (codecBuilt)
        out.quotedVideoOutputPath = Quote(out.videoOutputPath);
    // Clearing drops the setfield, vflip and setsar entries gathered above before the codec's own
    // filters go in.
    if (codec.clearFilters)
        filters.clear();
    filters.insert(filters.end(), codec.filters.begin(), codec.filters.end());
    x264Params.insert(x264Params.end(), codec.x264Params.begin(), codec.x264Params.end());
    for (const auto& line : codec.logLines)
        out.messages.push_back({line, false});

    std::vector<wxString> videoMovieFlags;
    std::vector<wxString> muxMovieFlags;
    // The colour flag goes on both lines so the colour atom is written again when the mux copies
    // the stream.
    if (codec.colourFlag) {
        muxMovieFlags.push_back("write_colr");
        videoMovieFlags.push_back("write_colr");
    }
    // Faststart belongs to whichever process writes the final file: the mux when one runs, else
    // the encoder.
    if (streaming)
        (facts.muxNeeded ? muxMovieFlags : videoMovieFlags).push_back("faststart");
    const wxString videoMovieFlagText = JoinOptions(videoMovieFlags, "-movflags +", "+");
    const wxString muxMovieFlagText = JoinOptions(muxMovieFlags, "-movflags +", "+");

    if (!codec.extraFilter.empty())
        filters.push_back(codec.extraFilter);
    wxString filterText = JoinOptions(filters, "-vf ", ",");
    const wxString x264Text = JoinOptions(x264Params, " -x264-params ", ":");
    // Only x26x lines carry the x264 parameters, placed before the filters. For other codecs the
    // tff/bff entries gathered above are dropped.
    if (info.isX26x)
        filterText = " " + x264Text + " " + filterText;

    // Describes the frames piped on standard input; for example, 1920x1080 After Effects 8-bit
    // gives "-video_size 1920x1080 -pixel_format bgr32".
    const wxString rawInput = wxString::Format(
        "%s -f rawvideo -framerate %s -video_size %dx%d -pixel_format %s ",
        facts.videoCommandPrefix, rate.text, info.width, info.height, rawFormat.name);

    // The same VR text goes into the encoder line and both mux lines.
    VrFacts vr;
    vr.vrMode = info.vrMode;
    vr.noVrMetadata = info.noVrMetadata;
    vr.isPremiereFamily = facts.isPremiereFamily;
    vr.audioChannels = info.audioChannels;
    vr.audioMultiTrack = info.audioMultiTrack;
    vr.ambisonicLayout = info.ambisonicLayout;
    const wxString vrText = MakeVrText(vr);

    // "-i -" makes the encoder read the raw frames from its standard input.
    out.videoCommandLine = wxString::Format(
        "%s  -i - %s %s %s %s %s %s", rawInput, facts.audioInputPart, codec.codecText,
        videoMovieFlagText, filterText, vrText, out.quotedVideoOutputPath);
    // Input 0 gives the video and input 1 the audio, both stream-copied. The line is built even
    // when no mux runs.
    out.muxCommandLine = wxString::Format(
        "%s -r %s -i %s  %s -i %s -map 0:v:0 -map 1:a:0 -c:v copy %s %s -c:a copy %s %s %s",
        facts.muxCommandPrefix, rate.text, out.quotedVideoOutputPath, facts.audioLayoutOption,
        facts.quotedAudioInputPath, metadata, muxMovieFlagText, facts.extraAudioOptions, vrText,
        out.quotedFinalOutputPath);
    // Copies the video alone into the final output so faststart still applies when there is no
    // sound.
    if (streaming && facts.muxNeeded)
        out.videoOnlyMuxCommandLine =
            wxString::Format("%s -r %s -i %s -map 0:v:0 -c:v copy %s %s %s %s",
                             facts.muxCommandPrefix, rate.text, out.quotedVideoOutputPath, metadata,
                             muxMovieFlagText, vrText, out.quotedFinalOutputPath);
    return out;
}

} // namespace tvx
