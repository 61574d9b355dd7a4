#include "imagefiles/safe_write.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/syscall.h>
#endif

#include "imagefiles/safe_write_rename.h"
#include "imagefiles/temp_files.h"
#include "imagefiles/write_failure.h"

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

int SystemRenameNoReplace(const char* from, const char* to) {
#if defined(__linux__) && defined(SYS_renameat2)
    constexpr unsigned kNoReplace = 1; // RENAME_NOREPLACE
    return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, kNoReplace));
#else
    errno = ENOSYS;
    return -1;
#endif
}

NoReplaceRenameFn g_renameNoReplace = &SystemRenameNoReplace;

} // namespace

NoReplaceRenameFn SetNoReplaceRename(NoReplaceRenameFn rename) {
    const NoReplaceRenameFn before = g_renameNoReplace;
    g_renameNoReplace = rename != nullptr ? rename : &SystemRenameNoReplace;
    return before;
}

SafeWrite::SafeWrite(const std::string& target, Replace replace)
    : m_sTarget(ResolveLink(target)), m_Replace(replace) {}

SafeWrite::~SafeWrite() {
    Discard();
}

bool SafeWrite::Fail(int error) {
    NoteWriteFailure(error);
    Discard();
    return false;
}

bool SafeWrite::Begin() {
    Discard();
    ClearWriteFailure();
    if (m_sTarget.empty() || m_sTarget.back() == '/') {
        return Fail(EISDIR);
    }
    struct stat info {};
    m_bTargetExisted = stat(m_sTarget.c_str(), &info) == 0;
    if (m_bTargetExisted) {
        if (m_Replace == Replace::No) {
            return Fail(EEXIST);
        }
        // Only a regular file we may write is replaced, as an in-place
        // overwrite would have demanded.
        if (!S_ISREG(info.st_mode)) {
            return Fail(S_ISDIR(info.st_mode) ? EISDIR : EEXIST);
        }
        if (access(m_sTarget.c_str(), W_OK) != 0) {
            return Fail(errno);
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
        struct stat taken {};
        if (lstat(candidate.c_str(), &taken) == 0) {
            continue; // someone's file: never noted, so no handler can remove it
        }
        // The name is noted before the file exists: a signal, or a parent told of the name,
        // that stops this process between the two steps finds at most a name to remove,
        // never a file that nobody knows of.
        NoteTempFile(candidate);
        // 0666 lets the umask decide the bits of a new file, as fopen would.
        // O_EXCL with O_CREAT never follows a symbolic link at the name.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_nFd = fd;
            m_sTemp = std::move(candidate);
            errno = 0;
            return true;
        }
        const int reason = errno;
        ForgetTempFile(candidate);
        if (reason != EEXIST) {
            return Fail(reason);
        }
    }
    return Fail(EAGAIN); // a hundred names taken: not the target's existing
}

bool SafeWrite::Abort() {
    return Fail(errno != 0 ? errno : EIO);
}

std::FILE* SafeWrite::Stream() {
    if (m_pStream == nullptr && m_nFd >= 0) {
        m_pStream = fdopen(m_nFd, "wb");
    }
    return m_pStream;
}

bool SafeWrite::MoveIntoPlace() {
    if (m_Replace == Replace::Yes) {
        return std::rename(m_sTemp.c_str(), m_sTarget.c_str()) == 0;
    }
    if (g_renameNoReplace(m_sTemp.c_str(), m_sTarget.c_str()) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A second name that cannot exist twice, then the temporary one goes.
    if (link(m_sTemp.c_str(), m_sTarget.c_str()) != 0) {
        return false;
    }
    unlink(m_sTemp.c_str());
    return true;
}

bool SafeWrite::Commit() {
    if (m_nFd < 0) {
        return false;
    }
    bool ok = true;
    int error = 0;
    auto check = [&](bool step) {
        if (!step && ok) {
            ok = false;
            error = errno;
        }
    };
    if (m_pStream != nullptr) {
        check(std::fflush(m_pStream) == 0);
        check(std::ferror(m_pStream) == 0);
    }
    // The data must be on the disk before the name points at it.
    check(fsync(m_nFd) == 0);
    if (m_bTargetExisted) {
        check(fchmod(m_nFd, static_cast<mode_t>(m_nTargetMode)) == 0);
    }
    // The name must still be the file written: a name swapped for another file
    // or a link would otherwise be moved onto the target.
    struct stat written {
    }, named{};
    check(fstat(m_nFd, &written) == 0);
    check(lstat(m_sTemp.c_str(), &named) == 0);
    const bool swapped = ok && (written.st_dev != named.st_dev || written.st_ino != named.st_ino);
    if (swapped) {
        ok = false;
        error = ECANCELED;
    }
    if (m_pStream != nullptr) {
        check(std::fclose(m_pStream) == 0);
    } else {
        check(close(m_nFd) == 0);
    }
    m_pStream = nullptr;
    m_nFd = -1;
    if (ok && !MoveIntoPlace()) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        if (swapped) {
            // Not our file any more: leave the name to whoever put it there.
            ForgetTempFile(m_sTemp);
            m_sTemp.clear();
        }
        return Fail(error);
    }
    ForgetTempFile(m_sTemp);
    m_sTemp.clear();
    return true;
}

void SafeWrite::Discard() {
    if (m_pStream != nullptr) {
        std::fclose(m_pStream);
    } else if (m_nFd >= 0) {
        close(m_nFd);
    }
    m_pStream = nullptr;
    m_nFd = -1;
    if (!m_sTemp.empty()) {
        unlink(m_sTemp.c_str());
        ForgetTempFile(m_sTemp);
        m_sTemp.clear();
    }
}

std::string DescribeWriteFailure(const std::string& output) {
    const int error = LastWriteFailureError();
    if (error == EEXIST) {
        return output + " exists";
    }
    if (error == ECANCELED) {
        return "cannot write " + output + ": its temporary file was replaced by another";
    }
    const std::string reason = LastWriteFailure();
    return "cannot write " + output + (reason.empty() ? "" : ": " + reason);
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
