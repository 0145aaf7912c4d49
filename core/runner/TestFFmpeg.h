#pragma once

// The process-wide encoder probe: tries the encoder executable beside the plug-in, then on PATH,
// then in the shared install folder, running each without arguments, and accepts the first whose
// first output line is our encoder's banner with a recent enough version. It probes once per
// process and keeps the outcome for the sessions and the settings dialog.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include <wx/event.h>
#include <wx/string.h>

class qmErrorHandler;

class TestFFmpeg : public wxEvtHandler {
public:
    static constexpr const char* kExecutableName = "ffvantor";
    static constexpr const char* kDefaultMediaCoreFolder = "/usr/local/lib/Orvalen Tessavox/";
    // An executable that never exits is given this long, then killed: that location fails.
    static constexpr std::chrono::milliseconds kProbeWait{10000};

    // folder: the deliverable's own module folder, ending with a separator ("Local").
    TestFFmpeg(const wxString& folder, const qmErrorHandler& reporter);
    ~TestFFmpeg() override;
    TestFFmpeg(const TestFFmpeg&) = delete;
    TestFFmpeg& operator=(const TestFFmpeg&) = delete;

    // Tries the locations on the first call; later calls return the stored result.
    bool CheckEncoderOnce();
    // Tests the executable in folder and records the outcome under label.
    bool TryEncoderLocation(const wxString& folder, const wxString& label);
    // What one run of an executable showed.
    struct EncoderTest {
        // It printed the banner, of a version new enough.
        bool works = false;
        // Its first output line, or why it failed.
        wxString text;
        // What else the run showed (why it did not start, its exit status), for the findings.
        wxString detail;
    };
    // Runs folder + "ffvantor" without arguments.
    EncoderTest TestEncoderExecutable(const wxString& folder);
    // The banner's version rule on a first output line: fills encoderVersionText,
    // packedVersion and versionOk.
    void TestVersion(const wxString& firstLine);

    // Held by every operation for its whole run; readers of the fields below take it too.
    std::recursive_mutex probeMutex;
    std::unique_ptr<qmErrorHandler> errorHandler;
    wxString pluginFolder;
    bool probed = false;
    bool found = false;
    bool lastResult = false;
    bool versionOk = true;
    wxString encoderVersionText;
    uint64_t packedVersion = 0;
    wxString testedCommand;
    uint64_t versionFactor = 1000;
    uint64_t minimumVersion = 4001000103ULL;
    wxString resultText;
    wxString foundFolder;
    wxString locationText;
    wxString encoderCommand;
    // What each location tried showed, in order: its label, its folder and what the executable
    // there printed first or why it failed, for the log of a render that found none.
    std::vector<wxString> locationFindings;
    // The third location; a field so that tests can point it at a folder of their own.
    wxString defaultMediaCoreFolder = kDefaultMediaCoreFolder;
    std::chrono::milliseconds probeWait = kProbeWait;
    // Runs on the probe runner's reader thread before each read (see ListenFFmpegThread); empty
    // by default.
    std::function<void()> beforeEachRead;
};

// The process-wide probe: the first call creates it from folder and reporter, later calls
// return it and ignore their arguments. It is never destroyed.
TestFFmpeg* GetTestFFmpeg(const wxString& folder, const qmErrorHandler& reporter);
