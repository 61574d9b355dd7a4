#include "cli/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "cli/output_plan.h"
#include "imagefiles/temp_files.h"

namespace cli {
namespace fs = std::filesystem;

namespace {

std::string SystemReason() {
    return std::strerror(errno);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies everything from one descriptor to another; false with errno set.
bool CopyAll(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAll(to, buffer, static_cast<std::size_t>(n)))
            return false;
    }
}

std::string TempFolder() {
    std::error_code ec;
    fs::path dir = fs::temp_directory_path(ec);
    return ec ? std::string("/tmp") : dir.string();
}

} // namespace

StandardStreams::~StandardStreams() {
    for (const Spool& spool : m_Spools) {
        close(spool.Fd);
        if (spool.Named) {
            unlink(spool.Path.c_str());
            rastra::ForgetTempFile(spool.Path);
        }
    }
    if (!m_OutputPath.empty()) {
        unlink(m_OutputPath.c_str());
        rastra::ForgetTempFile(m_OutputPath);
    }
}

std::string StandardStreams::SpoolInput(const std::string& input, std::string& path) {
    const bool standardInput = input == kStandardStream;
    const int from = standardInput ? STDIN_FILENO : open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return "cannot open the file (" + SystemReason() + ")";
    std::string name = TempFolder() + "/quellmark-cli-input-XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        const std::string why = SystemReason();
        if (!standardInput)
            close(from);
        return "cannot make a temporary copy of the input (" + why + ")";
    }
    Spool spool;
    spool.Fd = fd;
    // With /proc the file needs no name: each open of /proc/self/fd/N reads it from the
    // start, in this process and in the forked workers alike, and nothing is left behind
    // however the run ends.
    std::error_code ec;
    if (fs::exists("/proc/self/fd", ec)) {
        unlink(name.c_str());
        spool.Path = "/proc/self/fd/" + std::to_string(fd);
    } else {
        spool.Path = name;
        spool.Named = true;
        rastra::NoteTempFile(name); // a signal's handler removes it
    }
    m_Spools.push_back(spool);
    const bool copied = CopyAll(from, fd);
    const std::string why = copied ? std::string() : SystemReason();
    if (!standardInput)
        close(from);
    if (!copied)
        return (standardInput ? "cannot read standard input (" : "cannot read the file (") + why +
               ")";
    path = spool.Path;
    return {};
}

std::string StandardStreams::OutputPath(OutputFormat format) {
    std::random_device seed;
    std::mt19937 random(seed());
    const std::string folder = TempFolder();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = folder + "/quellmark-cli-stdout-" + std::to_string(getpid()) +
                                 "-" + std::to_string(random() % 1000000000) + "." +
                                 FormatExtension(format);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(path, ec))) {
            m_OutputPath = path;
            // Noted before a worker creates it: a run stopped by a signal removes it.
            rastra::NoteTempFile(path);
            break;
        }
    }
    return m_OutputPath;
}

std::string StandardStreams::DeliverOutput() {
    const int fd = open(m_OutputPath.c_str(), O_RDONLY | O_CLOEXEC);
    // Nameless before the copy: a reader that goes away (SIGPIPE) leaves nothing behind.
    unlink(m_OutputPath.c_str());
    rastra::ForgetTempFile(m_OutputPath);
    m_OutputPath.clear();
    if (fd < 0)
        return "cannot read the result (" + SystemReason() + ")";
    const bool copied = CopyAll(fd, STDOUT_FILENO);
    const std::string reason = copied ? std::string() : SystemReason();
    close(fd);
    if (!copied)
        return "cannot write to standard output (" + reason + ")";
    return {};
}

bool IsStreamInput(const std::string& input) {
    if (input == kStandardStream)
        return true;
    struct stat st {};
    return stat(input.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

} // namespace cli
