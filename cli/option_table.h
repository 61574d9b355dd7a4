// The options of quellmark-cli, one row each: the parser, --help, and the tests of the manual
// page and the completion all read this one table, so an option is added by adding its row.
#pragma once

#include <span>
#include <string>

#include "cli/cli_options.h"

namespace cli {

// The headings --help lists the options under, in this order.
enum class Section { Strength, Inputs, Output, Tools, Running };
inline constexpr int kSectionCount = 5;
// "Output:" and the like.
const char* SectionHeading(Section section);

// Stores an option's value in the options. Returns empty when the value was taken, else
// what was expected instead ("1..100"), which the parser turns into a usage error.
using OptionSetter = std::string (*)(Options& options, const std::string& value);

struct OptionRow {
    const char* Long; // the long name without "--"
    char Short;       // the short letter, 0 for none
    const char* Arg;  // the value's name in --help, nullptr for an option without a value
    Section Group;
    const char* Help; // the --help text, '\n' between its lines
    OptionSetter Set;
    ParseStatus Ends = ParseStatus::Run; // Help, Version: stops parsing with that status
};

std::span<const OptionRow> OptionTable();

} // namespace cli
