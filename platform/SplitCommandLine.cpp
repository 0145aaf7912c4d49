/*
 * Walks the text once, collecting words between runs of blanks, while a flag tracks whether a
 * quoted part is open.
 */
#include "platform/SplitCommandLine.h"

namespace tvx {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        while (i < n && IsBlank(line[i]))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        bool inQuotes = false;
        while (i < n) {
            const char c = line[i];
            if (!inQuotes && IsBlank(c))
                break;
            if (c == '\\') {
                // The whole run of backslashes is counted first because its meaning depends on
                // whether a quote follows: three backslashes then a quote give one backslash and a
                // literal quote.
                size_t count = 0;
                while (i < n && line[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < n && line[i] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                    // With an even count the quote is left for the next round to open or close.
                } else {
                    arg.append(count, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Inside quotes, a doubled quote gives one literal quote and the quoted part stays
                // open.
                if (inQuotes && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                inQuotes = !inQuotes;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        // A word is pushed even when empty, so two quotes alone yield one empty argument.
        args.push_back(std::move(arg));
    }
    return args;
}

} // namespace tvx
