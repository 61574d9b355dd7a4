// The command line of quellmark-cli: usage errors stop before any file is touched.
#include <gtest/gtest.h>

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
        UsageCase{"SeveralInputsToAFile",
                  {"-o", "result.png", "IN", "IN2"},
                  "with several inputs, --output must name an existing directory"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CliInfo, HelpListsEveryOptionAndVersionIsExact) {
    const RunResult help = RunTool(QUELLMARK_CLI, {"--help"});
    EXPECT_EQ(help.Exit, 0);
    EXPECT_EQ(help.Err, "");
    for (const char* option :
         {"-s, --strength", "--blotch", "--artifacts", "--contrast", "--crispness", "--seed",
          "-o, --output", "-f, --format", "--quality", "--no-exif", "-j, --jobs", "--force",
          "--quiet", "--median R", "--median-shape", "--resize WxH", "--method", "-h, --help",
          "--version"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
    EXPECT_EQ(RunTool(QUELLMARK_CLI, {"-h"}).Out, help.Out);

    const RunResult version = RunTool(QUELLMARK_CLI, {"--version"});
    EXPECT_EQ(version.Exit, 0);
    EXPECT_EQ(version.Out, "quellmark-cli 1.1\n");
}

} // namespace
} // namespace clitest
