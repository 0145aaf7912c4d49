/*
 * Checks the error handler's rules without a toolkit. The box presenter is swapped for a recorder
 * and the wx log target for another recorder. Table rows replay reports, quiet and forward
 * switches, extra text, resets and copies, then compare the boxes shown, the last error and the
 * forwarded log lines. Separate tests cover concurrent reports, the time of a forwarded entry, the
 * fields a copy keeps, the default presenter writing to standard error, and the text of
 * system-call and step errors. Each recorder restores what it replaced when it goes out of scope.
 */
#include "core/host/ErrorBox.h"
#include "core/host/FormatApiError.h"
#include "core/host/qmErrorHandler.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <wx/log.h>
#include <wx/time.h>

namespace {

struct Box {
    std::string text;
    std::string title;
    std::thread::id thread;
    bool operator==(const Box&) const = default;
};

// Records boxes instead of showing them, for as long as it lives.
class BoxRecorder {
public:
    // SetErrorBoxPresenter returns the presenter it replaces. That presenter is kept so the
    // destructor can put it back for later tests.
    BoxRecorder() {
        previous =
            tvx::SetErrorBoxPresenter([this](const std::string& text, const std::string& title) {
                // The presenter can be called from reader threads, and from four threads at once
                // in the concurrent test, so every access to boxes takes the lock.
                std::lock_guard lock(mutex);
                boxes.push_back({text, title, std::this_thread::get_id()});
            });
    }
    ~BoxRecorder() { tvx::SetErrorBoxPresenter(std::move(previous)); }
    // Returns a copy taken under the lock, so the caller iterates it without holding the mutex.
    std::vector<Box> Boxes() {
        std::lock_guard lock(mutex);
        return boxes;
    }

private:
    std::mutex mutex;
    std::vector<Box> boxes;
    tvx::ErrorBoxPresenter previous;
};

struct LogEntry {
    std::string text;
    std::string file;
    int line;
    std::string function;
    wxLongLong_t timestampMS;
};

class LogRecorder : public wxLog {
public:
    // Makes this object the active wx log target for its lifetime; the destructor reinstates the
    // previous target.
    LogRecorder() { previous = wxLog::SetActiveTarget(this); }
    ~LogRecorder() override { wxLog::SetActiveTarget(previous); }
    std::vector<LogEntry> entries;

protected:
    // Keeps only wxLOG_Message entries, the level at which the rows expect forwarded reports,
    // along with the file, line, function and time stamp wx attached.
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override {
        if (level == wxLOG_Message)
            entries.push_back(
                {msg.utf8_string(), info.filename, info.line, info.func, info.timestampMS});
    }

private:
    wxLog* previous = nullptr;
};

enum class Op { Report, ReportInOwnBox, ReportOnThread, Quiet, Forward, Extra, Reset, Copy };

// One action in a sequence. text is the report or the extra text, and on is the value given to
// SetQuiet or SetForwardToLog, true unless a row says otherwise.
struct Step {
    Op op;
    std::string text = {};
    bool on = true;
};

// Expected outcome of a sequence: the box texts and titles in the order shown, HasError and
// LastError at the end, the forwarded log lines, and whether every box came from a thread other
// than the test's.
struct ErrorCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> boxTexts;
    std::vector<std::string> boxTitles;
    bool hasError;
    std::string lastError;
    std::vector<std::string> logged;
    bool boxFromOtherThread = false;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class ErrorSequences : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorSequences, ShowFirstBoxRecordLastError) {
    const ErrorCase& c = GetParam();
    BoxRecorder boxes;
    LogRecorder log;
    // Held through a unique_ptr so a Copy step can replace the handler with a copy of itself, and
    // later steps act on the copy.
    auto handler = std::make_unique<qmErrorHandler>("", "Host Error");
    std::vector<std::string> returned;
    for (const Step& step : c.steps) {
        switch (step.op) {
        case Op::Report:
            returned.push_back(handler->Error(step.text));
            // Error returns the box text: the extra text, a newline, then the report. With no
            // extra text, "first" becomes "\nfirst".
            EXPECT_EQ(returned.back(), handler->ExtraText() + "\n" + step.text);
            break;
        case Op::ReportInOwnBox:
            returned.push_back(handler->ErrorInItsOwnBox(step.text));
            EXPECT_EQ(returned.back(), handler->ExtraText() + "\n" + step.text);
            break;
        case Op::ReportOnThread: {
            // The thread is joined at once, so reports stay in order and the captured step
            // outlives the thread. The returned text is not compared for this step.
            std::thread reader([&] { returned.push_back(handler->Error(step.text)); });
            reader.join();
            break;
        }
        case Op::Quiet:
            handler->SetQuiet(step.on);
            break;
        case Op::Forward:
            handler->SetForwardToLog(step.on);
            break;
        case Op::Extra:
            handler->SetExtraText(step.text);
            break;
        case Op::Reset:
            handler->Reset();
            break;
        case Op::Copy:
            // The copy is built from the old handler before the assignment destroys the old one.
            // The rows show the copy keeps quiet, forward and extra text, starts with no error,
            // and titles its boxes kCopyTitle.
            handler = std::make_unique<qmErrorHandler>(*handler);
            break;
        }
    }
    std::vector<std::string> texts, titles;
    for (const Box& box : boxes.Boxes()) {
        texts.push_back(box.text);
        titles.push_back(box.title);
        // Checked for each box: in the ReportFromReaderThread row the recorder is called on the
        // reader thread itself, since no toolkit moves it to the main thread.
        EXPECT_EQ(box.thread != std::this_thread::get_id(), c.boxFromOtherThread);
    }
    EXPECT_EQ(texts, c.boxTexts);
    EXPECT_EQ(titles, c.boxTitles);
    EXPECT_EQ(handler->HasError(), c.hasError);
    EXPECT_EQ(handler->LastError(), c.lastError);
    std::vector<std::string> logged;
    for (const LogEntry& entry : log.entries) {
        logged.push_back(entry.text);
        // Every forwarded entry carries the same fixed file, line and function, whichever step
        // made the report.
        EXPECT_EQ(entry.file, "ovWXUtils");
        EXPECT_EQ(entry.line, 134);
        EXPECT_EQ(entry.function, "qmErrorHandler::Error");
    }
    EXPECT_EQ(logged, c.logged);
}

