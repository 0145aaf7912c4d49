/*
 * Drives an exporter through a parameters-only job: start-up, an optional registration print, an
 * instance, default parameters, restored button bytes and user values, a sequence of presses and
 * validations, and then printouts. Results go to `out` and diagnostics to stderr. The status is 0
 * when all goes well, 1 when any step fails, and 3 when BalanceProblems reports anything after
 * shutdown. PressFromMainLoop uses a GLib idle source to make a second press while the first press
 * is still inside the plug-in.
 */
#include "testhosts/premiere/ParamsJob.h"

#include "core/util/TextConversion.h"
#include "core/util/Utf16Buffer.h"

#include <fstream>
#include <glib.h>
#include <iterator>
#include <memory>
#include <vector>

namespace tvx::pprohost {

using namespace ppro;

namespace {

std::string Hex32(uint32 v) {
    // Prints eight uppercase hex digits. For example, 0xABCD becomes "0x0000ABCD".
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// Prints 32 bytes per line, separated by spaces, with the last line ending in a newline; an empty
// vector gives an empty string.
std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
        out += (i % 32 == 31 || i + 1 == bytes.size()) ? '\n' : ' ';
    }
    return out;
}

// This is false only when the file cannot be opened; the whole file is read as raw bytes.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The bytes the settings button holds from now on, as a project or preset restores them.
void HoldButtonData(PproHost& host, const std::vector<std::uint8_t>& bytes) {
    // Nothing happens when the exporter defined no settings button. Otherwise the stored size is
    // kept equal to the new bytes.
    if (StoredParam* button = host.Params().Find(kParamCodecPrefsButton)) {
        button->arb = bytes;
        button->values.arbDataSize = static_cast<int32>(bytes.size());
    }
}

// A second press of a button that the host's own main loop makes while a press is still inside
// the plug-in: the settings dialog's modal loop runs the application's loop, so the host's
// window goes on taking clicks. Armed before the first press, it runs at most once.
class PressFromMainLoop {
public:
    PressFromMainLoop(PproHost& host, std::string identifier, std::FILE* out)
        : host_(host), identifier_(std::move(identifier)), out_(out) {
        // The idle source runs only when something iterates the default GLib main loop, such as a
        // modal loop inside the plug-in.
        source_ = g_idle_add(&PressFromMainLoop::Fire, this);
    }
    ~PressFromMainLoop() { Disarm(); }
    PressFromMainLoop(const PressFromMainLoop&) = delete;
    PressFromMainLoop& operator=(const PressFromMainLoop&) = delete;

    // Once the first press is back: a second press that has not run by then never runs, and
    // says so (the main loop never ran while the first press was inside the plug-in).
    void Disarm() {
        // Once Fire has run or the source is removed, a later call does nothing. That is why the
        // destructor after an explicit Disarm prints nothing.
        if (ran_ || source_ == 0) {
            return;
        }
        g_source_remove(source_);
        source_ = 0;
        std::fprintf(out_, "press-while-open %s never ran\n", identifier_.c_str());
        std::fflush(out_);
    }

private:
    static gboolean Fire(gpointer data) {
        auto* self = static_cast<PressFromMainLoop*>(data);
        // ran_ is set first, so a Disarm reached while this second press is still running will not
        // remove the source.
        self->ran_ = true;
        const PrResult r = self->host_.ParamButton(self->identifier_, true);
        std::fprintf(self->out_, "press-while-open %s answered %d\n", self->identifier_.c_str(), r);
        std::fflush(self->out_);
        // Returning G_SOURCE_REMOVE makes GLib drop the source after this one run.
        return G_SOURCE_REMOVE;
    }

    PproHost& host_;
    std::string identifier_;
    std::FILE* out_;
    guint source_ = 0;
    bool ran_ = false;
};

} // namespace

// Prints one "key value" line per registration field, with text fields bounded to kTextChars.
std::string DescribeRegistration(const ExporterInfoRec& info) {
    std::string out;
    out += "fileType " + Hex32(info.fileType) + "\n";
    out += "name \"" + Utf16ToUtf8(BoundedUtf16(info.fileTypeName, kTextChars)) + "\"\n";
    out += "extension \"" + Utf16ToUtf8(BoundedUtf16(info.defaultExtension, kTextChars)) + "\"\n";
    out += "classID " + Hex32(info.classID) + "\n";
    out += "exportReqIndex " + std::to_string(info.exportReqIndex) + "\n";
    out += "wantsNoProgressBar " + std::to_string(info.wantsNoProgressBar) + "\n";
    out += "hideInUI " + std::to_string(info.hideInUI) + "\n";
    out += "doesNotSupportAudioOnly " + std::to_string(info.doesNotSupportAudioOnly) + "\n";
    out += "canExportVideo " + std::to_string(info.canExportVideo) + "\n";
    out += "canExportAudio " + std::to_string(info.canExportAudio) + "\n";
    out += "interfaceVersion " + std::to_string(info.interfaceVersionUsed) + "\n";
    out += "canConformToMatchParams " + std::to_string(info.canConformToMatchParams) + "\n";
    out += "canEmbedCaptions " + std::to_string(info.canEmbedCaptions) + "\n";
    return out;
}

