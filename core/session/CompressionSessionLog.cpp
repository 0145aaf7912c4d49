#include "core/host/ErrorBox.h"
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

constexpr const wxChar* kLogNotice =
    wxT("Error occured while encoding, log file avalaible at : \n%s\r\n === Please always send "
        "this .log file when filing a bug report === ");
constexpr const wxChar* kNoLogNotice =
    wxT("Error occured while encoding, the log file could not be written : \n%s\r\n%s");

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
// An open stdio file, closed whichever way the writing ends.
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

OwnedFile OpenFile(const std::string& path, const char* mode) {
    return OwnedFile(std::fopen(path.c_str(), mode));
}

// A failed call's error number; EIO where the call left none.
int NonZeroError(int error) {
    return error != 0 ? error : EIO;
}

// Closes the file, which flushes what is still buffered: a full disk often shows only here.
int CloseFile(OwnedFile& file) {
    if (!file)
        return 0;
    const bool failedBefore = std::ferror(file.get()) != 0;
    const int errorBefore = errno;
    const bool closed = std::fclose(file.release()) == 0;
    if (failedBefore)
        return NonZeroError(errorBefore);
    return closed ? 0 : NonZeroError(errno);
}

// 0, or the error of the write that failed.
int WriteText(std::FILE* file, const wxString& text) {
    const std::string bytes = text.utf8_string();
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return NonZeroError(errno);
    return 0;
}

// The report is the child's own bytes: copied as they are, not re-encoded. A report that cannot
// be read is left out; 0, or the error of the log's writing.
int AppendFile(const std::string& source, const std::string& target) {
    const OwnedFile in = OpenFile(source, "rb");
    if (!in)
        return 0;
    OwnedFile out = OpenFile(target, "ab+");
    if (!out)
        return NonZeroError(errno);
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
        if (std::fwrite(buffer, 1, got, out.get()) != got) {
            const int error = NonZeroError(errno);
            CloseFile(out);
            return error;
        }
    }
    return CloseFile(out);
}

} // namespace

int CompressionSession::WriteLinesToFile(std::FILE* file, const std::vector<wxString>& lines,
                                         bool newlineFirst) {
    if (!file)
        return EBADF;
    for (const wxString& line : lines) {
        if (newlineFirst && std::fputc('\n', file) == EOF)
            return NonZeroError(errno);
        if (const int error = WriteText(file, line))
            return error;
    }
    return 0;
}

void CompressionSession::SetLogNotice() {
    wxString notice;
    // A log that was written has a path and no failure.
    if (!logFailure.empty())
        notice = wxString::Format(kNoLogNotice, encodeLogPath, logFailure);
    else if (!encodeLogPath.empty())
        // The log written, or about to be (the first error's box shows this before the log is).
        notice = wxString::Format(kLogNotice, encodeLogPath);
    // Without a settings folder a render that fails before its launch writes no log: there is
    // nothing to name.
    errorHandler->SetExtraText(notice.utf8_string());
    // Each encoder reports its own failures with a copy of this reporter, made at its launch: a
    // child that fails after the log could not be written must not name it as available.
    for (auto& runner : runners)
        if (runner)
            runner->GetErrorHandler().SetExtraText(notice.utf8_string());
}

void CompressionSession::WriteEncodeLog() {
    // A log is written again from its start: until this writing succeeds there is none.
    logWritten = false;
    if (encodeLogPath.empty())
        return;
    const int error = WriteEncodeLogFile(encodeLogPath.utf8_string());
    if (error == 0) {
        logWritten = true;
        logFailure.clear();
        SetLogNotice();
        return;
    }
    logFailure = SystemText(error);
    SetLogNotice();
    const wxString text =
        wxString::Format(wxT("Impossible to open and write file err #%d :\n"), error) +
        encodeLogPath;
    if (!errorHandler->HasError()) {
        // The render's first failure: the host learns it as any other.
        errorHandler->Error(text.utf8_string());
        return;
    }
    // The render failed before: its first failure stays the reason the host shows. The user was
    // told where the log would be; the notice says why it is not there, once.
    logLines.push_back(text);
    if (!logFailureShown && !errorHandler->IsQuiet()) {
        logFailureShown = true;
        tvx::ShowErrorBox(errorHandler->ExtraText(), errorHandler->BoxTitle());
    }
}

void CompressionSession::DeleteFailedLog() {
    // What a writing that failed left is a truncated log, or an empty one: this render's own, and
    // of no use to anyone.
    if (!logWritten && !logFailure.empty())
        DeleteFileQuietly(encodeLogPath);
}

int CompressionSession::WriteEncodeLogFile(const std::string& logPath) {
    OwnedFile file = OpenFile(logPath, "wb");
    if (!file)
        return NonZeroError(errno);

    // The first write that fails is the one whose error says why (a full disk, say); the
    // writing stops there.
    int error = 0;
    auto write = [&](int result) {
        if (error == 0)
            error = result;
        return error == 0;
    };

    const wxString hostName = host ? host->hostName : wxString();
    const wxString hostVersion = host ? host->hostVersionText : wxString();
    write(WriteLinesToFile(
        file.get(),
        {wxString::FromUTF8(tvx::kEncodeLogOpening.data(), tvx::kEncodeLogOpening.size()) +
             wxString::Format(wxT("%s (%s) "), hostName, hostVersion),
         wxString::FromUTF8(kSeparator) + wxT("\n"), wxT("\nTessavox 1.12.2\n")},
        false));
    write(WriteLinesToFile(file.get(), logLines, true));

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
    if (anyOutput && error == 0) {
        write(WriteLinesToFile(file.get(),
                               {wxString::FromUTF8(kSeparator), wxT("\n-- Errors in ffvantor "),
                                wxString::FromUTF8(kSeparator) + wxT("\n\n")},
                               false));
        for (int i = 0; i < kRunnerCount && error == 0; ++i) {
            if (outputs[size_t(i)].empty())
                continue;
            write(WriteText(file.get(), runners[size_t(i)]->title + wxT("\n"))) &&
                write(WriteLinesToFile(file.get(), outputs[size_t(i)], false)) &&
                write(WriteText(file.get(), wxT("\n\n")));
        }
    }

    const int sections = std::min(processCount, int32_t(kRunnerCount));
    for (int i = 0; i < sections && error == 0; ++i) {
        const ListenFFmpegThread* runner = runners[size_t(i)].get();
        if (!runner)
            break;
        if (!runner->enabled)
            continue;
        if (!write(WriteLinesToFile(file.get(),
                                    {wxT("\n") + wxString::FromUTF8(kSeparator),
                                     wxString::Format(wxT("\n-- %s "), runner->title),
                                     wxString::FromUTF8(kSeparator) + wxT("\n"),
                                     runner->commandLine, wxT("\n\n")},
                                    false)))
            break;
        // The report is appended through a handle of its own: this one is closed first so that
        // what it wrote lands before the report does.
        if (!write(CloseFile(file)))
            break;
        const std::string reportPath = runner->reportPath.utf8_string();
        std::error_code statusError;
        if (!reportPath.empty() && std::filesystem::is_regular_file(reportPath, statusError) &&
            !write(AppendFile(reportPath, logPath)))
            break;
        file = OpenFile(logPath, "ab");
        if (!file)
            write(NonZeroError(errno));
    }
    const int closed = CloseFile(file);
    return error != 0 ? error : closed;
}
