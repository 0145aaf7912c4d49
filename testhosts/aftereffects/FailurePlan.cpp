/*
 * Holds a plan of which host calls fail and which suite versions are refused, and counts every
 * call by function name. AddFailure takes text of the form name, optionally followed by @nth and
 * =code, and files it under the name. OnCall bumps the count for a name and answers the code
 * planned for that exact ordinal, if any. Refuses answers from the name and version pairs taken in
 * by AddRefusedSuite.
 */
#include "testhosts/aftereffects/FailurePlan.h"

#include "testhosts/common/OptionValues.h"

namespace tvx::aehost {

// The first '=' is split off before '@' is looked for, so a code such as "AEGP_LockMemHandle@3=-5"
// fails the third lock with -5. Without '@' the first call fails; without '=' it fails with
// kErrHostFailure. A code of zero, an nth below 1 or an empty name is refused.
bool FailurePlan::AddFailure(const std::string& text) {
    std::string function = text;
    ae::Err code = ae::kErrHostFailure;
    int nth = 1;
    const auto equals = function.find('=');
    if (equals != std::string::npos) {
        std::int64_t value = 0;
        if (!testhost::ParseInt(function.substr(equals + 1), value) || value < INT32_MIN ||
            value > INT32_MAX || value == 0) {
            return false;
        }
        code = ae::Err(value);
        function.resize(equals);
    }
    const auto at = function.find('@');
    if (at != std::string::npos) {
        std::int64_t value = 0;
        if (!testhost::ParseInt(function.substr(at + 1), value) || value < 1 || value > INT32_MAX) {
            return false;
        }
        nth = int(value);
        function.resize(at);
    }
    if (function.empty()) {
        return false;
    }
    AddFailure(function, nth, code);
    return true;
}

void FailurePlan::AddFailure(const std::string& function, int nth, ae::Err code) {
    // Entries are appended, so a second failure for the same ordinal is kept but never reached:
    // OnCall stops at the first match.
    failures_[function].emplace_back(nth, code);
}

bool FailurePlan::AddRefusedSuite(const std::string& text) {
    // rfind takes the last colon, so a suite name may itself contain colons. The name before it
    // must not be empty.
    const auto colon = text.rfind(':');
    std::int64_t version = 0;
    if (colon == std::string::npos || colon == 0 ||
        !testhost::ParseInt(text.substr(colon + 1), version) || version < 0 ||
        version > INT32_MAX) {
        return false;
    }
    refused_.insert({text.substr(0, colon), ae::int32(version)});
    return true;
}

std::optional<ae::Err> FailurePlan::OnCall(const std::string& function) {
    // The counter goes up before the lookup, so every call is counted whether or not it fails.
    const int n = ++calls_[function];
    auto it = failures_.find(function);
    if (it != failures_.end()) {
        for (const auto& [nth, code] : it->second) {
            if (nth == n) {
                return code;
            }
        }
    }
    return std::nullopt;
}

bool FailurePlan::Refuses(const std::string& suite, ae::int32 version) const {
    return refused_.count({suite, version}) != 0;
}

} // namespace tvx::aehost
