#include "workflow/status.h"

namespace workflow {

const char* Describe(Reason why) {
    switch (why) {
    case Reason::None:
        return "";
    case Reason::Unreadable:
        return "not a JPEG file";
    case Reason::WorkingLayout:
        return "cannot convert the picture to the working layout";
    case Reason::NoStatistics:
        return "cannot read the block statistics";
    case Reason::CannotRender:
        return "cannot render the repaired picture";
    case Reason::CannotWrite:
        return "cannot write the file";
    case Reason::NotTrueColour:
        return "the picture is not in 24-bit colour";
    case Reason::MedianFailed:
        return "cannot run the median filter";
    case Reason::MedianStopped:
        return "the median filter was stopped";
    case Reason::CannotPrepare:
        return "cannot prepare the resized picture";
    case Reason::OutOfMemory:
        return "not enough memory to repair this picture";
    }
    return "";
}

std::string Status::Text() const {
    if (!Detail.empty())
        return Detail;
    if (Problem.Refused() || (Ok() && Problem.Damaged()))
        return rastra::DescribeProblem(Problem);
    return Describe(Why);
}

} // namespace workflow
