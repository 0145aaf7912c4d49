/*
 * Formats each option's usage row with its help aligned at a column, reads an option's value from
 * the next argument, and turns a bad or help command line into an exit code.
 */
#include "testhosts/common/HostOptionTable.h"

#include "testhosts/common/Utf16Names.h"

#include <cstdio>

namespace tvx::testhost {

std::string OptionUsage(const OptionText& text, std::size_t column) {
    // A heading prints only its help text.
    if (text.name == nullptr) {
        return text.help + "\n";
    }
    std::string line = std::string("  ") + text.name;
    if (text.value != nullptr) {
        line += std::string(" ") + text.value;
    }
    // A long option and value keep a gap before their help rather than pushing it to a new line.
    line += line.size() < column ? std::string(column - line.size(), ' ') : std::string("   ");
    const std::string indent(column, ' ');
    for (std::size_t start = 0;;) {
        const std::size_t end = text.help.find('\n', start);
        line += text.help.substr(start, end == std::string::npos ? end : end - start) + "\n";
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
        // Each further help line starts at the column.
        line += indent;
    }
    return line;
}

bool TakeOptionValue(int argc, char** argv, int& i, std::string& value, std::string& error) {
    const std::string option = argv[i];
    if (i + 1 >= argc) {
        error = option + " needs a value";
        return false;
    }
    // i is left on the value so the caller's loop moves past it.
    value = argv[++i];
    return true;
}

std::string BadValue(const std::string& option, const std::string& value) {
    return "bad value for " + option + ": " + value;
}

std::string ValueProblem(const OptionText& option, const std::string& value, bool applied) {
    if (!applied) {
        return BadValue(option.name, value);
    }
    // An applied value is still refused when it names a file and fails the UTF-16 name check.
    return option.namesAFile ? Utf16NameProblem(option.name, value) : std::string();
}

std::optional<int> AnswerCommandLine(const char* program, bool parsed, bool help,
                                     const std::string& error, const std::string& usage) {
    if (!parsed) {
        std::fprintf(stderr, "%s: %s\n%s", program, error.c_str(), usage.c_str());
        return 2;
    }
    if (help) {
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    return std::nullopt;
}

} // namespace tvx::testhost
