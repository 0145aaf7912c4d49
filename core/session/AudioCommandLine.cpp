/*
 * Turns a render's audio facts into the text pieces of the encoder command lines, and gives the
 * helpers that size and fill the silence padding. BuildAudioCommandParts derives every piece in
 * one pass: the raw input format, the channel options, the bitrates, the per-track filter graph
 * and stream maps, the codec and the temporary file's extension. BuildAudioCommandLine joins those
 * pieces into the audio child's line, and BuildAudioInputPart joins them into the video line's
 * second input. ExpectedAudioSamples counts how many samples the picture's length needs, and
 * FillSilence makes the blocks that pad the audio up to that count.
 */
#include "core/session/AudioCommandLine.h"

#include <cstring>

namespace tvx {

namespace {

constexpr const wxChar* kGuessLayout = wxT(" -guess_layout_max 2 ");

// Layouts the encoder names itself; other counts go by channel count.
struct NamedLayout {
    // Channel count that selects this named layout.
    int channels;
    const wxChar* option;
};
constexpr NamedLayout kNamedLayouts[] = {
    {4, wxT(" -channel_layout 4.0 ")},
    {6, wxT(" -channel_layout 5.1 ")},
    {8, wxT(" -channel_layout 7.1 ")},
};

// Returns the channel text for the input part and sets layoutOption, which the video line reuses.
// With 6 channels in a single track the result is " -channel_layout 5.1 " and layoutOption is
// empty. With 3 channels, or any multi-track count, the result is " -channels 3  -guess_layout_max
// 2 ", and layoutOption gets the guess option.
wxString ChannelPart(const AudioFormatFacts& facts, wxString& layoutOption) {
    if (!facts.multiTrack) {
        for (const auto& layout : kNamedLayouts) {
            if (layout.channels == facts.channels) {
                layoutOption.clear();
                return layout.option;
            }
        }
    }
    layoutOption = kGuessLayout;
    return wxString::Format(wxT(" -channels %d "), facts.channels) + layoutOption;
}

} // namespace

AudioCommandParts BuildAudioCommandParts(const AudioFormatFacts& facts) {
    AudioCommandParts parts;

    wxString letter = wxT("s");
    int width = facts.bytesPerSample;
    // Any sample format other than 1 or 3 stays signed ("s").
    if (facts.sampleFormat == 1) {
        letter = wxT("u");
    } else if (facts.sampleFormat == 3) {
        letter = wxT("f");
        // Float width is forced to 4 whatever bytesPerSample says, so the format text is always
        // "f32le". A different byte count only records widthError.
        width = 4;
    }
    if (letter == wxT("f")) {
        if (facts.bytesPerSample != 4) {
            parts.widthError = wxT("LaunchCompression Float should be 4 byte per sample");
            parts.widthErrorLine = 815;
        }
    } else if (facts.bytesPerSample < 1 || facts.bytesPerSample > 4) {
        parts.widthError = wxT("LaunchCompression Wrong number of bytes for audio");
        parts.widthErrorLine = 819;
    }
    parts.pcmSampleWidth = width;

    // Width 3, signed, gives "s24le". Width 1, unsigned, gives "u8": one byte has no byte order,
    // so it gets no "le".
    parts.inputFormat = letter + wxString::Format(wxT("%d"), width * 8);
    if (width > 1)
        parts.inputFormat += wxT("le");

    const wxString channelPart = ChannelPart(facts, parts.layoutOption);
    parts.inputPart =
        wxString::Format(wxT("-f %s -ar %d %s"), parts.inputFormat, facts.sampleRate, channelPart);

    // 6 channels at 256 give 768 kbps in total. Per stream, mono tracks get 128 and stereo tracks
    // get 256. Otherwise a single stream carries the whole 768.
    parts.totalKbps = facts.channels * facts.bitrateKbps * 0.5;
    parts.streamKbps = parts.totalKbps;
    if (facts.multiTrack && facts.monoTracks)
        parts.streamKbps = facts.bitrateKbps * 0.5;
    else if (facts.multiTrack && facts.stereoTracks)
        parts.streamKbps = facts.bitrateKbps;

    parts.audioMaps = wxT(" -map 1:a:0 ");

    wxString filterPart;
    wxString streamMaps;
    wxString disposition;
    // A multi-track render with neither mono nor stereo tracks takes the plain path, with a single
    // audio stream.
    const bool perTrack = facts.multiTrack && (facts.monoTracks || facts.stereoTracks);
    if (perTrack) {
        disposition = wxT(" -disposition:a default ");
        filterPart = wxT(" -filter_complex ");
        const unsigned channels = facts.channels > 0 ? unsigned(facts.channels) : 0u;
        unsigned streams = channels;
        // In stereo tracks an odd last channel gets a stream of its own: 5 channels give 3
        // streams.
        if (!facts.monoTracks)
            streams = channels / 2 + channels % 2;
        for (unsigned i = 0; i < streams; ++i) {
            const unsigned n = 2 * i;
            if (i > 0)
                filterPart += wxT(";");
            if (facts.monoTracks)
                filterPart += wxString::Format(
                    wxT("[0:a]channelmap=map=%u-FC:channel_layout=mono[s%u]"), i, i);
            else if (n + 1 < channels)
                filterPart += wxString::Format(
                    wxT("[0:a]channelmap=map=%u-FL|%u-FR:channel_layout=stereo[s%u]"), n, n + 1, i);
            else
                filterPart += wxString::Format(
                    wxT("[0:a]channelmap=map=%u-FC:channel_layout=mono[s%u]"), n, i);
            streamMaps += wxString::Format(wxT(" -map [s%u]"), i);
            // Each further stream adds a map of the audio file's matching track for the video
            // line. audioMaps already starts with track 0.
            if (i > 0)
                parts.audioMaps += wxString::Format(wxT(" -map 1:a:%u "), i);
        }
    }

    parts.aacCodec = wxString::Format(wxT(" aac -b:a %dk"), int(parts.streamKbps));
    parts.outputAsPcm = facts.asPcm;
    parts.pcm = facts.asPcm || facts.exported;
    // PCM output reuses the pipe format as the codec name, for example " pcm_s16le".
    const wxString codec = parts.pcm ? wxT(" pcm_") + parts.inputFormat : parts.aacCodec;
    parts.codecPart = filterPart + streamMaps + wxT(" -c:a") + codec + disposition;

    // AAC goes into an MPEG-4 file, not a raw ADTS stream: the encoder's priming samples are
    // recorded there, so the mux, which copies the sound, starts it at the first real sample.
    // From ADTS it would start 1024 samples late and run as long past the picture.
    if (perTrack)
        parts.fileExtension = wxT("mov");
    else
        parts.fileExtension = parts.pcm ? wxT("wav") : wxT("m4a");
    return parts;
}

wxString BuildAudioCommandLine(const wxString& commandPrefix, const AudioCommandParts& parts,
                               const wxString& quotedAudioPath) {
    // "-i -" makes the child read its samples from standard input.
    return wxString::Format(wxT("%s %s -i - %s %s"), commandPrefix, parts.inputPart,
                            parts.codecPart, quotedAudioPath);
}

wxString BuildAudioInputPart(const AudioCommandParts& parts, const wxString& quotedAudioPath,
                             const wxString& extraAudioOptions) {
    const wxString text = wxString::Format(wxT(" %s -i %s -map 0:v:0 %s "), parts.layoutOption,
                                           quotedAudioPath, parts.audioMaps);
    // The temporary file is PCM in this flow: the video child copies it, or encodes it to AAC
    // when the settings ask for AAC.
    const wxString codec =
        parts.outputAsPcm ? wxString(wxT("-c:a copy")) : wxT("-c:a") + parts.aacCodec;
    return text + codec + extraAudioOptions;
}

std::uint64_t ExpectedAudioSamples(std::int64_t frames, std::int64_t rateNum, std::uint64_t rateDen,
                                   int sampleRate) {
    // A zero rateDen also gives 0, through a zero product.
    if (frames <= 0 || rateNum <= 0 || sampleRate <= 0)
        return 0;
    // 128-bit arithmetic keeps the product from overflowing. 100 frames at 30000/1001 and 48000 Hz
    // give 100·1001·48000/30000 = 160160 samples.
    const unsigned __int128 product = (unsigned __int128)(std::uint64_t)frames * rateDen *
                                      (unsigned __int128)(unsigned)sampleRate;
    const unsigned __int128 samples = product / (std::uint64_t)rateNum;
    // A result too large for 64 bits saturates instead of wrapping.
    if (samples > UINT64_MAX)
        return UINT64_MAX;
    return std::uint64_t(samples);
}

void FillSilence(unsigned char* bytes, std::size_t byteCount, int sampleFormat,
                 int bytesPerSample) {
    std::memset(bytes, 0, byteCount);
    // Signed and float formats rest at all-zero bytes.
    if (sampleFormat != 1 || bytesPerSample < 1)
        return;
    // Unsigned little-endian samples: only the top byte carries the midpoint bit.
    const std::size_t width = std::size_t(bytesPerSample);
    // For u16, 8 bytes become 00 80 00 80 00 80 00 80. For u8, every byte becomes 0x80.
    for (std::size_t i = width - 1; i < byteCount; i += width)
        bytes[i] = 0x80;
}

} // namespace tvx
