// The --report file: one JSON object a line (JSON Lines) for each input of a run, written
// as each file ends, so a run cut short still leaves an account of what it did.
#pragma once

#include <cstdio>
#include <string>

namespace cli {

struct ReportEntry {
    std::string Input, Output;
    std::string Status;   // "ok", "failed", "damaged" or "skipped"
    std::string Error;    // empty: null
    long long Width = -1; // of the saved picture; -1: null
    long long Height = -1;
    double Seconds = -1; // the repair's wall time; -1: null
};

// A JSON string literal of `text`: quotes, backslashes and control characters escaped, and
// every byte sequence that is not UTF-8 (file names are bytes) replaced by U+FFFD, so the
// line always parses.
std::string JsonString(const std::string& text);
std::string JsonLine(const ReportEntry& entry); // ends in '\n'

class RunReport {
public:
    RunReport() = default;
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;
    ~RunReport();

    // "-" is standard output. Returns false with the system's reason.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return m_File != nullptr; }
    void Write(const ReportEntry& entry);
    // Flushes and closes; false when some line could not be written.
    bool Close();

private:
    std::FILE* m_File = nullptr;
    bool m_Own = false;
    bool m_Failed = false;
};

// The width and height a saved PNG, BMP or JPEG file declares; false when unreadable.
bool PictureFileSize(const std::string& path, long long& width, long long& height);

} // namespace cli
