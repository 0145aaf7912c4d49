#pragma once
// What both hosts' option tables share: how an option is spelt and described, the usage printed
// from the table, and how an option's value is read from the command line. Each host's rows add
// what the option does.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tvx::testhost {

// One row of the usage: an option, or a heading (no name) over the options after it.
struct OptionText {
    const char* name;  // "--out"; null: a heading
    const char* value; // "PATH"; null: the option takes no value
    std::string help;  // one line, or several separated by '\n'
    // The value names a file the host hands to the plug-in in UTF-16, so it must be UTF-8 text.
    bool namesAFile = false;
};

// For an OptionText's namesAFile.
constexpr bool kNamesAFile = true;

// The usage line(s) of one row: the option and its value, then its help from `column` on.
std::string OptionUsage(const OptionText& text, std::size_t column);

// The usage of every row of a table whose rows carry an OptionText `text`.
template <class Row> std::string TableUsage(const std::vector<Row>& rows, std::size_t column) {
    std::string out;
    for (const Row& row : rows) {
        out += OptionUsage(row.text, column);
    }
    return out;
}

// The value after the option at argv[i], moving i onto it; false with the reason when the
// command line ends there.
bool TakeOptionValue(int argc, char** argv, int& i, std::string& value, std::string& error);

// The reason given for an option whose value it does not take.
std::string BadValue(const std::string& option, const std::string& value);

// Why the option's value is refused, whether the option `applied` it or not; empty when it is
// taken.
std::string ValueProblem(const OptionText& option, const std::string& value, bool applied);

// How a host program answers its command line before any job: a bad one is said on standard
// error with the usage after it (exit code 2), --help prints the usage (0). The exit code to end
// with, or none when the job goes on.
std::optional<int> AnswerCommandLine(const char* program, bool parsed, bool help,
                                     const std::string& error, const std::string& usage);

} // namespace tvx::testhost
