#include "cli/output_plan.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

namespace cli {
namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The format a named output gets when -f is not given: its extension, else PNG.
OutputFormat FormatOfName(const fs::path& name) {
    const std::string ext = Lower(name.extension().string());
    if (ext == ".jpg" || ext == ".jpeg")
        return OutputFormat::Jpg;
    if (ext == ".bmp")
        return OutputFormat::Bmp;
    return OutputFormat::Png;
}

fs::path DefaultName(const fs::path& input, OutputFormat format) {
    return input.stem().string() + ".repaired." + FormatExtension(format);
}

// A spelling-independent key for one file location, so that "a/../x.png" and "x.png"
// count as the same output.
std::string LocationKey(const fs::path& p) {
    std::error_code ec;
    fs::path full = fs::weakly_canonical(fs::absolute(p, ec), ec);
    if (ec)
        full = fs::absolute(p, ec).lexically_normal();
    return full.string();
}

std::string CheckInput(const std::string& input) {
    std::error_code ec;
    if (fs::is_directory(input, ec))
        return "is a directory, not a JPEG file";
    std::FILE* f = std::fopen(input.c_str(), "rb");
    if (f == nullptr)
        return std::string("cannot open the file (") + std::strerror(errno) + ")";
    std::fclose(f);
    return {};
}

} // namespace

const char* FormatExtension(OutputFormat format) {
    switch (format) {
    case OutputFormat::Bmp:
        return "bmp";
    case OutputFormat::Jpg:
        return "jpg";
    default:
        return "png";
    }
}

OutputPlan PlanOutputs(const Options& options) {
    OutputPlan plan;
    std::error_code ec;
    const bool toDirectory = !options.Output.empty() && fs::is_directory(options.Output, ec);
    if (!options.Output.empty() && !toDirectory && options.Inputs.size() > 1) {
        plan.UsageError = "with several inputs, --output must name an existing directory";
        return plan;
    }

    std::map<std::string, std::string> claimed; // output location -> input that claimed it
    for (const std::string& input : options.Inputs) {
        PlannedFile file;
        file.Input = input;
        fs::path out;
        if (options.Output.empty() || toDirectory) {
            file.Format =
                options.Format == OutputFormat::Unset ? OutputFormat::Png : options.Format;
            const fs::path dir =
                toDirectory ? fs::path(options.Output) : fs::path(input).parent_path();
            out = dir / DefaultName(input, file.Format);
        } else {
            out = options.Output;
            file.Format =
                options.Format == OutputFormat::Unset ? FormatOfName(out) : options.Format;
        }
        file.Output = out.string();

        file.Error = CheckInput(input);
        if (file.Error.empty()) {
            // Never write over an input, whatever --force says; equivalent() also sees
            // through links and different spellings of one path.
            for (const std::string& other : options.Inputs) {
                if (fs::equivalent(out, other, ec)) {
                    file.Error = "the output " + file.Output +
                                 " is an input file; input files are never overwritten";
                    break;
                }
            }
        }
        if (file.Error.empty()) {
            const std::string key = LocationKey(out);
            if (const auto it = claimed.find(key); it != claimed.end())
                file.Error =
                    "the output " + file.Output + " is already the output of " + it->second;
            else
                claimed.emplace(key, input);
        }
        if (file.Error.empty() && !options.Force && fs::exists(fs::symlink_status(out, ec)))
            file.Error = file.Output + " already exists (use --force to overwrite it)";
        plan.Files.push_back(std::move(file));
    }
    return plan;
}

} // namespace cli
