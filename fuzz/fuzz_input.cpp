#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fuzzinput {

namespace {

struct InputFile {
    std::string path;
    InputFile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quellmark-fuzz-XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0) {
            std::perror("mkstemp");
            std::abort();
        }
        close(fd);
        path = pattern;
    }
    ~InputFile() { unlink(path.c_str()); }
};

} // namespace

const std::string& Store(const std::uint8_t* data, std::size_t size) {
    static InputFile file;
    std::FILE* out = std::fopen(file.path.c_str(), "wb");
    if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) {
        std::perror("fuzz input");
        std::abort();
    }
    return file.path;
}

} // namespace fuzzinput
