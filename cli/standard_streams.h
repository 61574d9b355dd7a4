// Standard input as an input and standard output as the output. The engine reads its input
// twice (the picture, then the block statistics), and the writers write a named file
// through a temporary one, so both streams go through a private file: standard input (or
// any input that is a pipe or a device, as "<(curl ...)" or /dev/stdin give) is copied into
// an unlinked temporary file first, and the result is written to a temporary file that is
// copied to standard output once complete.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace cli {

class StandardStreams {
public:
    StandardStreams() = default;
    StandardStreams(const StandardStreams&) = delete;
    StandardStreams& operator=(const StandardStreams&) = delete;
    ~StandardStreams();

    // Copies all of `input` ("-": standard input) into a private file and sets `path` to a
    // name that reads it (again and again). Returns "" or the reason it failed.
    std::string SpoolInput(const std::string& input, std::string& path);

    // A path no file has, in the temporary folder, for the result that goes to standard
    // output; the writer creates it.
    std::string OutputPath(OutputFormat format);
    // Copies that file to standard output and removes it. Returns "" or the reason.
    std::string DeliverOutput();

private:
    struct Spool {
        int Fd = -1;
        std::string Path;
        bool Named = false; // no /proc: the file keeps its name until the end
    };
    std::vector<Spool> m_Spools;
    std::string m_OutputPath;
};

// "-", or a path that is neither a regular file nor a folder (a pipe, a device): an input
// that can be read only once and so is spooled.
bool IsStreamInput(const std::string& input);

} // namespace cli
