#include "core/host/qmErrorHandler.h"
#include "core/host/tvxHost.h"
#include "core/runner/ListenFFmpegThread.h"
#include "core/session/CompressionSession.h"
#include "core/session/EncodeLogFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

constexpr const char* kSeparator = "\n---------------------------------";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
// An open stdio file, closed whichever way the writing ends.
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

OwnedFile OpenFile(const std::string& path, const char* mode) {
    return OwnedFile(std::fopen(path.c_str(), mode));
}

void WriteText(std::FILE* file, const wxString& text) {
    const std::string bytes = text.utf8_string();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
}

// The report is the child's own bytes: copied as they are, not re-encoded.
void AppendFile(const std::string& source, const std::string& target) {
    const OwnedFile in = OpenFile(source, "rb");
    if (!in)
        return;
    const OwnedFile out = OpenFile(target, "ab+");
    if (!out)
        return;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
        std::fwrite(buffer, 1, got, out.get());
}

} // namespace

void CompressionSession::WriteLinesToFile(std::FILE* file, const std::vector<wxString>& lines,
                                          bool newlineFirst) {
    if (!file)
        return;
    for (const wxString& line : lines) {
        if (newlineFirst)
            std::fputc('\n', file);
        WriteText(file, line);
    }
}

void CompressionSession::WriteEncodeLog() {
    const std::string logPath = encodeLogPath.utf8_string();
    OwnedFile file = OpenFile(logPath, "wb");
    if (!file) {
        const int error = errno;
        errorHandler->Error(
            (wxString::Format(wxT("Impossible to open and write file err #%d :\n"), error) +
             encodeLogPath)
                .utf8_string());
        return;
    }

    const wxString hostName = host ? host->hostName : wxString();
    const wxString hostVersion = host ? host->hostVersionText : wxString();
    WriteLinesToFile(
        file.get(),
        {wxString::FromUTF8(tvx::kEncodeLogOpening.data(), tvx::kEncodeLogOpening.size()) +
             wxString::Format(wxT("%s (%s) "), hostName, hostVersion),
         wxString::FromUTF8(kSeparator) + wxT("\n"), wxT("\nTessavox 1.12.2\n")},
        false);
    WriteLinesToFile(file.get(), logLines, true);

    // The runners' readers may still append while a mid-render error is logged: each runner
    // hands out a copy taken under its own lock.
    std::array<std::vector<wxString>, kRunnerCount> outputs;
    bool anyOutput = false;
    for (int i = 0; i < kRunnerCount; ++i) {
        if (runners[size_t(i)]) {
            outputs[size_t(i)] = runners[size_t(i)]->GetOutputLines();
            anyOutput = anyOutput || !outputs[size_t(i)].empty();
        }
    }
    if (anyOutput) {
        WriteLinesToFile(file.get(),
                         {wxString::FromUTF8(kSeparator), wxT("\n-- Errors in ffvantor "),
                          wxString::FromUTF8(kSeparator) + wxT("\n\n")},
                         false);
        for (int i = 0; i < kRunnerCount; ++i) {
            if (outputs[size_t(i)].empty())
                continue;
            WriteText(file.get(), runners[size_t(i)]->title + wxT("\n"));
            WriteLinesToFile(file.get(), outputs[size_t(i)], false);
            WriteText(file.get(), wxT("\n\n"));
        }
    }

    const int sections = std::min(processCount, int32_t(kRunnerCount));
    for (int i = 0; i < sections && file; ++i) {
        const ListenFFmpegThread* runner = runners[size_t(i)].get();
        if (!runner)
            break;
        if (!runner->enabled)
            continue;
        WriteLinesToFile(file.get(),
                         {wxT("\n") + wxString::FromUTF8(kSeparator),
                          wxString::Format(wxT("\n-- %s "), runner->title),
                          wxString::FromUTF8(kSeparator) + wxT("\n"), runner->commandLine,
                          wxT("\n\n")},
                         false);
        // The report is appended through a handle of its own: this one is closed first so that
        // what it wrote lands before the report does.
        file.reset();
        const std::string reportPath = runner->reportPath.utf8_string();
        std::error_code error;
        if (!reportPath.empty() && std::filesystem::is_regular_file(reportPath, error))
            AppendFile(reportPath, logPath);
        file = OpenFile(logPath, "ab");
    }
    logWritten = true;
}
