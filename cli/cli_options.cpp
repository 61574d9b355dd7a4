#include "cli/cli_options.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

namespace cli {
namespace {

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

std::optional<OutputFormat> ParseFormat(const std::string& text) {
    if (text == "bmp")
        return OutputFormat::Bmp;
    if (text == "jpg" || text == "jpeg")
        return OutputFormat::Jpg;
    if (text == "png")
        return OutputFormat::Png;
    return std::nullopt;
}

enum class Opt {
    Strength,
    Blotch,
    Artifacts,
    Contrast,
    Crispness,
    Seed,
    Output,
    Format,
    Quality,
    Jobs,
    Threads,
    NoExif,
    Force,
    Quiet,
    Median,
    MedianShape,
    Resize,
    Method,
    Help,
    Version
};

struct OptionSpec {
    const char* Long;
    char Short; // 0: none
    bool TakesValue;
    Opt Id;
};

constexpr OptionSpec kOptions[] = {
    {"strength", 's', true, Opt::Strength}, {"blotch", 0, true, Opt::Blotch},
    {"artifacts", 0, true, Opt::Artifacts}, {"contrast", 0, true, Opt::Contrast},
    {"crispness", 0, true, Opt::Crispness}, {"seed", 0, true, Opt::Seed},
    {"output", 'o', true, Opt::Output},     {"format", 'f', true, Opt::Format},
    {"quality", 0, true, Opt::Quality},     {"jobs", 'j', true, Opt::Jobs},
    {"threads", 0, true, Opt::Threads},     {"no-exif", 0, false, Opt::NoExif},
    {"force", 0, false, Opt::Force},        {"quiet", 0, false, Opt::Quiet},
    {"median", 0, true, Opt::Median},       {"median-shape", 0, true, Opt::MedianShape},
    {"resize", 0, true, Opt::Resize},       {"method", 0, true, Opt::Method},
    {"help", 'h', false, Opt::Help},        {"version", 0, false, Opt::Version},
};

const OptionSpec* FindLong(const std::string& name) {
    for (const OptionSpec& spec : kOptions)
        if (name == spec.Long)
            return &spec;
    return nullptr;
}

const OptionSpec* FindShort(char c) {
    for (const OptionSpec& spec : kOptions)
        if (spec.Short != 0 && spec.Short == c)
            return &spec;
    return nullptr;
}

ParseResult UsageError(std::string message) {
    ParseResult result;
    result.Status = ParseStatus::UsageError;
    result.Error = std::move(message);
    return result;
}

} // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.Opts;
    std::optional<int> strength;
    bool advanced = false;
    bool optionsEnded = false;
    bool shapeGiven = false;
    bool methodGiven = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            o.Inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        const OptionSpec* spec = nullptr;
        std::optional<std::string> attached; // value given as --name=value or -xVALUE
        std::string shownName;
        if (arg[1] == '-') {
            std::string name = arg.substr(2);
            if (const auto eq = name.find('='); eq != std::string::npos) {
                attached = name.substr(eq + 1);
                name.resize(eq);
            }
            spec = FindLong(name);
            shownName = "--" + name;
        } else {
            spec = FindShort(arg[1]);
            shownName = arg.substr(0, 2);
            if (arg.size() > 2)
                attached = arg.substr(2);
        }
        if (spec == nullptr)
            return UsageError("unknown option " + shownName);

        std::string value;
        if (spec->TakesValue) {
            if (attached) {
                value = *attached;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return UsageError("option " + shownName + " needs a value");
            }
        } else if (attached) {
            return UsageError("option " + shownName + " takes no value");
        }

        auto position = [&](int& target) -> bool {
            const auto v = ParseInteger(value, 0, 100);
            if (!v)
                return false;
            target = static_cast<int>(*v);
            return true;
        };
        const std::string badValue = "invalid value '" + value + "' for " + shownName;

