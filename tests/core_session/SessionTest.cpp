// The session's life and launch: the output path, the common command prefix, the stream count
// and mux decision per host, and its error reporting.

#include "RenderDriver.h"
#include "core/runner/ListenFFmpegThread.h"
#include "core/util/Quote.h"

#include <gtest/gtest.h>

namespace {

using namespace tvx::test;
using namespace tvx::test::session;

// Compares toolkit text as UTF-8 bytes, so expectations with non-ASCII paths are plain string
// comparisons.
std::string Utf8(const wxString& text) {
    return text.utf8_string();
}

// One output-path row: the spec's host and codec kinds, whether the host appends the encoding
// summary, the summary and marker suffix, the path the host gives, and the expected output path,
// report stem (output path without extension) and extension.
struct PathRow {
    const char* name;
    int hostKind;
    int codecKind;
    bool appendOptions;
    const char* summary;
    const char* suffix;
    const char* hostPath;
    const char* outputPath;
    const char* reportStem;
    const char* extension;
};

// Lets gtest name a failing row instead of dumping its bytes.
void PrintTo(const PathRow& c, std::ostream* os) {
    *os << c.name;
}

class OutputPath : public testing::TestWithParam<PathRow> {};

TEST_P(OutputPath, IsBuiltFromTheHostPath) {
    const PathRow& row = GetParam();
    RenderSpec spec;
    spec.hostKind = row.hostKind;
    spec.codecKind = row.codecKind;
    RenderDriver render(spec, "/unused.mov");
    // Set before SetOutputPath, which builds the name from them; the "/unused.mov" given at
    // construction plays no part in the paths checked.
    render.host->appendEncodingOptions = row.appendOptions;
    render.info->summary = wxString::FromUTF8(row.summary);
    render.info->nameSuffix = row.suffix;
    render.session->SetOutputPath(render.info.get(), wxString::FromUTF8(row.hostPath));
    EXPECT_EQ(Utf8(render.session->outputPath), row.outputPath);
    EXPECT_EQ(Utf8(render.session->reportStem), row.reportStem);
    EXPECT_EQ(Utf8(render.session->outputExtension), row.extension);
    EXPECT_EQ(Utf8(render.session->outputFolder), "/out");
    if (row.appendOptions) { // the summary itself loses its trailing blanks
        EXPECT_EQ(Utf8(render.info->summary), wxString::FromUTF8(row.summary).Trim().utf8_string());
    }
}

// Worked rows: the summary "H264 Q=70 " loses its trailing blank and goes in brackets after the
// stem, so "/out/clip.mov" becomes "/out/clip [H264 Q=70].mov", and "4:2:2" loses its colons to
// become "422". Slashes are dropped from a suffix, so "/../../etc/x" stays inside "/out". The
// codec sets the extension ("gif"), whatever the host path ends with, and a path with none gets
// one.
INSTANTIATE_TEST_SUITE_P(
    Rows, OutputPath,
    testing::Values(
        PathRow{"Plain", 2, 7, false, "", "", "/out/clip.mov", "/out/clip.mov", "/out/clip", "mov"},
        PathRow{"EncodingOptionsAppended", 2, 7, true, "H264 Q=70 ", "", "/out/clip.mov",
                "/out/clip [H264 Q=70].mov", "/out/clip [H264 Q=70]", "mov"},
        PathRow{"ColonsRemovedFromChroma", 2, 7, true, "H264 Q=70 S=5 4:2:2", "", "/out/clip.mov",
                "/out/clip [H264 Q=70 S=5 422].mov", "/out/clip [H264 Q=70 S=5 422]", "mov"},
        PathRow{"MarkerSuffix", 2, 7, false, "", "_Scene 1", "/out/clip.mov",
                "/out/clip_Scene 1.mov", "/out/clip_Scene 1", "mov"},
        // A marker's name names a file: it can neither add a folder nor leave the chosen one.
        PathRow{"SuffixCannotLeaveTheFolder", 2, 7, false, "", "/../../etc/x", "/out/clip.mov",
                "/out/clip....etcx.mov", "/out/clip....etcx", "mov"},
        PathRow{"GifTakesItsOwnExtension", 1, 15, false, "", "", "/out/clip.mov", "/out/clip.gif",
                "/out/clip", "gif"},
        PathRow{"NoExtensionGetsOne", 2, 7, false, "", "", "/out/clip", "/out/clip.mov",
                "/out/clip", "mov"}),
    [](const auto& info) { return std::string(info.param.name); });

// A bare output name lies in the current folder: its reports and log go beside it, never to the
// root of the file system.
TEST(OutputPathRelative, BareNameLiesInTheCurrentFolder) {
    // The previous current folder is put back before any check, so a failing expectation cannot
    // leave the process in the scratch folder.
    ScratchFolder folder{"tvx-session"};
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    RenderSpec spec;
    RenderDriver render(spec, "/unused.mov");
    render.session->SetOutputPath(render.info.get(), "clip.mov");
    // Read before the restore, since the expected absolute paths are built from it.
    const std::string here = fs::current_path().string();
    fs::current_path(previous);
    EXPECT_EQ(Utf8(render.session->outputPath), here + "/clip.mov");
    EXPECT_EQ(Utf8(render.session->outputFolder), here);
    EXPECT_EQ(Utf8(render.session->reportStem), here + "/clip");
}

// LaunchCodec returns false on success; on failure the handler's last error is printed. A name
// with a percent sign and single quotes shows how each runner's report name is written into its
// command.
TEST(Launch, CommonPrefixAndReportOptionPerRunner) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    RenderDriver render(spec, folder / "50% 'cut'.mov");
    ASSERT_FALSE(render.session->LaunchCodec()) << render.LastError();
    const std::string encoder = tvx::QuoteUtf8(std::string(TVX_BIN_DIR) + "/ffvantor");
    // In the -ffreport value the percent is doubled and each single quote gets a backslash, while
    // reportPath at the next check keeps the raw name; the escaped form lives only in the option
    // text.
    const std::string stem = (folder / "50%% \\'cut\\'").string();
    // Each of the three runners shares the same prefix and differs only in its report file,
    // stem_0.log to stem_2.log.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Utf8(render.session->Runner(i)->commandPrefix),
                  encoder + "  -loglevel error  -benchmark -y -nostdin  -ffreport file=\"" + stem +
                      "_" + std::to_string(i) + ".log:level=48\" ");
        EXPECT_EQ(Utf8(render.session->Runner(i)->reportPath),
                  (folder / ("50% 'cut'_" + std::to_string(i) + ".log")).string());
    }
    EXPECT_EQ(Utf8(render.session->Runner(0)->title), "Video Encoding");
    EXPECT_EQ(Utf8(render.session->Runner(1)->title), "Audio encoding");
    EXPECT_EQ(Utf8(render.session->Runner(2)->title), "AV Muxing");
    // The encode log appends ".log" to the full output name, extension included, unlike the runner
    // reports, which use the stem.
    EXPECT_EQ(Utf8(render.session->encodeLogPath), (folder / "50% 'cut'.mov.log").string());
    // Returned already quoted for the command line, with ".audio.wav" appended to the full output
    // name.
    EXPECT_EQ(Utf8(render.session->GetAudioInputPath()),
              tvx::QuoteUtf8((folder / "50% 'cut'.mov.audio.wav").string()));
}