const std::string kTitle = "Host Error";
const std::string kCopyTitle = "Tessavox Error";

// Rules shown by the rows: only the first report shows a box until Reset. A report in its own box
// shows even after another box, and itself counts as that first box. Quiet suppresses every box
// but still records. Forward logs the text literally, prefixed by the extra text line when there
// is one. Reset clears HasError and Quiet but keeps LastError.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorSequences,
    testing::Values(ErrorCase{"NoReport", {}, {}, {}, false, "", {}},
                    ErrorCase{"TwoErrorsOneBox",
                              {{Op::Report, "first"}, {Op::Report, "second"}},
                              {"\nfirst"},
                              {kTitle},
                              true,
                              "second",
                              {}},
                    ErrorCase{"QuietRecordsWithoutBox",
                              {{Op::Quiet}, {Op::Report, "disk full"}},
                              {},
                              {},
                              true,
                              "disk full",
                              {}},
                    ErrorCase{"ForwardLogsLiterally",
                              {{Op::Quiet}, {Op::Forward}, {Op::Report, "50% of /tmp/a%sb"}},
                              {},
                              {},
                              true,
                              "50% of /tmp/a%sb",
                              {"50% of /tmp/a%sb"}},
                    ErrorCase{"ForwardAndBox",
                              {{Op::Forward}, {Op::Report, "x"}, {Op::Report, "y"}},
                              {"\nx"},
                              {kTitle},
                              true,
                              "y",
                              {"x", "y"}},
                    ErrorCase{"ForwardKeepsTheExtraTextsLine",
                              {{Op::Quiet}, {Op::Forward}, {Op::Extra, "E"}, {Op::Report, "r"}},
                              {},
                              {},
                              true,
                              "r",
                              {"E\nr"}},
                    ErrorCase{"OwnBoxShowsAfterAnotherBox",
                              {{Op::Report, "load"}, {Op::ReportInOwnBox, "save"}},
                              {"\nload", "\nsave"},
                              {kTitle, kTitle},
                              true,
                              "save",
                              {}},
                    ErrorCase{"OwnBoxStaysQuiet",
                              {{Op::Quiet}, {Op::Report, "load"}, {Op::ReportInOwnBox, "save"}},
                              {},
                              {},
                              true,
                              "save",
                              {}},
                    ErrorCase{"OwnBoxReachesTheLog",
                              {{Op::Forward}, {Op::ReportInOwnBox, "save"}},
                              {"\nsave"},
                              {kTitle},
                              true,
                              "save",
                              {"save"}},
                    ErrorCase{"OwnBoxLeavesLaterErrorsToTheFirstBox",
                              {{Op::ReportInOwnBox, "save"}, {Op::Report, "later"}},
                              {"\nsave"},
                              {kTitle},
                              true,
                              "later",
                              {}},
                    ErrorCase{"ResetShowsAgainAndKeepsLastError",
                              {{Op::Report, "a"}, {Op::Reset}},
                              {"\na"},
                              {kTitle},
                              false,
                              "a",
                              {}},
                    ErrorCase{"AfterResetNextErrorShowsBox",
                              {{Op::Report, "a"}, {Op::Reset}, {Op::Report, "b"}},
                              {"\na", "\nb"},
                              {kTitle, kTitle},
                              true,
                              "b",
                              {}},
                    ErrorCase{"ResetClearsQuiet",
                              {{Op::Quiet}, {Op::Report, "a"}, {Op::Reset}, {Op::Report, "b"}},
                              {"\nb"},
                              {kTitle},
                              true,
                              "b",
                              {}},
                    ErrorCase{"ExtraTextAboveError",
                              {{Op::Extra, "Encode log: /tmp/x.txt"}, {Op::Report, "bad"}},
                              {"Encode log: /tmp/x.txt\nbad"},
                              {kTitle},
                              true,
                              "bad",
                              {}},
                    ErrorCase{
                        "CopyShowsItsOwnFirstBoxWithExtraText",
                        {{Op::Extra, "E"}, {Op::Report, "host"}, {Op::Copy}, {Op::Report, "copy"}},
                        {"E\nhost", "E\ncopy"},
                        {kTitle, kCopyTitle},
                        true,
                        "copy",
                        {}},
                    ErrorCase{"CopyStartsWithoutErrors",
                              {{Op::Report, "host"}, {Op::Copy}},
                              {"\nhost"},
                              {kTitle},
                              false,
                              "",
                              {}},
                    ErrorCase{"CopyOfQuietStaysQuiet",
                              {{Op::Quiet}, {Op::Copy}, {Op::Report, "runner"}},
                              {},
                              {},
                              true,
                              "runner",
                              {}},
                    ErrorCase{"CopyKeepsForward",
                              {{Op::Quiet}, {Op::Forward}, {Op::Copy}, {Op::Report, "r"}},
                              {},
                              {},
                              true,
                              "r",
                              {"r"}},
                    ErrorCase{"ReportFromReaderThread",
                              {{Op::ReportOnThread, "encoder said no"}, {Op::Report, "later"}},
                              {"\nencoder said no"},
                              {kTitle},
                              true,
                              "later",
                              {},
                              true}),
    [](const auto& info) { return std::string(info.param.name); });