        switch (spec->Id) {
        case Opt::Strength: {
            int s = 0;
            if (!position(s))
                return UsageError(badValue + " (expected 0..100)");
            strength = s;
            break;
        }
        case Opt::Blotch:
        case Opt::Artifacts:
        case Opt::Contrast:
        case Opt::Crispness: {
            int* target = spec->Id == Opt::Blotch      ? &o.Positions.Blotch
                          : spec->Id == Opt::Artifacts ? &o.Positions.Artifacts
                          : spec->Id == Opt::Contrast  ? &o.Positions.Contrast
                                                       : &o.Positions.Crispness;
            if (!position(*target))
                return UsageError(badValue + " (expected 0..100)");
            advanced = true;
            break;
        }
        case Opt::Seed: {
            const auto v = ParseInteger(value, 0, 0xFFFFFFFFLL);
            if (!v)
                return UsageError(badValue + " (expected 0..4294967295)");
            o.Seed = static_cast<std::uint32_t>(*v);
            break;
        }
        case Opt::Output:
            if (value.empty())
                return UsageError("option " + shownName + " needs a non-empty path");
            o.Output = value;
            break;
        case Opt::Format: {
            const auto f = ParseFormat(value);
            if (!f)
                return UsageError(badValue + " (expected bmp, jpg or png)");
            o.Format = *f;
            break;
        }
        case Opt::Quality: {
            const auto v = ParseInteger(value, 1, 100);
            if (!v)
                return UsageError(badValue + " (expected 1..100)");
            o.Quality = static_cast<int>(*v);
            break;
        }
        case Opt::Jobs: {
            const auto v = ParseInteger(value, 1, 1024);
            if (!v)
                return UsageError(badValue + " (expected 1..1024)");
            o.Jobs = static_cast<int>(*v);
            break;
        }
        case Opt::Threads: {
            const auto v = ParseInteger(value, 1, 1024);
            if (!v)
                return UsageError(badValue + " (expected 1..1024)");
            o.Threads = static_cast<int>(*v);
            break;
        }
        case Opt::NoExif:
            o.KeepExif = false;
            break;
        case Opt::Force:
            o.Force = true;
            break;
        case Opt::Quiet:
            o.Quiet = true;
            break;
        case Opt::Median: {
            const auto v = ParseInteger(value, kMinMedianRadius, kMaxMedianRadius);
            if (!v)
                return UsageError(badValue + " (expected " + std::to_string(kMinMedianRadius) +
                                  ".." + std::to_string(kMaxMedianRadius) + ")");
            o.Tools.MedianRadius = static_cast<int>(*v);
            break;
        }
        case Opt::MedianShape: {
            const auto shape = ParseMedianShape(value);
            if (!shape)
                return UsageError(badValue + " (expected square, round, x or plus)");
            o.Tools.MedianShape = *shape;
            shapeGiven = true;
            break;
        }
        case Opt::Resize:
            if (!ParseResizeSize(value, o.Tools.ResizeWidth, o.Tools.ResizeHeight))
                return UsageError(badValue + " (expected WIDTHxHEIGHT, each 1.." +
                                  std::to_string(kMaxResizeSide) + ")");
            break;
        case Opt::Method: {
            const auto method = ParseResampleMethod(value);
            if (!method)
                return UsageError(badValue + " (expected nearest, bilinear or bicubic)");
            o.Tools.ResizeMethod = *method;
            methodGiven = true;
            break;
        }
        case Opt::Help:
            result.Status = ParseStatus::Help;
            return result;
        case Opt::Version:
            result.Status = ParseStatus::Version;
            return result;
        }
    }

    if (strength && advanced)
        return UsageError(
            "--strength cannot be combined with --blotch, --artifacts, --contrast or --crispness");
    // A shape or method without its tool would silently do nothing; say so instead.
    if (shapeGiven && o.Tools.MedianRadius == 0)
        return UsageError("--median-shape needs --median");
    if (methodGiven && o.Tools.ResizeWidth == 0)
        return UsageError("--method needs --resize");
    if (strength) {
        // The simple mode's coupling: one position drives all four sliders.
        o.Positions.Blotch = *strength;
        o.Positions.Artifacts = *strength;
        o.Positions.Contrast = 0;
        o.Positions.Crispness = static_cast<int>(*strength * 0.2);
    }
    if (o.Inputs.empty())
        return UsageError("no input file given");
    return result;
}

std::string UsageText() {
    return "Usage: quellmark-cli [options] INPUT.jpg...\n"
           "Repairs the compression artifacts of JPEG photographs, as the desktop program's\n"
           "\"Process\" does, and saves each result.\n"
           "\n"
           "Repair strength (positions 0..100):\n"
           "  -s, --strength N    simple mode: blotch N, artifacts N, contrast 0,\n"
           "                      crispness N x 0.2\n"
           "      --blotch N      \"Blotchy look removal\" (default 20)\n"
           "      --artifacts N   \"Artifacts removal\" (default 20)\n"
           "      --contrast N    \"Contrast increase\" (default 0)\n"
           "      --crispness N   \"Crispness\" (default 4)\n"
           "      --seed N        state of the noise generator before each file (default 1)\n"
           "\n"
           "Output:\n"
           "  -o, --output PATH   output file for one input, or an existing directory;\n"
           "                      default: NAME.repaired.png beside the input\n"
           "  -f, --format FMT    bmp, jpg or png; default: from the output's extension,\n"
           "                      else png\n"
           "      --quality N     JPEG quality 1..100 (default 100)\n"
           "      --no-exif       do not carry the source's EXIF block into a JPEG output\n"
           "      --force         overwrite existing output files (input files never)\n"
           "\n"
           "Picture tools (applied to the repaired picture before it is saved):\n"
           "      --median R      median noise reduction of radius R (1..10)\n"
           "      --median-shape SHAPE\n"
           "                      square, round, x or plus (default square)\n"
           "      --resize WxH    resize to W x H pixels (each 1..5000), after any median\n"
           "      --method M      nearest, bilinear or bicubic (default bicubic); pictures\n"
           "                      narrower or lower than 4 pixels are resized by nearest\n"
           "\n"
           "Running:\n"
           "  -j, --jobs N        files repaired in parallel (default: number of processors)\n"
           "      --threads N     threads repairing each file (default: the processors\n"
           "                      shared out among the files repaired at once)\n"
           "      --quiet         no progress bar\n"
           "  -h, --help          show this help and exit\n"
           "      --version       show the version and exit\n"
           "\n"
           "Exit status: 0 when every file was repaired, 1 when some failed, 2 for a usage\n"
           "error.\n";
}

} // namespace cli
