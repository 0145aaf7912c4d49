// The encode log byte for byte: users send it with their bug reports, and support reads it by
// its fixed layout (header, the render's lines, what the encoder said, each child's command line
// followed by its own report, copied as the child wrote it).

#include "RenderDriver.h"
#include "core/runner/ListenFFmpegThread.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace tvx::test;
using namespace tvx::test::session;

constexpr const char* kSeparator = "\n---------------------------------";

std::string Header() {
    return std::string(kSeparator) + "\n-- Encoding Loop In Premiere Pro (27.010300) " +
           kSeparator + "\n" + "\nTessavox 1.12.2\n" + "\nfirst line" + "\nsecond line";
}

// A video-only render launched but not started: the video runner exists, enabled, with the
// stream count of one; the test gives it a command line and a report of its own.
struct LaunchedVideoOnly {
    explicit LaunchedVideoOnly(const ScratchFolder& folder) {
        RenderSpec spec;
        spec.audio = false;
        render = std::make_unique<RenderDriver>(spec, folder / "clip.mov");
        render->host->hostVersionText = wxT("27.010300");
        EXPECT_FALSE(render->session->LaunchCodec()) << render->LastError();
        render->session->logLines = {wxT("first line"), wxT("second line")};
        video = render->session->Runner(0);
    }
    std::unique_ptr<RenderDriver> render;
    ListenFFmpegThread* video = nullptr;
};

TEST(EncodeLogLayout, HeaderLinesAndEachEnabledChildWithItsReport) {
    ScratchFolder folder{"tvx-session"};
    LaunchedVideoOnly launched(folder);
    CompressionSession& session = *launched.render->session;
    ASSERT_EQ(session.processCount, 1);
    launched.video->commandLine = wxT("ffvantor -i - out.mov");
    // The report is the child's own bytes, not necessarily valid UTF-8.
    const std::string report = "report line\n\xff\xfe raw\n";
    {
        std::ofstream out(launched.video->reportPath.utf8_string(), std::ios::binary);
        out << report;
    }
    session.WriteEncodeLog();

    // Only the runners below the stream count (one here) get a section: not the audio runner
    // of a render without audio, nor the mux that never ran.
    const std::string expected = Header() + "\n\n---------------------------------" +
                                 "\n-- Video Encoding " + kSeparator + "\n" +
                                 "ffvantor -i - out.mov" + "\n\n" + report;
    EXPECT_EQ(ReadFile(folder / "clip.mov.log"), expected);
    EXPECT_TRUE(session.logWritten);
}

TEST(EncodeLogLayout, WhatTheEncoderSaidComesBeforeTheCommandLines) {
    ScratchFolder folder{"tvx-session"};
    LaunchedVideoOnly launched(folder);
    CompressionSession& session = *launched.render->session;
    ListenFFmpegThread& video = *launched.video;
    // A child of the test's own that says something on its standard error and ends.
    video.commandLine = wxT("/bin/sh -c \"printf 'Unknown encoder xyz\\n' >&2\"");
    ASSERT_FALSE(video.StartListening());
    ASSERT_TRUE(video.StopListening());
    std::string said;
    for (const wxString& line : video.GetOutputLines())
        said += line.utf8_string();
    ASSERT_EQ(said, "Unknown encoder xyz\n");

    session.WriteEncodeLog();
    const std::string expected = Header() + kSeparator + "\n-- Errors in ffvantor " + kSeparator +
                                 "\n\n" + "Video Encoding\n" + said + "\n\n" +
                                 "\n\n---------------------------------" + "\n-- Video Encoding " +
                                 kSeparator + "\n" + video.commandLine.utf8_string() + "\n\n";
    EXPECT_EQ(ReadFile(folder / "clip.mov.log"), expected);
}

} // namespace
