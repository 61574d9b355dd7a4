#include "cli/input_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace cli {
namespace fs = std::filesystem;

namespace {

// One entry per line (or per NUL with -0); an empty entry names nothing and is dropped, so
// a list ending in a newline has no phantom last entry.
std::vector<std::string> SplitList(std::istream& in, char separator) {
    std::vector<std::string> entries;
    std::string entry;
    while (std::getline(in, entry, separator))
        if (!entry.empty())
            entries.push_back(entry);
    return entries;
}

// Every .jpg/.jpeg file below `folder`, sorted so a run's order does not depend on the file
// system's. Links to folders are not followed (no loops); links to files are taken.
void WalkFolder(const std::string& folder, const std::string& skipFolder,
                std::vector<InputFile>& out) {
    std::error_code ec;
    const fs::path root(folder);
    const fs::path skip = skipFolder.empty() ? fs::path() : fs::weakly_canonical(skipFolder, ec);
    std::vector<InputFile> found;
    fs::recursive_directory_iterator it(root, ec), end;
    if (ec) {
        out.push_back({folder, {}, "cannot read the folder (" + ec.message() + ")"});
        return;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) {
            out.push_back(
                {it->path().string(), {}, "cannot read the folder (" + ec.message() + ")"});
            ec.clear();
            continue;
        }
        std::error_code kindError;
        if (it->is_directory(kindError)) {
            if (!skip.empty() && fs::weakly_canonical(it->path(), kindError) == skip)
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(kindError) || !HasJpegExtension(it->path().filename().string()))
            continue;
        InputFile file;
        file.Path = it->path().string();
        file.Subfolder = it->path().parent_path().lexically_relative(root).string();
        if (file.Subfolder == ".")
            file.Subfolder.clear();
        found.push_back(std::move(file));
    }
    std::sort(found.begin(), found.end(),
              [](const InputFile& a, const InputFile& b) { return a.Path < b.Path; });
    out.insert(out.end(), found.begin(), found.end());
}

// A listed file keeps its folder below an output folder, as rsync --files-from keeps it:
// "photos/2024/IMG_1.JPG" goes to DIR/photos/2024/, so the same name in two folders of a
// list never collides. An absolute path loses its leading "/"; a path that climbs out
// ("../x.jpg") keeps no folder.
std::string ListedFolder(const std::string& path) {
    const fs::path folder = fs::path(path).lexically_normal().relative_path().parent_path();
    if (folder.empty() || *folder.begin() == "..")
        return {};
    return folder.string();
}

} // namespace

bool HasJpegExtension(const std::string& name) {
    std::string ext = fs::path(name).extension().string();
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext == ".jpg" || ext == ".jpeg";
}

InputList GatherInputs(const Options& options, std::istream& standardInput,
                       const std::string& skipFolder) {
    InputList list;
    std::vector<std::string> paths = options.Inputs;
    const std::size_t operands = paths.size();
    if (!options.FilesFrom.empty()) {
        const char separator = options.NullSeparated ? '\0' : '\n';
        std::vector<std::string> listed;
        if (options.FilesFrom == "-") {
            listed = SplitList(standardInput, separator);
            if (standardInput.bad()) {
                list.UsageError = "cannot read the file list from standard input";
                return list;
            }
        } else {
            std::ifstream in(options.FilesFrom, std::ios::binary);
            if (!in) {
                list.UsageError = "cannot read the file list " + options.FilesFrom + " (" +
                                  std::strerror(errno) + ")";
                return list;
            }
            listed = SplitList(in, separator);
            if (in.bad()) {
                list.UsageError = "cannot read the file list " + options.FilesFrom;
                return list;
            }
        }
        paths.insert(paths.end(), listed.begin(), listed.end());
        list.FromFolders = true;
    }

    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        std::error_code ec;
        if (options.Recursive && path != "-" && fs::is_directory(path, ec)) {
            list.FromFolders = true;
            WalkFolder(path, skipFolder, list.Files);
        } else {
            list.Files.push_back({path, i < operands ? std::string() : ListedFolder(path), {}});
        }
    }
    return list;
}

} // namespace cli
