/*
 * Renders the export range's audio for a compression session. ExportAudio labels the progress,
 * runs RenderAudio when audio is exported, and always finishes the session's audio. RenderAudio
 * checks channels, sample duration and format, makes a host renderer, and sizes buffers from the
 * host's largest block. It then loops: reading float blocks, converting them (host suite for
 * integers, an interleave here for float), handing them to the session and reporting progress.
 * HostBlocks and AudioRenderer give back host memory and the renderer on every return path.
 */
#include "premiere/AudioExport.h"

#include "core/model/wxCodecInfo.h"
#include "core/session/CompressionSession.h"
#include "hostapi/premiere/ExporterRecords.h"
#include "premiere/ExporterInstance.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

using namespace ppro;

namespace {

// Also the size of the per-channel pointer array handed to the host, so channel counts are checked
// against it.
constexpr int kMaxChannels = 32;
constexpr int kProgressEveryBlocks = 276;
// Host format codes compared with info.audioSampleFormat; together with the byte width they pick
// one of three conversions.
constexpr int32 kSampleFormatInteger = 2;
constexpr int32 kSampleFormatFloat = 3;

// Channel orders the host is told for the layouts that need one (host label codes).
struct LayoutLabels {
    int32 layout;
    std::array<int32, 8> labels; // 0 past the layout's channels
};
// A layout absent here gets all-zero labels in Make.
constexpr std::array<LayoutLabels, 4> kLayoutLabels = {{
    {4, {134, 136, 135, 137}},
    {17, {134, 136, 137, 135}},
    {18, {100, 102, 101, 104, 105, 103}},
    {5, {100, 101, 102, 103, 104, 105, 129, 130}},
}};

// Blocks from the host's memory suite, given back when the export of the range ends.
class HostBlocks {
public:
    // memory may be null; Allocate then returns null and keeps nothing to dispose.
    explicit HostBlocks(const MemoryManagerSuite* memory) : memory_(memory) {}
    // Every block handed out is disposed here, so early returns in RenderAudio leak no host
    // memory.
    ~HostBlocks() {
        for (void* block : blocks_) {
            memory_->PrDisposePtr(block);
        }
    }
    HostBlocks(const HostBlocks&) = delete;
    HostBlocks& operator=(const HostBlocks&) = delete;

    void* Allocate(uint64 bytes) {
        void* block = memory_ != nullptr ? memory_->NewPtr(bytes) : nullptr;
        if (block != nullptr) {
            blocks_.push_back(block);
        }
        return block;
    }

private:
    const MemoryManagerSuite* memory_;
    std::vector<void*> blocks_;
};

// The renderer of the range, released once whatever happens; its release answer is kept.
class AudioRenderer {
public:
    // Holds a reference, so the instance must outlive the renderer.
    AudioRenderer(const ExporterInstance& instance) : instance_(instance) {}
    ~AudioRenderer() { Release(); }
    AudioRenderer(const AudioRenderer&) = delete;
    AudioRenderer& operator=(const AudioRenderer&) = delete;

    PrResult Make(const wxCodecInfo& info) {
        const SequenceAudioSuite1* audio1 = instance_.suites.sequenceAudio1;
        const SequenceAudioSuite2* audio2 = instance_.suites.sequenceAudio2;
        const float rate = float(info.audioSampleRate);
        PrResult answer = kResultExportFailed;
        // Layouts above 3 use the label-taking suite when it exists; otherwise the layout code
        // itself goes to the first suite. Both ask for 32-bit float samples, which the conversions
        // below take as input.
        if (instance_.channelLayout > 3 && audio2 != nullptr) {
            int32 labels[kMaxAudioChannelLabels] = {};
            for (const LayoutLabels& entry : kLayoutLabels) {
                if (entry.layout == instance_.channelLayout) {
                    std::copy(entry.labels.begin(), entry.labels.end(), labels);
                }
            }
            answer = audio2->MakeAudioRendererWithLabels(instance_.exporterID, instance_.rangeStart,
                                                         info.audioChannels, labels,
                                                         kAudioSampleType32BitFloat, rate, &id_);
        } else if (audio1 != nullptr) {
            answer = audio1->MakeAudioRenderer(instance_.exporterID, instance_.rangeStart,
                                               instance_.channelLayout, kAudioSampleType32BitFloat,
                                               rate, &id_);
        }
        // Only a successful make is released later; after a failed one, Release returns
        // kResultNone.
        made_ = answer == kResultNone;
        return answer;
    }

