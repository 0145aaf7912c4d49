#pragma once

#include <string>

// A library named on the About page, with a link to it.
struct CreditEntry {
    std::string name;
    std::string linkLabel;
    std::string linkAddress;
};