// The switch goes right after the quoted encoder and before the common options; StartsWith
// compares the exact text, blanks included.
TEST(Launch, DisableAvx512GoesIntoThePrefix) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.audio = false;
    RenderDriver render(spec, folder / "clip.mov");
    render.host->disableAVX512 = true;
    ASSERT_FALSE(render.session->LaunchCodec()) << render.LastError();
    EXPECT_TRUE(render.session->Runner(0)->commandPrefix.StartsWith(
        wxString::FromUTF8(tvx::QuoteUtf8(std::string(TVX_BIN_DIR) + "/ffvantor") +
                           " -disable_avx512   -loglevel error  -benchmark -y -nostdin ")))
        << Utf8(render.session->Runner(0)->commandPrefix);
}

// One stream row: the host kind and audio switch, then the expected process count, mux decision
// and whether the audio runner starts at launch.
struct StreamRow {
    const char* name;
    int hostKind;
    bool audio;
    int processCount;
    bool muxNeeded;
    bool audioLaunched;
};

void PrintTo(const StreamRow& c, std::ostream* os) {
    *os << c.name;
}

class StreamCount : public testing::TestWithParam<StreamRow> {};

// At launch the mux runner is disabled in every row, even where muxNeeded is true.
TEST_P(StreamCount, DecidesTheMuxPerHost) {
    const StreamRow& row = GetParam();
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.hostKind = row.hostKind;
    spec.audio = row.audio;
    RenderDriver render(spec, folder / "clip.mov");
    ASSERT_FALSE(render.session->LaunchCodec()) << render.LastError();
    EXPECT_EQ(render.session->processCount, row.processCount);
    EXPECT_EQ(render.session->muxNeeded, row.muxNeeded);
    EXPECT_EQ(render.session->Runner(1)->IsLaunched(), row.audioLaunched);
    EXPECT_TRUE(render.session->Runner(0)->enabled);
    EXPECT_EQ(render.session->Runner(1)->enabled, row.audio);
    EXPECT_FALSE(render.session->Runner(2)->enabled);
}