    uint32 Id() const { return id_; }

    // Releases once: later calls, including the destructor's, return the first answer. With no
    // first suite, the release counts as success.
    PrResult Release() {
        if (made_) {
            made_ = false;
            released_ = instance_.suites.sequenceAudio1 != nullptr
                            ? instance_.suites.sequenceAudio1->ReleaseAudioRenderer(
                                  instance_.exporterID, id_)
                            : kResultNone;
        }
        return released_;
    }

private:
    const ExporterInstance& instance_;
    uint32 id_ = 0;
    bool made_ = false;
    PrResult released_ = kResultNone;
};

// Progress of the audio share; a pause waits for the user, whose answer then counts.
PrResult ReportProgress(const ExporterInstance& instance, int64 remaining, int64 total) {
    const ExportProgressSuite* progress = instance.suites.progress;
    if (progress == nullptr) {
        return kResultNone;
    }
    // The audio share runs from 5 to 100 percent of audioProgressShare. Remaining equal to total
    // gives 0.05, half left gives 0.525, and none left gives 1.0.
    const double done = 1.0 - double(remaining) * 0.95 / double(total);
    const PrResult answer = progress->UpdateProgressPercent(
        instance.exporterID, float(done * double(instance.audioProgressShare)));
    // The answer of WaitForResume replaces the pause, so the user's choice goes back to the loop.
    if (answer == kResultExportPaused) {
        return progress->WaitForResume(instance.exporterID);
    }
    return answer;
}

// Reads, converts and writes every block of the range. Answers 0 or the renderer's release; a
// failure is reported through the session (so the export fails), never left as silence.
PrResult RenderAudio(ExporterInstance& instance, CompressionSession& session, wxCodecInfo& info) {
    const int channels = info.audioChannels;
    const int bytesPerSample = info.audioBytesPerSample;
    // Bounded because channelBuffers has kMaxChannels slots.
    if (channels <= 0 || channels > kMaxChannels) {
        session.LogAndReport(wxString::Format(
            wxT("Audio error : %d channels cannot be exported (1 to %d)"), channels, kMaxChannels));
        return kResultExportFailed;
    }
    if (instance.ticksPerSample <= 0) {
        session.LogAndReport(wxT("Audio error : the host gives no duration for an audio sample"));
        return kResultExportFailed;
    }
    // An accepted format is exactly one of these: 2-byte or 3-byte integers, or 4-byte floats.
    const bool integer16 = info.audioSampleFormat == kSampleFormatInteger && bytesPerSample == 2;
    const bool integer24 = info.audioSampleFormat == kSampleFormatInteger && bytesPerSample == 3;
    const bool float32 = info.audioSampleFormat == kSampleFormatFloat && bytesPerSample == 4;
    if (!integer16 && !integer24 && !float32) {
        session.LogAndReport(wxString::Format(wxT("Audio error : no conversion to %d-byte samples"),
                                              bytesPerSample));
        return kResultExportFailed;
    }
    // Only integer targets need the host's conversion suite; float is interleaved here.
    if ((integer16 || integer24) && instance.suites.audio == nullptr) {
        session.LogAndReport(wxT("Audio error : the host gives no audio conversion"));
        return kResultExportFailed;
    }

    AudioRenderer renderer(instance);
    const PrResult made = renderer.Make(info);
    if (made != kResultNone) {
        session.LogAndReport(
            wxString::Format(wxT("Audio error : the host made no audio renderer (%d)"), made));
        return kResultExportFailed;
    }

    // Whole samples in the range; the division drops a partial one. Zero skips allocation and the
    // loop, leaving only the release.
    const int64 total = instance.rangeDuration / instance.ticksPerSample;
    int32 largest = 0;
    // When there is audio to read, passing this check also proves sequenceAudio1 is set, which the
    // later GetAudio through audio1 needs.
    if (total > 0 && (instance.suites.sequenceAudio1 == nullptr ||
                      instance.suites.sequenceAudio1->GetMaxBlip(
                          renderer.Id(), instance.ticksPerFrame, &largest) != kResultNone ||
                      largest <= 0)) {
        session.LogAndReport(wxString::Format(
            wxT("Audio error : the host reads no audio block (largest block %d)"), largest));
        return kResultExportFailed;
    }
    // Buffers hold this many samples, and no later block is larger. With largest 1000 and total
    // 2500, the blocks are 1000, 1000 and 500.
    const int64 firstBlock = std::min<int64>(largest, total);

    HostBlocks blocks(instance.suites.memory);
    std::array<float*, kMaxChannels> channelBuffers{};
    std::uint8_t* output = nullptr;
    if (total > 0) {
        for (int c = 0; c < channels; ++c) {
            channelBuffers[size_t(c)] =
                static_cast<float*>(blocks.Allocate(uint64(firstBlock) * sizeof(float)));
        }
        // One interleaved output block is samples × channels × bytes per sample, for example 1000
        // × 2 × 3 = 6000 bytes for 24-bit stereo.
        output = static_cast<std::uint8_t*>(
            blocks.Allocate(uint64(firstBlock) * uint64(channels) * uint64(bytesPerSample)));
        const bool allocated =
            output != nullptr &&
            std::all_of(channelBuffers.begin(), channelBuffers.begin() + channels,
                        [](float* b) { return b != nullptr; });
        if (!allocated) {
            session.LogAndReport(wxT("Audio error : no memory for the audio buffers"));
            return kResultExportFailed;
        }
    }

    const SequenceAudioSuite1* audio1 = instance.suites.sequenceAudio1;
    int64 remaining = total;
    int64 block = firstBlock;
    PrResult last = kResultNone;
    for (int64 i = 0; remaining > 0 && block > 0; ++i) {
        // Here last holds the previous progress answer, since a failed conversion breaks below; a
        // negative answer stops the loop before the next read.
        if (last < 0) {
            break;
        }
        const PrResult read =
            audio1->GetAudio(renderer.Id(), uint32(block), channelBuffers.data(), 0);
        if (read < 0) {
            session.LogAndReport(wxString::Format(wxT("\nAudio result : %d"), read));
            break;
        }
        if (integer16) {
            last = instance.suites.audio->ConvertAndInterleaveTo16BitInteger(
                channelBuffers.data(), reinterpret_cast<std::int16_t*>(output), uint32(channels),
                uint32(block));
        } else if (integer24) {
            last = instance.suites.audio->ConvertAndInterleaveTo24BitInteger(
                channelBuffers.data(), output, uint32(channels), uint32(block));
        } else {
            // Float output needs no host help: sample j of channel c goes to slot j × channels +
            // c, so for stereo, sample 3 fills slots 6 and 7.
            auto* out = reinterpret_cast<float*>(output);
            for (int64 j = 0; j < block; ++j) {
                for (int c = 0; c < channels; ++c) {
                    out[j * channels + c] = channelBuffers[size_t(c)][j];
                }
            }
        }
        if (last < 0) {
            // What the failed conversion left in the buffer is not sound.
            session.LogAndReport(wxString::Format(wxT("\nAudio conversion result : %d"), last));
            break;
        }
        // Without audio in the output, blocks are still read and converted but neither counted nor
        // written.
        if (info.hasAudio) {
            session.audioSamplesDelivered += uint64_t(block);
            if (!session.WriteCompression(output, uint32(block * channels * bytesPerSample),
                                          CompressionSession::kAudio)) {
                session.LogAndReport(wxT("Write sound error"));
                break;
            }
        }
        remaining -= block;
        // The last block shrinks to what remains, and the min with firstBlock keeps it within the
        // buffers.
        block = std::min({int64(largest), remaining, firstBlock});
        // Progress is reported after the first block and then every kProgressEveryBlocks blocks,
        // its answer kept in last for the check at the top.
        if (i % kProgressEveryBlocks == 0) {
            last = ReportProgress(instance, remaining, total);
        }
    }
    // The release answer is returned even when the loop stopped on an error; that error reaches
    // the caller through the session.
    return renderer.Release();
}

} // namespace

PrResult ExportAudio(ExporterInstance& instance, CompressionSession& session, wxCodecInfo& info) {
    // The label is set even when no audio is exported.
    if (instance.suites.progress != nullptr) {
        instance.suites.progress->SetProgressString(instance.exporterID, u"Audio");
    }
    PrResult result = kResultNone;
    if (info.exportAudio) {
        result = RenderAudio(instance, session, info);
    }
    // The session's audio is finished on every path, and a session error then outweighs the
    // renderer's release answer.
    session.FinishAudio(true);
    return session.HasError() ? kResultExportFailed : result;
}
