#pragma once
// Host calls made to fail on purpose: the Nth call of a function answers a chosen code, and
// suites the basic suite refuses.

#include "hostapi/aftereffects/AeTypes.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tvx::aehost {

class FailurePlan {
public:
    // "FUNCTION[@N][=CODE]": the Nth call (default the first) answers CODE (default
    // kErrHostFailure). FUNCTION is a published name ("AEGP_NewMemHandle", "PF_IsRenderEngine",
    // "strcpy"); false for text of another form.
    bool AddFailure(const std::string& text);
    void AddFailure(const std::string& function, int nth, ae::Err code);
    // "NAME:VERSION" ("AEGP Memory Suite:1"); false for text of another form.
    bool AddRefusedSuite(const std::string& text);

    // Counts a call of `function`; the code it must answer instead of doing its work, if any.
    std::optional<ae::Err> OnCall(const std::string& function);
    bool Refuses(const std::string& suite, ae::int32 version) const;

private:
    std::map<std::string, std::vector<std::pair<int, ae::Err>>> failures_;
    std::map<std::string, int> calls_;
    std::set<std::pair<std::string, ae::int32>> refused_;
};

} // namespace tvx::aehost