int RunParamsJob(PproHost& host, const JobOptions& job, std::FILE* out) {
    int status = 0;
    ExporterInfoRec info{};
    // Only the interface version is set before start-up; the exporter fills in the rest of the
    // record.
    info.interfaceVersion = 1;
    const PrResult startup = host.Startup(info);
    // The registration is printed even when start-up failed.
    if (job.printRegistration) {
        std::fputs(DescribeRegistration(info).c_str(), out);
    }
    if (startup != kResultNone) {
        std::fprintf(stderr, "tvx-ppro-host: start-up answered %d\n", startup);
        status = 1;
    }
    // A hidden exporter gets no instance, yet this alone leaves the status unchanged.
    if (info.hideInUI != 0) {
        std::fprintf(stderr, "tvx-ppro-host: the exporter asked not to be listed\n");
    } else if (status == 0) {
        const PrResult begin = host.BeginInstance();
        if (begin != kResultNone || host.Instance() == nullptr) {
            std::fprintf(stderr, "tvx-ppro-host: begin instance answered %d%s\n", begin,
                         host.Instance() == nullptr ? " and no instance" : "");
            status = 1;
        }
        // If begin answered kResultNone but gave no instance, the status is 1 but the parameter
        // steps still run.
        if (begin == kResultNone) {
            host.GenerateDefaultParams();
            // A stored record with an empty path, or one that cannot be read, holds empty bytes
            // and so clears the button's data.
            if (job.hasStoredRecord) {
                std::vector<std::uint8_t> bytes;
                if (!job.storedRecordPath.empty() && !ReadFileBytes(job.storedRecordPath, bytes)) {
                    std::fprintf(stderr, "tvx-ppro-host: cannot read %s\n",
                                 job.storedRecordPath.c_str());
                    status = 1;
                }
                HoldButtonData(host, bytes);
            }
            // Stored bytes go in before post-processing and held bytes after it, so held bytes
            // replace whatever post-processing left.
            host.PostProcessParams();
            if (!job.heldRecordPath.empty()) {
                std::vector<std::uint8_t> bytes;
                if (!ReadFileBytes(job.heldRecordPath, bytes)) {
                    std::fprintf(stderr, "tvx-ppro-host: cannot read %s\n",
                                 job.heldRecordPath.c_str());
                    status = 1;
                }
                HoldButtonData(host, bytes);
            }
            for (const auto& [identifier, value] : job.paramValues) {
                std::string error;
                // A failed value is reported and the remaining values are still set.
                if (!host.Params().SetFromText(identifier, value, error)) {
                    std::fprintf(stderr, "tvx-ppro-host: %s\n", error.c_str());
                    status = 1;
                }
            }
            std::unique_ptr<PressFromMainLoop> secondPress;
            for (const auto& step : job.steps) {
                // Steps have the form "what:identifier". Without a colon, npos + 1 wraps to 0, so
                // both parts become the whole step. Any word other than "press" validates.
                const auto colon = step.find(':');
                const std::string what = step.substr(0, colon);
                const std::string identifier = step.substr(colon + 1);
                const bool press = what == "press";
                // Only the first press of the job arms the second press, and at most one is ever
                // made.
                const bool armed = press && !job.pressWhileOpen.empty() && !secondPress;
                if (armed) {
                    secondPress =
                        std::make_unique<PressFromMainLoop>(host, job.pressWhileOpen, out);
                }
                const PrResult r = press ? host.ParamButton(identifier, true)
                                         : host.ValidateParamChanged(identifier);
                std::fprintf(out, "%s %s answered %d\n", what.c_str(), identifier.c_str(), r);
                if (armed) {
                    // Disarm runs as soon as the first press returns, so a second press that never
                    // ran is reported right after the first press's answer.
                    secondPress->Disarm();
                }
                // Whoever drives the plug-in's windows from outside waits for each answer.
                std::fflush(out);
            }
            // Resetting destroys the armed press; its Disarm is a no-op if it already ran or was
            // disarmed.
            secondPress.reset();
            if (job.printParams) {
                std::fputs(host.Params().Dump().c_str(), out);
            }
            if (job.printRecord) {
                const StoredParam* button = host.Params().Find(kParamCodecPrefsButton);
                std::fputs(button != nullptr ? HexBytes(button->arb).c_str() : "none\n", out);
            }
            if (job.printExtension) {
                std::u16string extension;
                const PrResult r = host.QueryFileExtension(extension);
                std::fprintf(out, "extension \"%s\" answered %d\n", Utf16ToUtf8(extension).c_str(),
                             r);
            }
            // EndInstance is paired only with a begin that answered kResultNone.
            host.EndInstance();
        }
    }
    // Shutdown runs on every path, including after a failed start-up or a hidden exporter.
    host.Shutdown();
    const auto problems = host.BalanceProblems();
    for (const auto& p : problems) {
        std::fprintf(stderr, "tvx-ppro-host: unbalanced: %s\n", p.c_str());
    }
    if (!problems.empty()) {
        // Unbalanced calls take precedence over any other failure status.
        return 3;
    }
    return status;
}

} // namespace tvx::pprohost
