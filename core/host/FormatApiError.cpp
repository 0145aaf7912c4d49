/*
 * Builds the multi-line reports of failed steps. For a non-zero code, FormatApiError adds the code
 * and the system's message; for zero, it returns FormatStepError's shorter text.
 */
#include "core/host/FormatApiError.h"

#include "platform/SystemError.h"

std::string FormatApiError(std::string_view name, int line, int errorCode) {
    if (errorCode == 0)
        return FormatStepError(name, line);
    const std::string message = tvx::SystemErrorMessage(errorCode);
    // An unknown code gives an empty text rather than a partial report.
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

std::string FormatStepError(std::string_view name, int line) {
    std::string text = "ERROR WAPI    = ";
    text += name;
    text += ".\n   line = ";
    text += std::to_string(line);
    return text;
}
