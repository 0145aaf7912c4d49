#pragma once
// The encoder reports an encode log holds, read back: each child's command line asks for a report
// file ("-ffreport file=..."), and the report copied after it says which file it was
// ("Report written to ..."). A log holds its own render's reports when the two agree.

#include "tests/shared/FileContents.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace tvx::test {

struct LoggedReport {
    std::string asked; // the report file the child's command line names
    std::string held;  // the file the report copied after it came from; empty when none was
};

// Every command line of the log that names a report file, in order. The test's paths hold no
// character the report option escapes.
inline std::vector<LoggedReport> LoggedReports(const std::string& log) {
    const std::string option = "-ffreport file=\"";
    const std::string level = ":level=48\"";
    const std::string written = "Report written to \"";
    std::vector<LoggedReport> reports;
    for (size_t at = log.find(option); at != std::string::npos;) {
        const size_t start = at + option.size();
        const size_t end = log.find(level, start);
        if (end == std::string::npos)
            break;
        LoggedReport report;
        report.asked = log.substr(start, end - start);
        const size_t next = log.find(option, end);
        const size_t copied = log.find(written, end);
        if (copied != std::string::npos && copied < next) {
            const size_t from = copied + written.size();
            report.held = log.substr(from, log.find('"', from) - from);
        }
        reports.push_back(report);
        at = next;
    }
    return reports;
}

// Renders that ran at once: fails the test unless each of the logs `logNames` in `folder` holds
// `reportsEach` reports, each the one its command line asked for, under names no other command
// line of these logs used.
inline void ExpectLogsKeepTheirReportsApart(const std::filesystem::path& folder,
                                            const std::vector<std::string>& logNames,
                                            size_t reportsEach) {
    std::set<std::string> asked;
    for (const std::string& name : logNames) {
        const std::string log = ReadFile(folder / name);
        const auto reports = LoggedReports(log);
        EXPECT_EQ(reports.size(), reportsEach) << log;
        for (const auto& report : reports) {
            EXPECT_TRUE(asked.insert(report.asked).second)
                << report.asked << " is named by both renders";
            EXPECT_EQ(report.held, report.asked) << name << " holds another report:\n" << log;
        }
    }
}

} // namespace tvx::test
