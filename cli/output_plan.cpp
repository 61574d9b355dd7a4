#include "cli/output_plan.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "cli/standard_streams.h"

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

bool IsPictureName(const fs::path& name) {
    const std::string ext = Lower(name.extension().string());
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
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

OutputPlan PlanOutputs(const Options& options, const InputList& inputs) {
    OutputPlan plan;
    std::error_code ec;
    const std::string& output = options.Output;
    const bool toStdout = output == kStandardStream;
    if (toStdout && (inputs.Files.size() != 1 || inputs.FromFolders)) {
        plan.UsageError = "--output - takes exactly one input";
        return plan;
    }
    // An output folder: one that exists, a path ending in "/", or the one place several
    // inputs can go; a missing one is made before the repairs start.
    const bool existingDirectory = !output.empty() && fs::is_directory(output, ec);
    const bool several = inputs.Files.size() > 1 || inputs.FromFolders;
    const bool toDirectory =
        !output.empty() && !toStdout && (existingDirectory || output.back() == '/' || several);
    if (toDirectory && !existingDirectory && output.back() != '/' &&
        (fs::exists(fs::symlink_status(output, ec)) || IsPictureName(output))) {
        // "-o result.png a.jpg b.jpg" is a mistake, not a request for a folder "result.png".
        plan.UsageError =
            "with several inputs, --output must name an existing directory or a "
            "new one (" +
            output + " is " +
            (fs::exists(fs::symlink_status(output, ec)) ? "a file" : "a picture's name") + ")";
        return plan;
    }
    if (toDirectory)
        plan.OutputFolder = output;

    std::vector<std::string> inputPaths;
    for (const InputFile& in : inputs.Files)
        inputPaths.push_back(in.Path);

    std::map<std::string, std::string> claimed; // output location -> input that claimed it
    for (const InputFile& in : inputs.Files) {
        const std::string& input = in.Path;
        PlannedFile file;
        file.Input = input;
        const bool fromStdin = input == kStandardStream;
        if (fromStdin && output.empty()) {
            plan.UsageError = "standard input needs --output (a file, a folder, or - for "
                              "standard output)";
            return plan;
        }
        fs::path out;
        if (toStdout) {
            file.Format =
                options.Format == OutputFormat::Unset ? OutputFormat::Png : options.Format;
            out = kStandardStream;
        } else if (output.empty() || toDirectory) {
            file.Format =
                options.Format == OutputFormat::Unset ? OutputFormat::Png : options.Format;
            const fs::path dir =
                toDirectory ? fs::path(output) / in.Subfolder : fs::path(input).parent_path();
            out = dir / DefaultName(fromStdin ? "stdin" : input, file.Format);
        } else {
            out = output;
            file.Format =
                options.Format == OutputFormat::Unset ? FormatOfName(out) : options.Format;
        }
        file.Output = out.string();

        file.Error = in.Error;
        // A pipe is not opened here: opening and closing it would end its writer.
        if (file.Error.empty() && !IsStreamInput(input))
            file.Error = CheckInput(input);
        if (file.Error.empty() && !toStdout) {
            // Never write over an input, whatever --force says; equivalent() also sees
            // through links and different spellings of one path.
            for (const std::string& other : inputPaths) {
                if (other != kStandardStream && fs::equivalent(out, other, ec)) {
                    file.Error = "the output " + file.Output +
                                 " is an input file; input files are never overwritten";
                    break;
                }
            }
        }
        if (file.Error.empty() && !toStdout) {
            const std::string key = LocationKey(out);
            if (const auto it = claimed.find(key); it != claimed.end())
                file.Error =
                    "the output " + file.Output + " is already the output of " + it->second;
            else
                claimed.emplace(key, input);
        }
        if (file.Error.empty() && !toStdout && !options.Force &&
            fs::exists(fs::symlink_status(out, ec))) {
            if (options.SkipExisting)
                file.Skip = true;
            else
                file.Error = file.Output + " already exists (use --force to overwrite it)";
        }
        plan.Files.push_back(std::move(file));
    }
    return plan;
}

void MakeOutputFolders(OutputPlan& plan) {
    // Only an output folder is made; a file named by -o goes into a folder that exists.
    if (plan.OutputFolder.empty())
        return;
    std::error_code ec;
    if (!fs::is_directory(plan.OutputFolder, ec)) {
        fs::create_directories(plan.OutputFolder, ec);
        if (ec) {
            const std::string why =
                "cannot create the folder " + plan.OutputFolder + " (" + ec.message() + ")";
            for (PlannedFile& file : plan.Files)
                if (file.Error.empty() && !file.Skip)
                    file.Error = why;
            return;
        }
    }
    for (PlannedFile& file : plan.Files) {
        if (!file.Error.empty() || file.Skip || file.Output == kStandardStream)
            continue;
        const fs::path parent = fs::path(file.Output).parent_path();
        if (parent.empty() || fs::is_directory(parent, ec))
            continue;
        fs::create_directories(parent, ec);
        if (ec)
            file.Error = "cannot create the folder " + parent.string() + " (" + ec.message() + ")";
    }
}

} // namespace cli