// Four threads send 500 reports each, 2000 in all, with no locking of their own. Exactly one box
// may result, and the last error must be one of the reported texts.
TEST(ErrorHandler, ConcurrentReportsShowOneBoxAndCountAll) {
    BoxRecorder boxes;
    qmErrorHandler handler("", "Runner");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&handler, t] {
            for (int i = 0; i < 500; ++i)
                handler.Error("thread " + std::to_string(t));
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(handler.HasError());
    // rfind from position 0 only matches at the start, so this checks that LastError begins with
    // "thread ".
    EXPECT_EQ(handler.LastError().rfind("thread ", 0), 0u);
}

// A log that stamps its entries with the time (the desktop program's standard error) shows when
// the error happened, not the epoch.
TEST(ErrorHandler, ForwardedEntryCarriesTheTimeOfTheReport) {
    LogRecorder log;
    qmErrorHandler handler("", "Title");
    handler.SetQuiet(true);
    handler.SetForwardToLog(true);
    // The entry's stamp must fall between two UTC millisecond readings taken around the report.
    const wxLongLong_t before = wxGetUTCTimeMillis().GetValue();
    handler.Error("late");
    const wxLongLong_t after = wxGetUTCTimeMillis().GetValue();
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_GE(log.entries[0].timestampMS, before);
    EXPECT_LE(log.entries[0].timestampMS, after);
}

