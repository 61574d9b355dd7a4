// Decides, before anything is repaired, where each input's result goes and whether it may
// be written there: an input file is never an output, two inputs never share an output,
// an existing file is replaced only with --force (or, with --skip-existing, the input is
// skipped as done), and the tree of a folder walked with -r is mirrored under -o DIR.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/input_list.h"

namespace cli {

struct PlannedFile {
    std::string Input;
    std::string Output;
    OutputFormat Format = OutputFormat::Png; // never Unset
    std::string Error;                       // non-empty: this file is not repaired, and why
    bool Skip = false;                       // --skip-existing and the output exists: done already
};

struct OutputPlan {
    std::vector<PlannedFile> Files; // in the order of the inputs
    std::string UsageError;         // non-empty: the options cannot be carried out at all
    std::string OutputFolder;       // the output folder, when -o names one
};

// "-": standard input as an input, standard output as --output.
inline constexpr const char* kStandardStream = "-";

// Decides every output without touching the file system but to look.
OutputPlan PlanOutputs(const Options& options, const InputList& inputs);

// Makes the output folder and the mirrored folders below it that are missing; a folder
// that cannot be made fails the files that go into it.
void MakeOutputFolders(OutputPlan& plan);

// "bmp", "jpg" or "png".
const char* FormatExtension(OutputFormat format);

} // namespace cli
