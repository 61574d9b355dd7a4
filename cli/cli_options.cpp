// The parser of quellmark-cli: glibc's getopt_long over the option table, so the tool takes
// what users of GNU tools type (grouped short options "-qj4", unambiguous abbreviations
// "--qual", "--name=value", "--" ending the options), with our own one-line messages.
#include "cli/cli_options.h"

#include <getopt.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/option_table.h"

namespace cli {
namespace {

// getopt_long returns a short option as its letter and a long one as this plus its row.
constexpr int kLongBase = 256;

ParseResult UsageError(std::string message) {
    ParseResult result;
    result.Status = ParseStatus::UsageError;
    result.Error = std::move(message);
    return result;
}

const OptionRow* RowOfCode(int code) {
    const auto rows = OptionTable();
    if (code >= kLongBase && code - kLongBase < static_cast<int>(rows.size()))
        return &rows[static_cast<std::size_t>(code - kLongBase)];
    for (const OptionRow& row : rows)
        if (row.Short != 0 && row.Short == code)
            return &row;
    return nullptr;
}

// The option as the messages name it: the letter if it was given short, else the whole long
// name, so an abbreviation is named as what it stood for.
std::string ShownName(int code, const OptionRow& row) {
    return code >= kLongBase ? std::string("--") + row.Long : std::string("-") + row.Short;
}

// getopt_long says only "unknown" for a long name it could not take; tell an ambiguous
// abbreviation apart and list what it could mean.
std::string UnknownLong(const std::string& arg) {
    std::string name =
        arg.substr(2, arg.find('=') == std::string::npos ? std::string::npos : arg.find('=') - 2);
    std::string candidates;
    int matches = 0;
    for (const OptionRow& row : OptionTable()) {
        if (std::string(row.Long).rfind(name, 0) == 0) {
            candidates += (matches++ == 0 ? "--" : ", --") + std::string(row.Long);
        }
    }
    if (matches > 1)
        return "option --" + name + " is ambiguous (" + candidates + ")";
    return "unknown option --" + name;
}

bool Given(const std::vector<bool>& given, const char* longName) {
    const auto rows = OptionTable();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (std::string(rows[i].Long) == longName)
            return given[i];
    return false;
}

// Rules between options, checked once all are read.
std::string CrossCheck(const Options& o, const std::vector<bool>& given) {
    if (Given(given, "strength") && (Given(given, "blotch") || Given(given, "artifacts") ||
                                     Given(given, "contrast") || Given(given, "crispness")))
        return "--strength cannot be combined with --blotch, --artifacts, --contrast or "
               "--crispness";
    // A shape or method without its tool would silently do nothing; say so instead.
    if (Given(given, "median-shape") && o.Tools.MedianRadius == 0)
        return "--median-shape needs --median";
    if (Given(given, "method") && o.Tools.ResizeWidth == 0)
        return "--method needs --resize";
    if (o.NullSeparated && o.FilesFrom.empty())
        return "--null needs --files-from";
    if (o.SkipExisting && o.Force)
        return "--skip-existing cannot be combined with --force";
    // Standard input can be read once: as one input, or as the list.
    const auto stdinInputs = std::count(o.Inputs.begin(), o.Inputs.end(), "-");
    if (stdinInputs + (o.FilesFrom == "-" ? 1 : 0) > 1)
        return "standard input can be read only once (as one input or as the --files-from list)";
    if (o.Output == "-" && o.Report == "-")
        return "--output - and --report - cannot both use standard output";
    if (o.Inputs.empty() && o.FilesFrom.empty())
        return "no input file given";
    return {};
}

} // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    const auto rows = OptionTable();
    std::vector<option> longOptions;
    // "-": operands come back in place (code 1), whatever POSIXLY_CORRECT says; ":": a
    // missing value is told apart from an unknown option, and getopt prints nothing.
    std::string shortOptions = "-:";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const OptionRow& row = rows[i];
        longOptions.push_back({row.Long, row.Arg ? required_argument : no_argument, nullptr,
                               kLongBase + static_cast<int>(i)});
        if (row.Short != 0) {
            shortOptions += row.Short;
            if (row.Arg)
                shortOptions += ':';
        }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt wants writable argument strings and a program name in front.
    std::vector<std::string> storage;
    storage.reserve(args.size() + 1);
    storage.push_back("quellmark-cli");
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

    ParseResult result;
    Options& o = result.Opts;
    std::vector<bool> given(rows.size(), false);
    optind = 0; // 0, not 1: glibc starts afresh, so the parser may run more than once
    opterr = 0;
    for (;;) {
        const int code =
            getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (code == -1)
            break;
        if (code == 1) {
            o.Inputs.push_back(optarg);
            continue;
        }
        if (code == '?' || code == ':') {
            const OptionRow* row = RowOfCode(optopt);
            if (row == nullptr && optopt == 0)
                return UsageError(UnknownLong(argv[optind - 1]));
            if (row == nullptr)
                return UsageError(std::string("unknown option -") + static_cast<char>(optopt));
            const std::string name = ShownName(optopt, *row);
            return UsageError("option " + name +
                              (code == ':' ? " needs a value" : " takes no value"));
        }
        const OptionRow* row = RowOfCode(code);
        if (row == nullptr) // cannot happen: every code comes from the table
            return UsageError("unknown option");
        given[static_cast<std::size_t>(row - rows.data())] = true;
        if (row->Ends != ParseStatus::Run) {
            result.Status = row->Ends;
            return result;
        }
        const std::string value = optarg ? optarg : "";
        if (const std::string expected = row->Set(o, value); !expected.empty())
            return UsageError("invalid value '" + value + "' for " + ShownName(code, *row) +
                              " (expected " + expected + ")");
    }
    for (int i = optind; i < argc; ++i) // what follows "--"
        o.Inputs.push_back(argv[static_cast<std::size_t>(i)]);

    if (std::string problem = CrossCheck(o, given); !problem.empty())
        return UsageError(std::move(problem));
    return result;
}

std::string UsageText() {
    // The left column is this wide; a longer name puts its help on the next line.
    constexpr std::size_t kColumn = 22;
    std::string text =
        "Usage: quellmark-cli [options] INPUT.jpg...\n"
        "Repairs the compression artifacts of JPEG photographs and saves each result. By\n"
        "default: the positions the file's tables suggest, no grain, and the faithful\n"
        "step; with --no-faithful, the desktop program's \"Process\" at the positions.\n";
    const auto rows = OptionTable();
    for (int s = 0; s < kSectionCount; ++s) {
        text += std::string("\n") + SectionHeading(Section(s)) + "\n";
        for (const OptionRow& row : rows) {
            if (row.Group != Section(s))
                continue;
            std::string left = row.Short ? std::string("  -") + row.Short + ", --" : "      --";
            left += row.Long;
            if (row.Arg)
                left += std::string(" ") + row.Arg;
            left = left.size() + 2 > kColumn ? left + "\n" + std::string(kColumn, ' ')
                                             : left + std::string(kColumn - left.size(), ' ');
            std::string help = row.Help;
            for (std::size_t nl = help.find('\n'); nl != std::string::npos;
                 nl = help.find('\n', nl + 1))
                help.insert(nl + 1, kColumn, ' ');
            text += left + help + "\n";
        }
    }
    text += "\nExit status: 0 when every file was repaired (or skipped by --skip-existing),\n"
            "1 when some failed, 2 for a usage error.\n";
    return text;
}

} // namespace cli
