#include "platform/SystemError.h"

#include <cstring>

namespace tvx {

std::string SystemErrorMessage(int code) {
    // strerror_r invents "Unknown error N" for codes it does not know; those have no message.
    if (strerrordesc_np(code) == nullptr)
        return {};
    char buffer[256] = {};
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text ? std::string(text) : std::string();
}

std::string SystemErrorText(int code) {
    std::string text = SystemErrorMessage(code);
    return text.empty() ? "Unknown error " + std::to_string(code) : text;
}

} // namespace tvx
