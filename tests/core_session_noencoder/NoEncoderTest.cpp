// A render on a machine where the encoder is nowhere: the question "render anyway?" cannot be
// shown without a toolkit, so it takes its safe answer and the launch fails with a clear error.

#include "core/host/ErrorBox.h"
#include "core/host/qmErrorHandler.h"
#include "core/host/tvxHost.h"
#include "core/model/DescribeCodecInfo.h"
#include "core/model/wxCodecInfo.h"
#include "core/runner/ListenFFmpegThread.h"
#include "core/runner/TestFFmpeg.h"
#include "core/session/CompressionSession.h"
#include "tests/shared/FileContents.h"
#include "tests/shared/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>

namespace {

namespace fs = std::filesystem;

TEST(NoEncoder, LaunchFailsWithoutAskingWhenNoToolkitCanAsk) {
    // The probe tries each location once per process: make every one of them empty.
    setenv("PATH", "/nonexistent-tvx-path", 1);
    TestFFmpeg* probe = GetTestFFmpeg(wxT("/nonexistent-tvx-module/"), qmErrorHandler("", "t"));
    {
        std::lock_guard lock(probe->probeMutex);
        probe->defaultMediaCoreFolder = wxT("/nonexistent-tvx-mediacore/");
    }

    const tvx::test::ScratchFolder scratch{"tvx-noencoder"};
    const fs::path& folder = scratch.Path();

    std::vector<std::string> boxes;
    auto previous = tvx::SetErrorBoxPresenter(
        [&](const std::string& text, const std::string&) { boxes.push_back(text); });

    tvxHost host(2, true, false);
    host.writeLog = false;
    wxCodecInfo info;
    info.codecKind = 7;
    info.container = 2;
    info.width = 64;
    info.height = 48;
    info.frameRate = 24;
    info.frameRateRational.numerator = 24;
    info.frameCount = 4;
    info.hasVideo = true;
    info.hasAudio = true;
    info.audioExported = true;
    info.audioChannels = 2;
    info.audioSampleRate = 48000;
    info.audioSampleFormat = 2;
    info.audioBytesPerSample = 2;
    DescribeCodecInfo(&info);

    CompressionSession session;
    session.AttachHost(&host);
    session.codecSettings = &info;
    session.SetOutputPath(&info, wxString::FromUTF8((folder / "clip.mov").string()));
    session.outputReady = true;

    EXPECT_TRUE(session.LaunchCodec());
    EXPECT_TRUE(session.HasError());
    EXPECT_EQ(session.ErrorHandler().LastError(), "Warning : ffmpeg wasn't found !");
    // The one box shows the full question's text, so the user learns where it looked.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Tessavox didn't find some of ffmpeg binaries"), std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[0].find("file doesn't exists !"), std::string::npos) << boxes[0];
    EXPECT_FALSE(session.Runner(1)->IsLaunched());
    bool warned = false;
    for (const wxString& line : session.logLines)
        warned = warned || line == wxT("Warning : ffmpeg wasn't found !");
    EXPECT_TRUE(warned);
    // The log says where the encoder was looked for and what was there.
    std::vector<wxString> probeLines;
    for (const wxString& line : session.logLines)
        if (line.StartsWith(wxT("Encoder probe : ")))
            probeLines.push_back(line);
    const std::vector<wxString> expected = {
        wxT("Encoder probe : Local (/nonexistent-tvx-module/): file doesn't exists !"),
        wxT("Encoder probe : OS (): file doesn't exists !"),
        wxT("Encoder probe : Default MediaCore (/nonexistent-tvx-mediacore/): file doesn't "
            "exists !")};
    EXPECT_EQ(probeLines, expected);

    // The end still runs: nothing was rendered, the log tells why.
    session.EndCompression();
    EXPECT_FALSE(fs::exists(folder / "clip.mov"));
    const std::string text = tvx::test::ReadFile(folder / "clip.mov.log");
    EXPECT_NE(text.find("Warning : ffmpeg wasn't found !"), std::string::npos) << text;

    tvx::SetErrorBoxPresenter(previous);
}

} // namespace
