/*
 * Checks that BuildReportFileOption escapes a report path for the encoder, appends :level=48 and
 * double-quotes the result, so that SplitCommandLine gives the flag and one argument. A double
 * quote in the path is backslashed only for that split and comes back bare.
 */
#include "core/session/ReportFileOption.h"

#include "platform/SplitCommandLine.h"

#include <gtest/gtest.h>

namespace {

struct ReportRow {
    const char* name;
    const char* reportPath;
    const char* option;
    const char* argument; // what the encoder receives after splitting
};

void PrintTo(const ReportRow& c, std::ostream* os) {
    *os << c.name;
}

class ReportFileOption : public testing::TestWithParam<ReportRow> {};

// First row: D:\out\clip_1.log becomes D\:\\out\\clip_1.log, with backslashes doubled and the
// colon escaped, while the colon before level stays bare.
TEST_P(ReportFileOption, EscapesForTheEncoderAndQuotesForTheCommandLine) {
    const ReportRow& row = GetParam();
    const wxString option = tvx::BuildReportFileOption(wxString::FromUTF8(row.reportPath));
    EXPECT_EQ(option.utf8_string(), row.option);
    const auto argv = tvx::SplitCommandLine(option.utf8_string());
    // The space in the second row's path must stay inside the quotes for the split to give two
    // parts.
    ASSERT_EQ(argv.size(), 2u);
    EXPECT_EQ(argv[0], "-ffreport");
    EXPECT_EQ(argv[1], row.argument);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReportFileOption,
    testing::Values(ReportRow{"WindowsStyle", "D:\\out\\clip_1.log",
                              " -ffreport file=\"D\\:\\\\out\\\\clip_1.log:level=48\"",
                              "file=D\\:\\\\out\\\\clip_1.log:level=48"},
                    ReportRow{"PercentAndQuoteEscapedLevelColonKept", "/tmp/50% 'x'/c:d_0.log",
                              " -ffreport file=\"/tmp/50%% \\'x\\'/c\\:d_0.log:level=48\"",
                              "file=/tmp/50%% \\'x\\'/c\\:d_0.log:level=48"},
                    ReportRow{"DoubleQuoteRoundTrips", "/tmp/a\"b_2.log",
                              " -ffreport file=\"/tmp/a\\\"b_2.log:level=48\"",
                              "file=/tmp/a\"b_2.log:level=48"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty path gives no flag at all.
TEST(ReportFileOption, EmptyPathGivesNoOption) {
    EXPECT_TRUE(tvx::BuildReportFileOption(wxString()).empty());
}

} // namespace
