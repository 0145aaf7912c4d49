/*
 * Checks that OpenWebAddress hands only http, https and mailto addresses, with the scheme in any
 * case, to the desktop opener, and that IsBrowserAddress gives the same verdict. Each case swaps
 * in a recording opener and a recording toolkit log, then calls OpenWebAddress once and puts the
 * real opener back before any check. An accepted address reaches the opener unchanged and logs
 * nothing. A refused one never reaches the opener and leaves exactly one log line that contains
 * it.
 */
#include "core/util/OpenWebAddress.h"

#include "platform/DesktopOpen.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/log.h>

namespace {

// Keeps what the toolkit log is given while it is installed.
class LogRecorder : public wxLog {
public:
    // Becomes the active log target when built and puts back the target it replaced when
    // destroyed, so it must outlive the call under test.
    LogRecorder() : previous_(wxLog::SetActiveTarget(this)) {}
    ~LogRecorder() override { wxLog::SetActiveTarget(previous_); }
    std::vector<std::string> lines;

protected:
    // Every message lands here whatever its level; the level is not kept.
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override {
        lines.push_back(text.utf8_string());
    }

private:
    wxLog* previous_;
};

struct AddressCase {
    const char* name;
    const char* address;
    bool opened;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenWebAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(OpenWebAddressTest, OnlyWebAndMailAddressesReachTheOpener) {
    std::vector<std::string> opened;
    // The opener records each target and always reports success, so a false result can only mean
    // the address was refused before it.
    auto previous = tvx::SetDesktopOpener([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    LogRecorder log;
    const bool result = OpenWebAddress(GetParam().address);
    // Restored before the checks, so a failing expectation still leaves the previous opener in
    // place.
    tvx::SetDesktopOpener(std::move(previous));

    EXPECT_EQ(result, GetParam().opened);
    EXPECT_EQ(IsBrowserAddress(GetParam().address), GetParam().opened);
    if (GetParam().opened) {
        EXPECT_EQ(opened, std::vector<std::string>{GetParam().address});
        EXPECT_TRUE(log.lines.empty());
    } else {
        EXPECT_TRUE(opened.empty());
        ASSERT_EQ(log.lines.size(), 1u) << "a dropped address is logged";
        EXPECT_NE(log.lines[0].find(GetParam().address), std::string::npos) << log.lines[0];
    }
}

// Refusals need more than a known scheme: "http:evil" lacks the "//" after http, while mailto
// needs none; an option-like word, a bare path and the empty text are refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenWebAddressTest,
    testing::Values(AddressCase{"https", "https://www.orvalen.example/tessavox/", true},
                    AddressCase{"http", "http://127.0.0.1:8080/guide", true},
                    AddressCase{"scheme_in_capitals", "HTTPS://www.orvalen.example/", true},
                    AddressCase{"mailto", "mailto:support@orvalen.example", true},
                    AddressCase{"file", "file:///etc/passwd", false},
                    AddressCase{"custom_scheme", "ms-settings:privacy", false},
                    AddressCase{"javascript", "javascript:alert(1)", false},
                    AddressCase{"smb", "smb://host/share", false},
                    AddressCase{"http_without_slashes", "http:evil", false},
                    AddressCase{"option_lookalike", "--help", false},
                    AddressCase{"bare_path", "/usr/bin/xterm", false},
                    AddressCase{"empty", "", false}),
    [](const testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

} // namespace
