#include "core/host/FormatApiError.h"

#include "platform/SystemError.h"

std::string FormatApiError(std::string_view name, int line) {
    const int code = tvx::LastSystemErrorCode();
    return FormatApiError(name, line, code);
}

std::string FormatApiError(std::string_view name, int line, int errorCode) {
    const std::string message = tvx::SystemErrorMessage(errorCode);
    if (message.empty())
        return {};
    std::string text = "ERROR WAPI    = ";
    text += name;
    text += ".\n   error code = ";
    text += std::to_string(errorCode);
    text += ".\n   message    = ";
    text += message;
    text += ".\n   line = ";
    text += std::to_string(line);
    return text;
}
