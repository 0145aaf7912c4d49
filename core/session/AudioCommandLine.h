#pragma once

#include <cstdint>
#include <wx/string.h>

namespace tvx {

// The audio facts a render's settings give, as the audio process needs them.
struct AudioFormatFacts {
    int sampleFormat = 2; // 1 unsigned, 2 signed integer, 3 float
    int bytesPerSample = 2;
    int sampleRate = 48000;
    int channels = 2;
    bool multiTrack = false;
    bool monoTracks = false;
    bool stereoTracks = false;
    double bitrateKbps = 256.0; // AAC rate per stereo pair
    bool asPcm = false;
    bool exported = false; // encoded ahead of the video (Premiere flow)
};

// Everything the audio launch derives from those facts. Texts keep their blanks exactly:
// they are logged and compared.
struct AudioCommandParts {
    // A width the pipe format cannot carry: the message and line to report, or empty.
    wxString widthError;
    int widthErrorLine = 0;
    int pcmSampleWidth = 0;
    wxString inputFormat;     // u8, s16le, s24le, s32le, f32le
    wxString inputPart;       // "-f ... -ar ... <channels>"
    wxString codecPart;       // filter graph, stream maps, " -c:a" codec, disposition
    wxString aacCodec;        // " aac -b:a %dk", also used by the video line
    wxString audioMaps;       // " -map 1:a:0 " and one per further track
    wxString layoutOption;    // " -guess_layout_max 2 " or empty
    wxString fileExtension;   // "wav", "m4a" (AAC) or "mov"
    bool pcm = false;         // the audio child writes PCM
    bool outputAsPcm = false; // the final file carries PCM
    double streamKbps = 0.0;
    double totalKbps = 0.0;
};

AudioCommandParts BuildAudioCommandParts(const AudioFormatFacts& facts);

// "%s %s -i - %s %s": the audio child's whole command line.
wxString BuildAudioCommandLine(const wxString& commandPrefix, const AudioCommandParts& parts,
                               const wxString& quotedAudioPath);

// The second input of the video line when the audio was encoded ahead of the frames.
wxString BuildAudioInputPart(const AudioCommandParts& parts, const wxString& quotedAudioPath,
                             const wxString& extraAudioOptions);

// Sample frames that n frames at num/den frames per second last, truncated; 0 without a rate.
std::uint64_t ExpectedAudioSamples(std::int64_t frames, std::int64_t rateNum, std::uint64_t rateDen,
                                   int sampleRate);

// One block of silence for the given sample layout: the unsigned formats rest at their
// midpoint, not at zero, or the padding would be a full-scale click.
void FillSilence(unsigned char* bytes, std::size_t byteCount, int sampleFormat, int bytesPerSample);

} // namespace tvx
