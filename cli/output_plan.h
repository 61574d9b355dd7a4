// Decides, before anything is repaired, where each input's result goes and whether it may
// be written there: an input file is never an output, two inputs never share an output,
// and an existing file is replaced only with --force.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace cli {

struct PlannedFile {
    std::string Input;
    std::string Output;
    OutputFormat Format = OutputFormat::Png; // never Unset
    std::string Error;                       // non-empty: this file is not repaired, and why
};

struct OutputPlan {
    std::vector<PlannedFile> Files; // in the order of the inputs
    std::string UsageError;         // non-empty: the options cannot be carried out at all
};

OutputPlan PlanOutputs(const Options& options);

// "bmp", "jpg" or "png".
const char* FormatExtension(OutputFormat format);

} // namespace cli
