// The outcome of a workflow step: a reason a front end can put in its own words, what the
// readers found (the cause of a refusal, or the damage of a file that still decoded), and
// for some reasons a detail (the file that could not be written).
#pragma once

#include <string>
#include <utility>

#include "imagefiles/read_problem.h"

namespace workflow {

enum class Reason {
    None,          // done
    Unreadable,    // the file could not be decoded as the format asked for
    WorkingLayout, // the picture could not be turned into top-down B, G, R rows
    NoStatistics,  // the engine refused the picture: layout, size or block statistics
    CannotRender,  // the engine could not render into the result picture
    CannotWrite,   // the output file could not be written
    NotTrueColour, // a picture tool needs 3 bytes of 8 bits per pixel
    MedianFailed,  // the median filter refused its window
    MedianStopped, // the user stopped the median filter
    CannotPrepare, // the resized picture could not be given the source's layout
    OutOfMemory,   // memory ran out
};

struct Status {
    Reason Why = Reason::None;
    // What the readers or the engine found: why a file was refused, or, with Why None, the
    // damage of a file that still gave a picture (repaired and saved, but to be reported).
    rastra::ReadProblem Problem;
    std::string Detail; // empty: the problem or the reason says it all

    bool Ok() const { return Why == Reason::None; }
    explicit operator bool() const { return Ok(); }
    // In a command-line user's words: the detail when there is one, else the problem found
    // (a refusal's cause, or a success's damage), else the reason; empty for a clean success.
    std::string Text() const;
};

// "not a JPEG file", "cannot read the block statistics", ...; empty for Reason::None.
const char* Describe(Reason why);

inline Status Fail(Reason why, std::string detail = {}) {
    return Status{why, {}, std::move(detail)};
}

} // namespace workflow
