#include "core/runner/TestFFmpeg.h"

#include "core/host/qmErrorHandler.h"
#include "core/runner/ListenFFmpegThread.h"
#include "core/util/Quote.h"
#include "platform/ExecutableSearch.h"

#include <climits>

namespace {

std::mutex& TestFFmpegMutex() {
    static std::mutex mutex;
    return mutex;
}

// A version part as a 32-bit decimal number; a missing or unreadable part counts 0.
uint64_t VersionPart(const wxString& part) {
    if (part.empty() || part.length() > 10)
        return 0;
    uint64_t value = 0;
    for (const wxUniChar c : part) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c.GetValue() - '0');
    }
    return value > UINT32_MAX ? 0 : value;
}

} // namespace

TestFFmpeg::TestFFmpeg(const wxString& folder, const qmErrorHandler& reporter)
    : errorHandler(std::make_unique<qmErrorHandler>(reporter)), pluginFolder(folder) {}

TestFFmpeg::~TestFFmpeg() = default;

bool TestFFmpeg::CheckEncoderOnce() {
    std::lock_guard lock(probeMutex);
    if (probed)
        return found;
    probed = true;
    found = false;
    lastResult = false;
    if (!TryEncoderLocation(pluginFolder, "Local")) {
        // The first encoder on PATH, by its absolute path; never the current folder.
        const wxString onPath = wxString::FromUTF8(tvx::FindExecutableOnPath(kExecutableName));
        const wxString pathFolder =
            onPath.empty() ? wxString() : onPath.Left(onPath.length() - wxStrlen(kExecutableName));
        if (!TryEncoderLocation(pathFolder, "OS"))
            TryEncoderLocation(defaultMediaCoreFolder, "Default MediaCore");
    }
    encoderCommand = Quote(foundFolder + kExecutableName);
    return found;
}

bool TestFFmpeg::TryEncoderLocation(const wxString& folder, const wxString& label) {
    std::lock_guard lock(probeMutex);
    const EncoderTest tested = TestEncoderExecutable(folder);
    lastResult = tested.works;
    resultText = tested.text;
    locationFindings.push_back(label + " (" + folder + "): " + resultText + tested.detail);
    if (lastResult) {
        found = true;
        // Only an executable that passed both tests is the one the sessions run.
        foundFolder = folder;
        locationText = label + " (" + folder + ")";
    }
    return lastResult;
}

TestFFmpeg::EncoderTest TestFFmpeg::TestEncoderExecutable(const wxString& folder) {
    std::lock_guard lock(probeMutex);
    const wxString path = folder + kExecutableName;
    testedCommand = Quote(path);
    wxString report = path + " wasn't found or doesn't work";
    wxString output;
    wxString failure; // how the run went wrong, when it did
    EncoderTest tested;
    // A bare name (nothing on PATH) is never looked up in the current folder.
    if (!folder.empty() && tvx::IsRegularFile(path.utf8_string())) {
        qmErrorHandler quiet(*errorHandler);
        quiet.SetQuiet(true);
        // The banner's failed exit status is how the probe works, not an error to tell anyone
        // about: a host that forwards its errors to the log (the desktop program, a render
        // engine) would otherwise log one at every probe. The finding reaches the user through
        // the help panel and the session's own errors.
        quiet.SetForwardToLog(false);
        ListenFFmpegThread runner(quiet);
        runner.enabled = true;
        runner.commandLine = testedCommand;
        runner.title = " Test FFmpeg ";
        runner.outputPath = "TestFFmpeg.mp4";
        runner.exitWaitLimit = probeWait;
        runner.beforeEachRead = beforeEachRead;
        // The banner comes with a failed exit status, as from ffmpeg without arguments: only
        // what the executable printed counts.
        if (runner.StartListening()) {
            tested.detail = " (it could not be started: " +
                            wxString::FromUTF8(runner.GetErrorHandler().LastError()) + ")";
            tested.detail.Replace("\n", " ");
        } else {
            runner.StopListening();
        }
        const std::vector<wxString> lines = runner.GetOutputLines();
        for (size_t i = 0; i < lines.size() && i < 4; ++i)
            output += lines[i];
        if (runner.LeftOutputOpen() && runner.WasKilled()) {
            failure = " (it ended, but a process it left behind kept its output open)";
        } else if (runner.WasKilled()) {
            failure = wxString::Format(" (it did not exit within %lld ms and was stopped)",
                                       static_cast<long long>(probeWait.count()));
        } else if (output.empty() && tested.detail.empty() && runner.GetExitCode()) {
            tested.detail = wxString::Format(" (it printed nothing and ended with exit code %d)",
                                             *runner.GetExitCode());
        }
    } else {
        output = "file doesn't exists !";
    }

    versionOk = false;
    bool bannerOk = false;
    if (!failure.empty()) {
        // Whatever it printed, a run that went wrong does not make the executable work.
        report += failure;
    } else if (!output.empty()) {
        bannerOk = output.StartsWith("ffvantor");
        const size_t lineEnd = output.find_first_of("\n\r");
        report = lineEnd == wxString::npos ? output : output.Left(lineEnd);
        if (bannerOk)
            TestVersion(report);
    }
    tested.works = bannerOk && versionOk;
    tested.text = report;
    return tested;
}

void TestFFmpeg::TestVersion(const wxString& firstLine) {
    std::lock_guard lock(probeMutex);
    wxString line = firstLine;
    line.Replace("-", ".");
    encoderVersionText.clear();
    packedVersion = 0;
    const size_t start = line.find('4');
    if (start != wxString::npos) {
        wxString taken;
        int dots = 0;
        for (size_t i = start; i < line.length() && taken.length() < 20; ++i) {
            const wxUniChar c = line[i];
            if (c == '.') {
                if (dots == 4)
                    break;
                ++dots;
            } else if (c < '0' || c > '9') {
                break;
            }
            taken += c;
        }
        if (taken.EndsWith("."))
            taken.RemoveLast();
        encoderVersionText = taken;

        wxString parts[4];
        size_t index = 0;
        for (const wxUniChar c : taken) {
            if (c == '.') {
                if (++index >= 4)
                    break;
            } else {
                parts[index] += c;
            }
        }
        for (int part = 0; part < 4; ++part) {
            const uint64_t value = VersionPart(parts[part]);
            if (dots == 3 && part == 2) {
                // Three dots: "4.1.103." style, the build number fills the last six digits.
                packedVersion = packedVersion * versionFactor * versionFactor + value;
                break;
            }
            packedVersion = packedVersion * versionFactor + value;
        }
    }
    versionOk = packedVersion >= minimumVersion;
}

TestFFmpeg* GetTestFFmpeg(const wxString& folder, const qmErrorHandler& reporter) {
    std::lock_guard lock(TestFFmpegMutex());
    // Never destroyed: sessions and dialogs may ask for it until the very end of the process.
    static TestFFmpeg* probe = new TestFFmpeg(folder, reporter);
    return probe;
}
