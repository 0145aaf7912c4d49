#pragma once
// An export whose video ffvantor encodes itself, held against the same export with every line
// handed to stock ffmpeg as it is (TVX_STOCK_FFMPEG=1): the same streams and tags as ffprobe shows
// them, and the same packets of every stream (the same frames, the same audio samples). A
// recording ffmpeg (TVX_FFMPEG) says which encoder lines ran.

#include "tests/shared/RenderedFiles.h"

#include <map>
#include <sstream>

namespace tvx::test {

// An ffmpeg that appends its arguments to `log`, a line a run, and runs the real one.
inline std::string WriteRecordingEncoder(const std::string& path, const std::string& log) {
    WriteExecutable(path, "#!/bin/sh\n"
                          "printf '%s\\n' \"$*\" >>'" +
                              log + "'\nexec " TVX_FFMPEG_PATH " \"$@\"\n");
    return path;
}

// Every field ffprobe shows of the file's format and streams, but its name.
inline std::map<std::string, std::string> ProbeEverything(const std::string& file,
                                                          const ScratchFolder& scratch) {
    const std::string out = scratch / "probe.txt";
    const ProgramResult run = RunProgram({TVX_FFPROBE_PATH, "-v", "error", "-o", out,
                                          "-show_format", "-show_streams", "-of", "flat", file});
    std::map<std::string, std::string> fields;
    std::istringstream lines(ReadFile(out));
    fs::remove(out);
    if (run.exitCode != 0)
        return fields;
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos && line.compare(0, equals, "format.filename") != 0)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return fields;
}

// A checksum of every packet of every stream, in order, with its timestamps and size; empty
// when ffmpeg cannot read the file.
inline std::string PacketSums(const std::string& file, const ScratchFolder& scratch) {
    const std::string sums = scratch / "packets.md5";
    const ProgramResult run = RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-y", "-i", file, "-map",
                                          "0", "-c", "copy", "-f", "framemd5", sums});
    const std::string text = ReadFile(sums);
    fs::remove(sums);
    return run.exitCode == 0 ? text : std::string();
}

// Every packet's stream, time stamps, duration and flags as ffprobe reads them from the file's
// own tables, a line a packet; empty when ffprobe cannot read the file. `streams` selects some
// ("v"), all when empty.
inline std::string PacketTimes(const std::string& file, const ScratchFolder& scratch,
                               const std::string& streams = "") {
    const std::string out = scratch / "packets.csv";
    std::vector<std::string> args = {TVX_FFPROBE_PATH, "-v", "error", "-o", out};
    if (!streams.empty())
        args.insert(args.end(), {"-select_streams", streams});
    args.insert(args.end(), {"-show_entries", "packet=stream_index,pts,dts,duration,size,flags",
                             "-of", "csv", file});
    const ProgramResult run = RunProgram(args);
    const std::string text = ReadFile(out);
    fs::remove(out);
    return run.exitCode == 0 ? text : std::string();
}

// Lines of the recording encoder's log that read raw frames.
inline int RawVideoLines(const std::string& log) {
    std::istringstream lines(ReadFile(log));
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find("rawvideo") != std::string::npos;
    return count;
}

// `ours` is the movie stock ffmpeg made as `stock`: every field ffprobe shows, every packet's
// bytes and every packet's times are the same.
inline void ExpectSameMovie(const std::string& ours, const std::string& stock,
                            const ScratchFolder& scratch) {
    const auto stockFields = ProbeEverything(stock, scratch);
    ASSERT_FALSE(stockFields.empty()) << stock << ": ffprobe shows nothing";
    EXPECT_EQ(ProbeEverything(ours, scratch), stockFields) << ours << ": probed fields";
    const std::string packets = PacketSums(stock, scratch);
    ASSERT_NE(packets.find("#stream#"), std::string::npos) << stock << ": no packets";
    EXPECT_EQ(PacketSums(ours, scratch), packets) << ours << ": packet sums";
    const std::string times = PacketTimes(stock, scratch);
    ASSERT_FALSE(times.empty()) << stock << ": no packet times";
    EXPECT_EQ(PacketTimes(ours, scratch), times) << ours << ": packet times";
}

} // namespace tvx::test
