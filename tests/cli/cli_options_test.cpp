// The command line of quellmark-cli: usage errors stop before any file is touched.
#include <gtest/gtest.h>

#include "cli/cli_options.h"
#include "cli/option_table.h"
#include "cli_test_support.h"

namespace clitest {
namespace {

struct UsageCase {
    const char* Name;
    std::vector<std::string> Args; // "IN" and "IN2" stand for two sample files
    const char* Message;
};

std::ostream& operator<<(std::ostream& out, const UsageCase& c) {
    return out << c.Name;
}

class CliUsage : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsage, ExitsWithTwoAndNamesTheProblem) {
    const fs::path in = MakeSample("in.jpg"), in2 = MakeSample("in2.jpg");
    std::vector<std::string> args;
    for (const std::string& a : GetParam().Args)
        args.push_back(a == "IN" ? in.string() : a == "IN2" ? in2.string() : a);
    const auto before = std::distance(fs::directory_iterator(m_Dir), fs::directory_iterator());

    const RunResult r = RunTool(QUELLMARK_CLI, args);

    EXPECT_EQ(r.Exit, 2);
    EXPECT_NE(r.Err.find(std::string("quellmark-cli: ") + GetParam().Message), std::string::npos)
        << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Dir), fs::directory_iterator()), before)
        << "a usage error wrote a file";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    ::testing::Values(
        UsageCase{"NoInput", {}, "no input file given"},
        UsageCase{"OnlyOptions", {"--force", "-j", "2"}, "no input file given"},
        UsageCase{"UnknownLong", {"--bogus", "IN"}, "unknown option --bogus"},
        UsageCase{"UnknownShort", {"-x", "IN"}, "unknown option -x"},
        UsageCase{
            "StrengthAbove100", {"--strength", "101", "IN"}, "invalid value '101' for --strength"},
        UsageCase{"NegativeBlotch", {"--blotch", "-1", "IN"}, "invalid value '-1' for --blotch"},
        UsageCase{"TrailingText", {"--crispness=4x", "IN"}, "invalid value '4x' for --crispness"},
        UsageCase{"StrengthWithAdvanced",
                  {"-s", "50", "--contrast", "10", "IN"},
                  "--strength cannot be combined"},
        UsageCase{"QualityZero", {"--quality", "0", "IN"}, "invalid value '0' for --quality"},
        UsageCase{"QualityAbove100", {"--quality=101", "IN"}, "invalid value '101' for --quality"},
        UsageCase{"JobsZero", {"-j0", "IN"}, "invalid value '0' for -j"},
        UsageCase{"ThreadsZero", {"--threads", "0", "IN"}, "invalid value '0' for --threads"},
        UsageCase{
            "ThreadsNotANumber", {"--threads=all", "IN"}, "invalid value 'all' for --threads"},
        UsageCase{"UnknownFormat", {"-f", "gif", "IN"}, "invalid value 'gif' for -f"},
        UsageCase{"SeedNotANumber", {"--seed", "abc", "IN"}, "invalid value 'abc' for --seed"},
        UsageCase{"SeedTooLarge", {"--seed", "4294967296", "IN"}, "invalid value"},
        UsageCase{"MissingValue", {"IN", "--output"}, "option --output needs a value"},
        UsageCase{"FlagWithValue", {"--force=yes", "IN"}, "option --force takes no value"},
        UsageCase{"MedianZero", {"--median", "0", "IN"}, "invalid value '0' for --median"},
        UsageCase{"MedianAbove10", {"--median=11", "IN"}, "invalid value '11' for --median"},
        UsageCase{"MedianNotANumber", {"--median", "two", "IN"}, "invalid value 'two'"},
        UsageCase{"UnknownShape",
                  {"--median", "2", "--median-shape", "star", "IN"},
                  "invalid value 'star' for --median-shape"},
        UsageCase{"ShapeWithoutMedian",
                  {"--median-shape", "round", "IN"},
                  "--median-shape needs --median"},
        UsageCase{"ResizeWithoutHeight", {"--resize", "64", "IN"}, "invalid value '64'"},
        UsageCase{"ResizeEmptySide", {"--resize", "x64", "IN"}, "invalid value 'x64'"},
        UsageCase{"ResizeZero", {"--resize", "0x64", "IN"}, "invalid value '0x64'"},
        UsageCase{"ResizeNegative", {"--resize", "-8x64", "IN"}, "invalid value '-8x64'"},
        UsageCase{"ResizeTooLarge", {"--resize", "64x5001", "IN"}, "invalid value '64x5001'"},
        UsageCase{"ResizeTrailingText", {"--resize", "64x48x2", "IN"}, "invalid value"},
        UsageCase{"ResizeSigned", {"--resize", "+64x48", "IN"}, "invalid value '+64x48'"},
        UsageCase{"UnknownMethod",
                  {"--resize", "64x48", "--method", "lanczos", "IN"},
                  "invalid value 'lanczos' for --method"},
        UsageCase{"MethodWithoutResize", {"--method", "nearest", "IN"}, "--method needs --resize"},
        UsageCase{"ResizeMissingValue", {"IN", "--resize"}, "option --resize needs a value"},
        UsageCase{"AmbiguousAbbreviation",
                  {"--me", "2", "IN"},
                  "option --me is ambiguous (--median, --median-shape, --method)"},
        UsageCase{"AbbreviationNamedInFull", {"--qual=0", "IN"}, "invalid value '0' for --quality"},
        UsageCase{"AbbreviatedFlagWithValue", {"--forc=1", "IN"}, "option --force takes no value"},
        UsageCase{"GroupedMissingValue", {"IN", "-qj"}, "option -j needs a value"},
        UsageCase{"GroupedUnknownLetter", {"-qx", "IN"}, "unknown option -x"},
        UsageCase{"EmptyOutput", {"-o", "", "IN"}, "invalid value '' for -o"},
        UsageCase{"NullWithoutList", {"-0", "IN"}, "--null needs --files-from"},
        UsageCase{"SkipExistingWithForce",
                  {"--skip-existing", "--force", "IN"},
                  "--skip-existing cannot be combined with --force"},
        UsageCase{"StandardInputTwice", {"-", "-", "-o", "x.png"}, "standard input can be read"},
        UsageCase{"StandardInputAsInputAndList",
                  {"-", "--files-from", "-", "-o", "out/"},
                  "standard input can be read"},
        UsageCase{"StandardInputWithoutOutput", {"-"}, "standard input needs --output"},
        UsageCase{"StandardOutputForTwo", {"-o", "-", "IN", "IN2"}, "--output - takes exactly one"},
        UsageCase{"BothOnStandardOutput",
                  {"-o", "-", "--report", "-", "IN"},
                  "--output - and --report - cannot both use standard output"},
        UsageCase{"MissingList", {"--files-from", "no-such-list"}, "cannot read the file list"},
        UsageCase{"ReportOverAnInput", {"--report", "IN2", "IN", "IN2"}, "the report"},
        UsageCase{"UnwritableReport",
                  {"--report", "no-such-dir/r.jsonl", "IN"},
                  "cannot write the report no-such-dir/r.jsonl"},
        UsageCase{"SeveralInputsToAFile",
                  {"-o", "result.png", "IN", "IN2"},
                  "with several inputs, --output must name an existing directory"},
        UsageCase{"SeveralInputsToAnExistingFile",
                  {"-o", "IN2", "IN", "IN2"},
                  "with several inputs, --output must name an existing directory or a new one"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CliInfo, HelpListsEveryOptionAndVersionIsExact) {
    const RunResult help = RunTool(QUELLMARK_CLI, {"--help"});
    EXPECT_EQ(help.Exit, 0);
    EXPECT_EQ(help.Err, "");
    for (const char* option :
         {"-s, --strength", "--blotch", "--artifacts", "--contrast", "--crispness", "--seed",
          "-o, --output", "-f, --format", "--quality", "--no-exif", "-j, --jobs", "--force",
          "-q, --quiet", "--median R", "--median-shape", "--resize WxH", "--method", "-h, --help",
          "-V, --version"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
    for (const cli::OptionRow& row : cli::OptionTable()) {
        std::string shown =
            std::string("--") + row.Long + (row.Arg ? std::string(" ") + row.Arg : "");
        if (row.Short)
            shown = std::string("-") + row.Short + ", " + shown;
        EXPECT_NE(help.Out.find(shown), std::string::npos) << shown;
    }
    // Grouped short options: the help letter comes first and wins.
    for (const char* spelling : {"-h", "-hs", "--he"})
        EXPECT_EQ(RunTool(QUELLMARK_CLI, {spelling}).Out, help.Out) << spelling;

    const RunResult version = RunTool(QUELLMARK_CLI, {"--version"});
    EXPECT_EQ(version.Exit, 0);
    EXPECT_EQ(version.Out, "quellmark-cli 1.1\n");
    EXPECT_EQ(RunTool(QUELLMARK_CLI, {"-V"}).Out, version.Out);
}

// A help or version text nobody received is a failure, not a success.
TEST(CliInfo, HelpAndVersionFailWhenStandardOutputCannotBeWritten) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    for (const char* option : {"--help", "--version"}) {
        const RunResult r =
            RunTool("/bin/sh", {"-c", "exec \"$0\" \"$1\" >/dev/full", QUELLMARK_CLI, option});
        EXPECT_EQ(r.Exit, 2) << option;
        EXPECT_NE(r.Err.find("quellmark-cli: cannot write to standard output"), std::string::npos)
            << r.Err;
    }
}

// Spellings GNU tools accept mean the same options as the plain long forms.
TEST(CliParse, GroupedAbbreviatedAndAttachedSpellingsMeanTheSame) {
    struct Case {
        std::vector<std::string> Spelled, Plain;
    };
    // An exact name wins over the longer names it begins ("--median" is not "--median-shape").
    const Case cases[] = {
        {{"-qj2", "a.jpg"}, {"--quiet", "--jobs", "2", "a.jpg"}},
        {{"-qfjpg", "a.jpg"}, {"--quiet", "--format", "jpg", "a.jpg"}},
        {{"--qual", "90", "a.jpg"}, {"--quality=90", "a.jpg"}},
        {{"--median=2", "--median-s", "round", "a.jpg"},
         {"--median", "2", "--median-shape=round", "a.jpg"}},
        {{"--stre", "50", "-o", "x.png", "a.jpg"}, {"a.jpg", "--output=x.png", "-s50"}},
        {{"--no-e", "--thr", "3", "a.jpg"}, {"--no-exif", "--threads", "3", "a.jpg"}},
        {{"-V", "--bogus"}, {"--version"}},
    };
    for (const Case& c : cases) {
        const cli::ParseResult spelled = cli::ParseCommandLine(c.Spelled);
        const cli::ParseResult plain = cli::ParseCommandLine(c.Plain);
        EXPECT_EQ(spelled.Status, plain.Status) << c.Spelled[0] << " " << spelled.Error;
        EXPECT_TRUE(spelled.Opts == plain.Opts) << c.Spelled[0];
    }
    // The operands keep their order; "-" is an operand; "--" ends the options.
    const cli::ParseResult r = cli::ParseCommandLine({"b.jpg", "-q", "-", "--", "-s", "--x"});
    ASSERT_EQ(r.Status, cli::ParseStatus::Run) << r.Error;
    EXPECT_EQ(r.Opts.Inputs, (std::vector<std::string>{"b.jpg", "-", "-s", "--x"}));
    EXPECT_TRUE(r.Opts.Quiet);
}

// Through the executable: grouped and abbreviated options write the same file as the long ones.
TEST_F(CliTest, GroupedAndAbbreviatedOptionsRepairAsTheLongOnes) {
    const fs::path in = MakeSample("in.jpg");
    const RunResult shortRun = RunTool(QUELLMARK_CLI, {"-qfjpg", "--qual=90", "--cont", "10", "-o",
                                                       (m_Dir / "a.jpg").string(), in.string()});
    const RunResult longRun =
        RunTool(QUELLMARK_CLI, {"--quiet", "--format", "jpg", "--quality", "90", "--contrast", "10",
                                "--output", (m_Dir / "b.jpg").string(), in.string()});
    ASSERT_EQ(shortRun.Exit, 0) << shortRun.Err;
    ASSERT_EQ(longRun.Exit, 0) << longRun.Err;
    const std::string a = ReadBytes(m_Dir / "a.jpg");
    EXPECT_GT(a.size(), 100u);
    EXPECT_EQ(a, ReadBytes(m_Dir / "b.jpg"));
}

} // namespace
} // namespace clitest
