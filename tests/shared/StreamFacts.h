#pragma once

// ffprobe's view of a file's streams, read from its `-of compact=p=0` output: one line per
// stream, fields "key=value" separated by '|'.

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tvx::test {

// One stream as ffprobe describes it, keys as ffprobe names them ("codec_name", "tag:encoder").
using StreamFacts = std::map<std::string, std::string>;

// One map per stream line of `report`; lines with no "key=value" field are passed over.
inline std::vector<StreamFacts> ParseCompactStreams(const std::string& report) {
    std::vector<StreamFacts> streams;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        StreamFacts facts;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '|')) {
            const auto equals = field.find('=');
            if (equals != std::string::npos)
                facts[field.substr(0, equals)] = field.substr(equals + 1);
        }
        if (!facts.empty())
            streams.push_back(facts);
    }
    return streams;
}

} // namespace tvx::test
