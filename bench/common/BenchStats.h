#pragma once

// Small helpers shared by the timed bench programs: medians, wall-clock timing and the summary
// rows that bench/run gathers into its table.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace tvx::bench {

inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

class Stopwatch {
public:
    Stopwatch() : start(std::chrono::steady_clock::now()) {}
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    std::chrono::steady_clock::time_point start;
};

// One row of bench/run's table: measure, case, ours, reference, ratio, goal, met ("yes", "NO"
// or "-" where no goal applies).
inline void PrintRow(const std::string& measure, const std::string& label, const std::string& ours,
                     const std::string& reference, const std::string& ratio,
                     const std::string& goal, const std::string& met) {
    std::printf("ROW\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", measure.c_str(), label.c_str(), ours.c_str(),
                reference.c_str(), ratio.c_str(), goal.c_str(), met.c_str());
    std::fflush(stdout);
}

template <typename... Args> std::string Format(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace tvx::bench
