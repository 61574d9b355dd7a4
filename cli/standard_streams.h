// Standard input as an input and standard output as the output. The engine reads its input
// twice (the picture, then the block statistics), and the writers write a named file
// through a temporary one, so both streams go through a private file: standard input is
// copied into an unlinked temporary file first, and the result is written to a temporary
// file that is copied to standard output once complete.
#pragma once

#include <string>

#include "cli/cli_options.h"

namespace cli {

class StandardStreams {
public:
    StandardStreams() = default;
    StandardStreams(const StandardStreams&) = delete;
    StandardStreams& operator=(const StandardStreams&) = delete;
    ~StandardStreams();

    // Copies all of standard input into a private file; the path reads it (again and
    // again). Returns "" or the reason it failed.
    std::string SpoolInput();
    const std::string& InputPath() const { return m_InputPath; }

    // A path no file has, in the temporary folder, for the result that goes to standard
    // output; the writer creates it.
    std::string OutputPath(OutputFormat format);
    // Copies that file to standard output and removes it. Returns "" or the reason.
    std::string DeliverOutput();

private:
    int m_InputFd = -1;
    std::string m_InputPath;
    bool m_InputNamed = false; // no /proc: the spool file keeps its name until the end
    std::string m_OutputPath;
};

} // namespace cli
