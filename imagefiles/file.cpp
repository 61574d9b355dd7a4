#include "imagefiles/file.h"

#include <sys/stat.h>

namespace rastra {

File::~File() {
    if (m_pStream != nullptr) {
        Close();
    }
}

bool File::Open(const char* mode) {
    if (m_pStream != nullptr) {
        Close();
    }
    std::string fullMode = mode;
    // A mode made of just its letter (and "+") asks for text mode explicitly.
    if (fullMode.size() == 1 || (fullMode.size() == 2 && fullMode[1] == '+')) {
        fullMode += 't';
    }
    m_pStream = std::fopen(c_str(), fullMode.c_str());
    return m_pStream != nullptr;
}

bool File::Close() {
    if (m_pStream == nullptr) {
        return true;
    }
    // fflush first so a write error of the buffered tail shows in ferror.
    bool ok = std::fflush(m_pStream) == 0;
    ok = std::ferror(m_pStream) == 0 && ok;
    ok = std::fclose(m_pStream) == 0 && ok;
    m_pStream = nullptr;
    return ok;
}

void File::Read(void* buffer, std::size_t count, std::size_t& countRead) {
    countRead = m_pStream != nullptr ? std::fread(buffer, 1, count, m_pStream) : 0;
}

std::size_t File::Write(const void* buffer, std::size_t count) {
    return m_pStream != nullptr ? std::fwrite(buffer, 1, count, m_pStream) : 0;
}

void File::Flush() {
    if (m_pStream != nullptr) {
        std::fflush(m_pStream);
    }
}

bool File::Seek(std::int64_t offset) {
    return m_pStream != nullptr && offset >= 0 &&
           fseeko(m_pStream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::int64_t File::Size() {
    struct stat info {};
    if (m_pStream == nullptr || fstat(fileno(m_pStream), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

} // namespace rastra
