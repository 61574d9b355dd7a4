// One file's repair, done exactly as the desktop program's "Process" right after opening
// it: the same reading, working layout, engine calls and saving steps.
#pragma once

#include <cstdint>
#include <string>

#include "cli/cli_options.h"
#include "imagefiles/picture_budget.h"
#include "imagefiles/safe_write.h"
#include "workflow/repair.h"

namespace cli {

struct RepairRequest {
    std::string Input;  // the file read: for standard input or a pipe, a private copy
    std::string Output; // the file written: for standard output, a private one
    // The output as messages name it (the user's "-" for standard output); Output when
    // empty.
    std::string OutputName;
    OutputFormat Format = OutputFormat::Png;
    SliderPositions Positions;
    // Bits (kGivenBlotch ...) of the sliders whose positions the file's tables suggest in
    // place of those in Positions.
    unsigned SuggestedSliders = 0;
    // The faithful step after the render; without it the result is the desktop's Process.
    bool Faithful = false;
    std::uint32_t Seed = 1;
    int Quality = 100;
    bool KeepExif = true;
    bool Strip = false;           // no metadata at all
    int PngCompression = 7;       // 0 (fastest) .. 9 (smallest)
    ImageTools Tools;             // applied to the repaired picture before it is saved
    int Threads = 1;              // threads of the engine for this file
    rastra::PictureBudget Budget; // pictures beyond it are refused before they are decoded
    // Whether a file that exists at the output when it is written is replaced (--force);
    // without, that file stays and the repair fails with "OUTPUT exists".
    rastra::Replace Replace = rastra::Replace::No;
};

// Receives the share of the file done so far, 0..1000, each time it grows.
using PermilleFn = workflow::PermilleFn;
// Receives a warning about the file that does not stop its repair ("malformed ICC profile
// left out"); the caller names the file in front of it.
using WarningFn = void (*)(void* handle, const std::string& warning);

// Returns an empty string on success, else the reason in a user's words. A damaged JPEG is
// repaired and saved as far as it decodes, and its damage returned as the failure. Either
// function may be null.
std::string RepairFile(const RepairRequest& request, PermilleFn progress, void* handle,
                       WarningFn warning = nullptr);

} // namespace cli
