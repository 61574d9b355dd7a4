// Build-time helper: copies a scdoc manual page from standard input to standard output,
// replacing the line "{{options}}" with the options of quellmark-cli's table, so the manual
// lists exactly the options the parser takes. Not installed.
#include <iostream>
#include <string>

#include "cli/option_table.h"

namespace {

// scdoc reads '*', '_' and '\' as markup; the help texts mean them literally.
std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '*' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

void WriteOptions(std::ostream& out) {
    for (int s = 0; s < cli::kSectionCount; ++s) {
        std::string heading = cli::SectionHeading(cli::Section(s));
        if (!heading.empty() && heading.back() == ':')
            heading.pop_back();
        out << "## " << Escape(heading) << "\n\n";
        for (const cli::OptionRow& row : cli::OptionTable()) {
            if (row.Group != cli::Section(s))
                continue;
            if (row.Short)
                out << "*-" << row.Short << "*, ";
            out << "*--" << Escape(row.Long) << "*";
            if (row.Arg)
                out << " _" << Escape(row.Arg) << "_";
            // The terminal's line breaks of the help text are not the manual's.
            std::string help = row.Help;
            for (char& c : help)
                if (c == '\n')
                    c = ' ';
            out << "\n\t" << Escape(help) << "\n\n";
        }
    }
}

} // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "{{options}}")
            WriteOptions(std::cout);
        else
            std::cout << line << '\n';
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
