#include "imagefiles/safe_write.h"

#include "imagefiles/temp_files.h"
#include "imagefiles/write_failure.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace rastra {

namespace {

// Six letters for the unique part of a temporary name.
std::string RandomSuffix() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}() ^
                                           (static_cast<std::uint64_t>(getpid()) << 32)};
    std::string suffix(6, 'a');
    for (char& c : suffix) {
        c = kLetters[generator() % (sizeof(kLetters) - 1)];
    }
    return suffix;
}

// A symbolic link is followed, so the file it names is replaced and the link stays.
std::string ResolveLink(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) != nullptr) {
            return resolved;
        }
    }
    return path;
}

} // namespace

SafeWrite::SafeWrite(const std::string& target) : m_sTarget(ResolveLink(target)) {}

SafeWrite::~SafeWrite() {
    Discard();
}

bool SafeWrite::Begin() {
    Discard();
    ClearWriteFailure();
    if (m_sTarget.empty() || m_sTarget.back() == '/') {
        NoteWriteFailure(EISDIR);
        return false;
    }
    struct stat info {};
    m_bTargetExists = stat(m_sTarget.c_str(), &info) == 0;
    if (m_bTargetExists) {
        // Only a regular file we may write is replaced, as an in-place
        // overwrite would have demanded.
        if (!S_ISREG(info.st_mode)) {
            NoteWriteFailure(S_ISDIR(info.st_mode) ? EISDIR : EEXIST);
            return false;
        }
        if (access(m_sTarget.c_str(), W_OK) != 0) {
            NoteWriteFailure(errno);
            return false;
        }
        m_nTargetMode = info.st_mode & 07777;
    }
    const std::size_t slash = m_sTarget.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : m_sTarget.substr(0, slash + 1);
    // A shortened name keeps the temporary name within the file system's limit.
    const std::string base =
        (slash == std::string::npos ? m_sTarget : m_sTarget.substr(slash + 1)).substr(0, 200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = dir + "." + base + "." + RandomSuffix();
        // 0666 lets the umask decide the bits of a new file, as fopen would.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            m_sTemp = std::move(candidate);
            NoteTempFile(m_sTemp);
            errno = 0;
            return true;
        }
        if (errno != EEXIST) {
            NoteWriteFailure(errno);
            return false;
        }
    }
    return false;
}

bool SafeWrite::Commit() {
    if (m_sTemp.empty()) {
        return false;
    }
    // The data must be on the disk before the name points at it.
    const int fd = open(m_sTemp.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && fsync(fd) == 0;
    if (!ok)
        NoteWriteFailure(errno);
    if (fd >= 0) {
        ok = close(fd) == 0 && ok;
    }
    if (ok && m_bTargetExists) {
        ok = chmod(m_sTemp.c_str(), static_cast<mode_t>(m_nTargetMode)) == 0;
    }
    ok = ok && std::rename(m_sTemp.c_str(), m_sTarget.c_str()) == 0;
    if (!ok) {
        NoteWriteFailure(errno);
        Discard();
        return false;
    }
    ForgetTempFile(m_sTemp);
    m_sTemp.clear();
    return true;
}

void SafeWrite::Discard() {
    if (!m_sTemp.empty()) {
        unlink(m_sTemp.c_str());
        ForgetTempFile(m_sTemp);
        m_sTemp.clear();
    }
}

bool CloseChecked(std::FILE* stream) {
    // A failed fwrite or fflush leaves its reason in errno (which a successful Begin
    // cleared); ferror alone gives none.
    bool ok = std::fflush(stream) == 0;
    ok = std::ferror(stream) == 0 && ok;
    const int writeError = errno;
    ok = std::fclose(stream) == 0 && ok;
    if (!ok)
        NoteWriteFailure(writeError != 0 ? writeError : errno != 0 ? errno : EIO);
    return ok;
}

} // namespace rastra
