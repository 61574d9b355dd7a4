#include "cli/option_table.h"

#include "workflow/positions.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

namespace cli {
namespace {

const std::string kTaken;

// A whole-string decimal integer within [lo, hi]; anything else (empty, trailing text,
// out of range) is refused so that "--quality 9x" never silently means 9.
std::optional<long long> ParseInteger(const std::string& text, long long lo, long long hi) {
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || value < lo || value > hi)
        return std::nullopt;
    return value;
}

template <class T>
std::string Integer(T& target, const std::string& text, long long lo, long long hi) {
    const auto v = ParseInteger(text, lo, hi);
    if (!v)
        return std::to_string(lo) + ".." + std::to_string(hi);
    target = static_cast<T>(*v);
    return kTaken;
}

std::string Position(int& target, const std::string& text) {
    return Integer(target, text, 0, 100);
}

std::string Format(OutputFormat& target, const std::string& text) {
    if (text == "bmp")
        target = OutputFormat::Bmp;
    else if (text == "jpg" || text == "jpeg")
        target = OutputFormat::Jpg;
    else if (text == "png")
        target = OutputFormat::Png;
    else
        return "bmp, jpg or png";
    return kTaken;
}

// The simple mode's coupling: one position drives all four sliders. Combining it with the
// four positions is refused after parsing, so the order of the options does not matter.
std::string Strength(Options& o, const std::string& text) {
    int s = 0;
    if (std::string expected = Position(s, text); !expected.empty())
        return expected;
    o.Positions = workflow::SimpleModePositions(s);
    o.GivenPositions = kGivenAll;
    return kTaken;
}

std::string Slider(Options& o, int SliderPositions::*slider, unsigned bit,
                   const std::string& text) {
    if (std::string expected = Position(o.Positions.*slider, text); !expected.empty())
        return expected;
    o.GivenPositions |= bit;
    return kTaken;
}

std::string Median(ImageTools& tools, const std::string& text) {
    return Integer(tools.MedianRadius, text, kMinMedianRadius, kMaxMedianRadius);
}

std::string MedianShape(ImageTools& tools, const std::string& text) {
    const auto shape = ParseMedianShape(text);
    if (!shape)
        return "square, round, x or plus";
    tools.MedianShape = *shape;
    return kTaken;
}

std::string Resize(ImageTools& tools, const std::string& text) {
    if (!ParseResizeSize(text, tools.ResizeWidth, tools.ResizeHeight))
        return "WIDTHxHEIGHT, each 1.." + std::to_string(kMaxResizeSide);
    return kTaken;
}

std::string Method(ImageTools& tools, const std::string& text) {
    const auto method = ParseResampleMethod(text);
    if (!method)
        return "nearest, bilinear or bicubic";
    tools.ResizeMethod = *method;
    return kTaken;
}

std::string Flag(bool& target, bool value) {
    target = value;
    return kTaken;
}

std::string NonEmptyPath(std::string& target, const std::string& text) {
    if (text.empty())
        return "a non-empty path";
    target = text;
    return kTaken;
}

using S = Section;
using O = Options;
using V = const std::string&;

// long name, short letter, value, section, help text, setter
const OptionRow kRows[] = {
    {"strength", 's', "N", S::Strength,
     "simple mode: blotch N, artifacts N, contrast 0,\ncrispness N x 0.2",
     [](O& o, V v) { return Strength(o, v); }},
    {"blotch", 0, "N", S::Strength,
     "\"Blotchy look removal\" (default: suggested by\nthe file's tables)",
     [](O& o, V v) { return Slider(o, &SliderPositions::Blotch, kGivenBlotch, v); }},
    {"artifacts", 0, "N", S::Strength, "\"Artifacts removal\" (default: suggested)",
     [](O& o, V v) { return Slider(o, &SliderPositions::Artifacts, kGivenArtifacts, v); }},
    {"contrast", 0, "N", S::Strength, "\"Contrast increase\" (default 0)",
     [](O& o, V v) { return Slider(o, &SliderPositions::Contrast, kGivenContrast, v); }},
    {"crispness", 0, "N", S::Strength, "\"Crispness\", added grain (default 0: none)",
     [](O& o, V v) { return Slider(o, &SliderPositions::Crispness, kGivenCrispness, v); }},
    {"no-faithful", 0, nullptr, S::Strength,
     "leave out the faithful step, which brings the repair\n"
     "back within the file's own quantisation steps: the\n"
     "result is then the desktop's \"Process\" at these\n"
     "positions (the desktop's defaults: -s 20 or\n"
     "--blotch 20 --artifacts 20 --contrast 0 --crispness 4)",
     [](O& o, V) { return Flag(o.Faithful, false); }},
    {"seed", 0, "N", S::Strength, "state of the noise generator before each file (default 1)",
     [](O& o, V v) { return Integer(o.Seed, v, 0, 0xFFFFFFFFLL); }},

    {"files-from", 0, "FILE", S::Inputs,
     "also repair the files FILE lists, one path a line (-:\n"
     "standard input); below an output folder each keeps\nthe folder its path names",
     [](O& o, V v) { return NonEmptyPath(o.FilesFrom, v); }},
    {"null", '0', nullptr, S::Inputs, "the --files-from list ends its paths in NUL characters",
     [](O& o, V) { return Flag(o.NullSeparated, true); }},
    {"recursive", 'r', nullptr, S::Inputs,
     "a folder input stands for every .jpg and .jpeg file below\n"
     "it; with an output folder, its tree is mirrored there",
     [](O& o, V) { return Flag(o.Recursive, true); }},

    {"output", 'o', "PATH", S::Output,
     "output file for one input, or a folder (made when missing)\n"
     "when PATH ends in / or there are several inputs;\n"
     "- writes to standard output; default: NAME.repaired.png\nbeside the input",
     [](O& o, V v) { return NonEmptyPath(o.Output, v); }},
    {"format", 'f', "FMT", S::Output,
     "bmp, jpg or png; default: from the output's extension,\nelse png",
     [](O& o, V v) { return Format(o.Format, v); }},
    {"quality", 0, "N", S::Output, "JPEG quality 1..100 (default 100)",
     [](O& o, V v) { return Integer(o.Quality, v, 1, 100); }},
    {"no-exif", 0, nullptr, S::Output, "do not carry the source's EXIF block into the output",
     [](O& o, V) { return Flag(o.KeepExif, false); }},
    {"strip", 0, nullptr, S::Output,
     "carry none of the source's metadata (EXIF, XMP, colour\nprofile, IPTC, comments)",
     [](O& o, V) { return Flag(o.Strip, true); }},
    {"png-compression", 0, "N", S::Output,
     "PNG compression 0 (fastest) .. 9 (smallest, smaller than\nzlib's best); default 7",
     [](O& o, V v) { return Integer(o.PngCompression, v, 0, 9); }},
    {"force", 0, nullptr, S::Output, "overwrite existing output files (input files never)",
     [](O& o, V) { return Flag(o.Force, true); }},
    {"skip-existing", 0, nullptr, S::Output,
     "leave an input whose output exists alone; it counts as\ndone (for resuming a batch)",
     [](O& o, V) { return Flag(o.SkipExisting, true); }},

    {"median", 0, "R", S::Tools, "median noise reduction of radius R (1..10)",
     [](O& o, V v) { return Median(o.Tools, v); }},
    {"median-shape", 0, "SHAPE", S::Tools, "square, round, x or plus (default square)",
     [](O& o, V v) { return MedianShape(o.Tools, v); }},
    {"resize", 0, "WxH", S::Tools, "resize to W x H pixels (each 1..5000), after any median",
     [](O& o, V v) { return Resize(o.Tools, v); }},
    {"method", 0, "M", S::Tools,
     "nearest, bilinear or bicubic (default bicubic); pictures\n"
     "narrower or lower than 4 pixels are resized by nearest",
     [](O& o, V v) { return Method(o.Tools, v); }},

    {"jobs", 'j', "N", S::Running, "files repaired in parallel (default: number of processors)",
     [](O& o, V v) { return Integer(o.Jobs, v, 1, 1024); }},
    {"threads", 0, "N", S::Running,
     "threads repairing each file (default: the processors\n"
     "shared out among the files repaired at once)",
     [](O& o, V v) { return Integer(o.Threads, v, 1, 1024); }},
    {"max-megapixels", 0, "N", S::Running,
     "refuse pictures larger than N megapixels (default: as\n"
     "large as the repair's 1 GiB of working memory allows)",
     [](O& o, V v) { return Integer(o.MaxMegapixels, v, 1, 1000000); }},
    {"report", 0, "FILE", S::Running,
     "write one JSON object a line to FILE for each input:\n"
     "input, output, status (ok, failed, damaged, skipped),\n"
     "error, width, height, seconds; - is standard output",
     [](O& o, V v) { return NonEmptyPath(o.Report, v); }},
    {"quiet", 'q', nullptr, S::Running, "no progress bar",
     [](O& o, V) { return Flag(o.Quiet, true); }},
    {"help", 'h', nullptr, S::Running, "show this help and exit", nullptr, ParseStatus::Help},
    {"version", 'V', nullptr, S::Running, "show the version and exit", nullptr,
     ParseStatus::Version},
};

} // namespace

const char* SectionHeading(Section section) {
    switch (section) {
    case Section::Strength:
        return "Repair strength (positions 0..100):";
    case Section::Inputs:
        return "Inputs (- reads standard input):";
    case Section::Output:
        return "Output:";
    case Section::Tools:
        return "Picture tools (applied to the repaired picture before it is saved):";
    case Section::Running:
        break;
    }
    return "Running:";
}

std::span<const OptionRow> OptionTable() {
    return kRows;
}

} // namespace cli