// With audio, both host kinds run two processes and start the audio runner at once, but only host
// kind 1 needs a mux afterwards.
INSTANTIATE_TEST_SUITE_P(Rows, StreamCount,
                         testing::Values(StreamRow{"VideoOnly", 2, false, 1, false, false},
                                         StreamRow{"PremiereAudioFirst", 2, true, 2, false, true},
                                         StreamRow{"AfterEffectsWithAudio", 1, true, 2, true,
                                                   true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The description is the last log line after a launch, with "\r\n" line ends; the frame count
// comes from the default RenderSpec.
TEST(Launch, DescriptionGoesToTheLog) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    RenderDriver render(spec, folder / "clip.mov");
    ASSERT_FALSE(render.session->LaunchCodec());
    ASSERT_FALSE(render.session->logLines.empty());
    EXPECT_EQ(Utf8(render.session->logLines.back()),
              "Exporting desc : \t\t ProRes HQ\r\nExporting sound : \t\t 1\r\nExporting alpha : "
              "\t\t 0\r\nExpecting frames count : 12\r\n");
}

// The launch's own result is not checked, only the error left behind: the width message with its
// source line, and no system error code, because no system call failed.
TEST(Launch, WrongSampleWidthFailsTheRenderAtItsEnd) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.sampleFormat = 3;
    spec.bytesPerSample = 2;
    RenderDriver render(spec, folder / "clip.mov");
    render.session->LaunchCodec();
    EXPECT_TRUE(render.session->HasError());
    EXPECT_NE(render.LastError().find("LaunchCompression Float should be 4 byte per sample"),
              std::string::npos)
        << render.LastError();
    EXPECT_NE(render.LastError().find("line = 815"), std::string::npos);
    // The width is wrong; no system call failed.
    EXPECT_EQ(render.LastError().find("error code"), std::string::npos) << render.LastError();
}

// An empty text is ignored entirely; only the first non-empty text becomes the error and a log
// line, and later texts are neither logged nor replace it.
TEST(Reporting, LogAndReportOnlyTheFirstNonEmptyText) {
    RenderSpec spec;
    RenderDriver render(spec, "/nowhere/clip.mov");
    render.session->LogAndReport(wxString());
    EXPECT_FALSE(render.session->HasError());
    EXPECT_TRUE(render.session->logLines.empty());
    render.session->LogAndReport(wxT("Launch export error"));
    render.session->LogAndReport(wxT("Write sound error"));
    EXPECT_EQ(render.LastError(), "Launch export error");
    ASSERT_EQ(render.session->logLines.size(), 1u);
    EXPECT_EQ(Utf8(render.session->logLines[0]), "Launch export error");
}

// Each of the first four reports appends the handler's last error to the encode log on a line of
// its own. Removing the file before the fifth shows that the fifth writes nothing, though it still
// becomes the last error.
TEST(Reporting, EncodeLogFollowsTheFirstFourErrorsOnly) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    RenderDriver render(spec, folder / "clip.mov");
    render.session->encodeLogPath = wxString::FromUTF8((folder / "clip.mov.log").string());
    for (int i = 1; i <= 4; ++i) {
        render.session->ErrorHandler().Error("error " + std::to_string(i));
        render.session->ReportSessionError();
        EXPECT_NE(ReadFile(folder / "clip.mov.log").find("\nerror " + std::to_string(i)),
                  std::string::npos);
    }
    fs::remove(folder / "clip.mov.log");
    render.session->ErrorHandler().Error("error 5");
    render.session->ReportSessionError();
    EXPECT_FALSE(fs::exists(folder / "clip.mov.log"));
    EXPECT_EQ(render.LastError(), "error 5");
}

// A log that cannot be opened becomes the session error, with the number the open failed with and
// the path on the next line, and logWritten stays false.
TEST(Reporting, EncodeLogThatCannotBeOpenedIsReported) {
    RenderSpec spec;
    RenderDriver render(spec, "/nowhere/clip.mov");
    render.session->encodeLogPath = wxT("/nowhere/at/all/clip.mov.log");
    render.session->WriteEncodeLog();
    EXPECT_EQ(render.LastError(),
              "Impossible to open and write file err #2 :\n/nowhere/at/all/clip.mov.log");
    EXPECT_FALSE(render.session->logWritten);
}

// An empty list gives an empty string with no prefix; otherwise the prefix comes once, then the
// items joined by the separator.
TEST(JoinOptions, PrefixAndSeparatorOnlyWithItems) {
    EXPECT_EQ(Utf8(CompressionSession::JoinOptions({}, wxT("-vf "), wxT(","))), "");
    EXPECT_EQ(Utf8(CompressionSession::JoinOptions({wxT("setfield=prog"), wxT("vflip")},
                                                   wxT("-vf "), wxT(","))),
              "-vf setfield=prog,vflip");
}

// Held by unique_ptr so the test can clear its session pointer midway. Writing frame 0 gets both
// encoders running, so EncodersWriting must see at least one process writing the output before the
// session goes.
TEST(Lifecycle, DestroyingALaunchedSessionEndsItsChildren) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.hostKind = 1;
    auto render = std::make_unique<RenderDriver>(spec, folder / "clip.mov");
    ASSERT_FALSE(render->session->LaunchCodec());
    ASSERT_TRUE(render->WriteFrame(0));
    ASSERT_TRUE(render->session->Runner(0)->IsLaunched());
    ASSERT_TRUE(render->session->Runner(1)->IsLaunched());
    const std::string output = (folder / "clip.mov").string();
    EXPECT_GT(EncodersWriting(output, false), 0);
    // The host frees the session without an end, as after a cancelled render: no child may
    // outlive it (each is reaped, so not even a zombie stays).
    render->host->ReplaceCompressionSession(nullptr);
    render->session = nullptr;
    EXPECT_EQ(EncodersLeftWriting(output), 0);
}

} // namespace
