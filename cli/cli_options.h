// The command line of quellmark-cli: what it asks for, parsed without side effects so that
// a usage error is found before any file is touched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/image_tools_options.h"
#include "workflow/positions.h"

namespace cli {

enum class OutputFormat { Unset, Bmp, Jpg, Png };

// The four slider positions of the desktop program, 0..100 each.
using SliderPositions = workflow::SliderPositions;

// Bits of Options::GivenPositions: the sliders the command line set.
enum : unsigned {
    kGivenBlotch = 1,
    kGivenArtifacts = 2,
    kGivenContrast = 4,
    kGivenCrispness = 8,
    kGivenAll = 15
};

struct Options {
    // The sliders not given take the positions the file's tables suggest.
    SliderPositions Positions;
    unsigned GivenPositions = 0;
    // The faithful step after the repair (--no-faithful: the desktop's Process alone).
    bool Faithful = true;
    std::uint32_t Seed = 1;
    std::string Output; // empty: beside each input
    OutputFormat Format = OutputFormat::Unset;
    int Quality = 100;
    bool KeepExif = true;
    bool Strip = false;     // no metadata at all in the outputs
    int PngCompression = 7; // 0 (fastest) .. 9 (smallest); the writer's default
    int Jobs = 0;           // 0: one per processor this process may run on
    int Threads = 0;        // per file; 0: the processors shared out among the files run at once
    int MaxMegapixels = 0;  // 0: no limit but the repair's memory
    bool Force = false;
    bool Quiet = false;
    ImageTools Tools;
    std::vector<std::string> Inputs; // "-": standard input
    std::string FilesFrom;           // a list of inputs, "-" for standard input
    bool NullSeparated = false;      // the list's entries end in NUL, not newline
    bool Recursive = false;          // a folder input stands for the JPEG files below it
    bool SkipExisting = false;       // an input whose output exists is done
    std::string Report;              // JSON Lines, one object per input; "-": standard output

    bool operator==(const Options&) const = default;
};

enum class ParseStatus { Run, Help, Version, UsageError };

struct ParseResult {
    ParseStatus Status = ParseStatus::Run;
    Options Opts;
    std::string Error; // for UsageError: what was wrong, one line
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);

// The --help text, ending in a newline: every option of the table, under its heading.
std::string UsageText();
inline constexpr const char* kVersionText = "quellmark-cli 1.1";

} // namespace cli