// HasLogPath is true only for a non-empty path, as the last check with an empty one shows.
TEST(ErrorHandler, ConstructionAndCopyFields) {
    qmErrorHandler handler("/tmp/Log.txt", "Title");
    EXPECT_TRUE(handler.HasLogPath());
    EXPECT_EQ(handler.BoxTitle(), "Title");
    EXPECT_FALSE(handler.HasError());
    EXPECT_EQ(handler.ErrorLogCount(), 0u);
    // CountErrorLog returns the count after adding one, 0 to 1 here. The copy below still reads 0,
    // so copies do not carry the count over.
    EXPECT_EQ(handler.CountErrorLog(), 1u);
    handler.SetForwardToLog(true);
    const qmErrorHandler copy(handler);
    EXPECT_EQ(copy.LogPath(), "/tmp/Log.txt");
    EXPECT_EQ(copy.ErrorLogCount(), 0u);
    EXPECT_TRUE(copy.ForwardsToLog());
    EXPECT_FALSE(qmErrorHandler("", "T").HasLogPath());
}

TEST(ErrorBox, DefaultWritesToStandardErrorWithoutToolkit) {
    // No toolkit runs in this test: a report, even from another thread, goes to standard error.
    testing::internal::CaptureStderr();
    // The output is the title, a colon and space, the text with its "%s" kept literally, and a
    // newline.
    std::thread reader(
        [] { tvx::DefaultErrorBoxPresenter("broken pipe 100%s", "Tessavox Error"); });
    reader.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tessavox Error: broken pipe 100%s\n");
}

struct ApiErrorCase {
    const char* name;
    int code;
    int line;
    std::string expected;
};

void PrintTo(const ApiErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class ApiErrors : public testing::TestWithParam<ApiErrorCase> {};

TEST_P(ApiErrors, FourLinesOrNothing) {
    // Whatever errno holds from an unrelated call never reaches the text: only the code given.
    errno = EACCES;
    EXPECT_EQ(FormatApiError("write", GetParam().line, GetParam().code), GetParam().expected);
}

TEST(StepErrors, CarryNoSystemError) {
    // errno is set first, so an expected text without an error code line shows that
    // FormatStepError ignores it.
    errno = ENOENT;
    EXPECT_EQ(FormatStepError("WriteCompression Wrong Thread ID", 3034),
              "ERROR WAPI    = WriteCompression Wrong Thread ID.\n   line = 3034");
}

// The code and message lines appear only for a known nonzero code. A code of 0 leaves just the
// call name and line, and the unknown code 98765 gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Table, ApiErrors,
    testing::Values(ApiErrorCase{"BrokenPipe", EPIPE, 412,
                                 "ERROR WAPI    = write.\n   error code = 32.\n   message    = "
                                 "Broken pipe.\n   line = 412"},
                    ApiErrorCase{"NoSuchFile", ENOENT, 7,
                                 "ERROR WAPI    = write.\n   error code = 2.\n   message    = No "
                                 "such file or directory.\n   line = 7"},
                    ApiErrorCase{"UnknownCode", 98765, 1, ""},
                    // No call failed: no "error code = 0 ... Success" either.
                    ApiErrorCase{"NoSystemError", 0, 150, "ERROR WAPI    = write.\n   line = 150"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
