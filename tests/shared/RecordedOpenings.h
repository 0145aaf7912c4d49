#pragma once

// What the product hands to the desktop (web addresses, folders), recorded instead of opened
// for as long as this object lives; the opener before it is back when it goes.

#include "platform/DesktopOpen.h"

#include <string>
#include <utility>
#include <vector>

namespace tvx::test {

class RecordedOpenings {
public:
    RecordedOpenings()
        : previous(tvx::SetDesktopOpener([this](const std::string& target) {
              opened.push_back(target);
              return true;
          })) {}
    ~RecordedOpenings() { tvx::SetDesktopOpener(std::move(previous)); }

    RecordedOpenings(const RecordedOpenings&) = delete;
    RecordedOpenings& operator=(const RecordedOpenings&) = delete;

    // In the order they were asked for.
    std::vector<std::string> opened;

private:
    tvx::DesktopOpener previous;
};

} // namespace tvx::test
