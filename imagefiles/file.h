// rastra::String, rastra::PathString and rastra::File: the imaging library's
// text and path types and the thin C-stream wrapper the BMP routines use.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace rastra {

// The library's string class: the standard string under another name, so
// paths and texts of the library share one type.
class String : public std::string {
public:
    using std::string::string;
    String() = default;
    String(const std::string& text) : std::string(text) {}
};

// A file-system path (UTF-8).
class PathString : public String {
public:
    using String::String;
    PathString() = default;
    PathString(const std::string& path) : String(path) {}
};

// A path and the C stream opened on it; the stream is null while closed.
class File : public PathString {
public:
    explicit File(const std::string& path) : PathString(path) {}
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens the stream; a bare "r", "w", "a" (optionally with "+") gets "t".
    bool Open(const char* mode);
    // False when the stream's error indicator was set or closing failed.
    bool Close();
    void Read(void* buffer, std::size_t count, std::size_t& countRead);
    std::size_t Write(const void* buffer, std::size_t count);
    void Flush();
    bool Seek(std::int64_t offset);
    // Length of the open file in bytes, or -1 when it cannot be told.
    std::int64_t Size();
    bool IsOpen() const { return m_pStream != nullptr; }

private:
    std::FILE* m_pStream = nullptr;
};

} // namespace rastra
