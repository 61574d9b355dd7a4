// The inputs of a run: the operands, the paths of a --files-from list, and with --recursive
// every JPEG file below a folder, each with the folder it is mirrored into below an output
// folder. Read after the options are parsed, before anything is written.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace cli {

struct InputFile {
    std::string Path;      // as given, or the folder input joined with the path below it
    std::string Subfolder; // mirrored below an output folder: for a file found below a folder
                           // given with -r, its folder relative to that one; for a listed
                           // file, the folder its path names
    std::string Error;     // non-empty: a folder that could not be read, and why
};

struct InputList {
    std::vector<InputFile> Files; // operands first, then the list, each folder sorted
    bool FromFolders = false;     // some folder was walked or a list read: -o is a folder
    std::string UsageError;       // non-empty: the list could not be read at all
};

// `standardInput` serves "--files-from -". `skipFolder`, when not empty, is left out of the
// walk (the output folder inside an input folder must not feed a second run).
InputList GatherInputs(const Options& options, std::istream& standardInput,
                       const std::string& skipFolder);

// True for a name ending in .jpg or .jpeg in any case.
bool HasJpegExtension(const std::string& name);

} // namespace cli
