// A file an encoder said it finished, read for its end: a movie's boxes follow one another to the
// end of the file and one is the movie box; an animated GIF ends with its trailer.

#include "core/session/FinishedOutput.h"

#include "SessionFixture.h"
#include "tests/shared/BoxBytes.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace tvx::test;
using namespace tvx::test::session;

// A box with a 64-bit size, as muxers write a large media data box.
std::string WideBox(const std::string& type, const std::string& payload) {
    return Be32(1) + type + Be64(16 + payload.size()) + payload;
}

// A last box whose size says "to the end of the file".
std::string OpenEndedBox(const std::string& type, const std::string& payload) {
    return Be32(0) + type + payload;
}

const std::string kFtyp = Box("ftyp", "qt  \0\0\2\0qt  ");
const std::string kMdat = Box("mdat", std::string(300, 'x'));
const std::string kMoov = Box("moov", Box("mvhd", std::string(100, '\0')));
const std::string kGifHead = std::string("GIF89a") + std::string(7, '\0');

struct FileCase {
    const char* name;
    const char* extension;
    std::string bytes;
    const char* reason; // "" when complete
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class FinishedOutput : public testing::TestWithParam<FileCase> {};

TEST_P(FinishedOutput, TellsWhyAFileIsUnfinished) {
    const FileCase& c = GetParam();
    ScratchFolder folder{"tvx-session"};
    const std::string path = (folder / "out").string();
    std::ofstream(path, std::ios::binary) << c.bytes;
    EXPECT_EQ(tvx::UnfinishedOutputReason(path, c.extension), c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FinishedOutput,
    testing::Values(
        FileCase{"MovieBoxLast", "mov", kFtyp + kMdat + kMoov, ""},
        FileCase{"MovieBoxInFront", "mp4", kFtyp + kMoov + kMdat, ""},
        FileCase{"WideMediaData", "mov", kFtyp + WideBox("mdat", "abc") + kMoov, ""},
        FileCase{"MediaDataToTheEnd", "mp4", kFtyp + kMoov + OpenEndedBox("mdat", "abcdef"), ""},
        FileCase{"UpperCaseExtension", "MOV", kFtyp + kMdat + kMoov, ""},
        // The end of the render never reached the disk.
        FileCase{"NoMovieBox", "mov", kFtyp + kMdat, "it has no movie box"},
        FileCase{"MediaDataNeverClosed", "mov", kFtyp + OpenEndedBox("mdat", "abc"),
                 "it has no movie box"},
        FileCase{"MovieBoxCutShort", "mov", kFtyp + kMdat + kMoov.substr(0, kMoov.size() - 9),
                 "it ends inside a box"},
        FileCase{"MediaDataCutShort", "mp4", kFtyp + kMoov + kMdat.substr(0, 100),
                 "it ends inside a box"},
        FileCase{"BytesPastTheLastBox", "mov", kFtyp + kMdat + kMoov + "abc",
                 "it ends inside a box"},
        FileCase{"BoxSmallerThanItsHeader", "mov", kFtyp + Be32(4) + "moov",
                 "it ends inside a box"},
        FileCase{"Empty", "mov", "", "it is empty"},
        FileCase{"GifWithItsTrailer", "gif", kGifHead + ";", ""},
        FileCase{"GifWithoutItsTrailer", "gif", kGifHead + "\x21", "it has no trailer"},
        FileCase{"NotAGif", "gif", std::string(20, 'x') + ";", "it is not an animated GIF"},
        // Other files are not read.
        FileCase{"OtherKind", "wav", "RIFF", ""}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(FinishedOutputFile, MissingFileCannotBeRead) {
    ScratchFolder folder{"tvx-session"};
    EXPECT_EQ(tvx::UnfinishedOutputReason((folder / "none.mov").string(), "mov"),
              "it could not be read");
}

} // namespace
