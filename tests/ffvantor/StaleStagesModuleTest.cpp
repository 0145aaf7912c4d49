// ffvantor beside an encoding stages module from another build: it must refuse the module, say
// why and fail, never call through a table whose layout it does not know.

#include "ffvantor/pipeline/EncodingStages.h"
#include "tests/shared/RunProgram.h"
#include "tests/shared/ScratchFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;

struct StaleCase {
    const char* name;
    const char* module; // built from tests/children/StaleStages.cpp
    std::string says;   // after "the encoding stages <path>"
};

void PrintTo(const StaleCase& c, std::ostream* os) {
    *os << c.name;
}

class StaleStagesModule : public testing::TestWithParam<StaleCase> {};

TEST_P(StaleStagesModule, IsRefusedWithAClearMessage) {
    const StaleCase& c = GetParam();
    tvx::test::ScratchFolder folder("tvx-stale-stages");
    const fs::path program = folder / "ffvantor";
    const fs::path module = folder / "ffvantor-stages.so";
    fs::copy_file(std::string(TVX_BIN_DIR) + "/ffvantor", program);
    fs::copy_file(c.module, module);
    const fs::path out = folder / "out.mov";

    // A Hap Q Alpha line: ffvantor always encodes it itself, through the stages.
    const auto result = tvx::test::RunProgram(
        {program.string(), "-loglevel",  "error", "-y",          "-nostdin", "-f",
         "rawvideo",       "-framerate", "25",    "-video_size", "8x8",      "-pixel_format",
         "bgra",           "-i",         "-",     "-c:v",        "hap_tvx",  "-format",
         "hap_q_alpha",    out.string()});

    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(
        result.errors.find("ffvantor: error: the encoding stages " + module.string() + c.says),
        std::string::npos)
        << result.errors;
    EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    OtherBuild, StaleStagesModule,
    testing::Values(StaleCase{"OtherVersion", TVX_STALE_STAGES,
                              " are version " +
                                  std::to_string(tvx::ffvantor::kEncodingStagesVersion + 1) +
                                  " but this ffvantor needs version " +
                                  std::to_string(tvx::ffvantor::kEncodingStagesVersion) +
                                  "; they come from another build (install the two together)"},
                    StaleCase{"NoVersion", TVX_UNVERSIONED_STAGES,
                              " carry no version; they come from another build of ffvantor "
                              "(install the two together)"}),
    [](const testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

} // namespace
