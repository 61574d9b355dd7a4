// What the installation puts on a machine: manual pages that render and name every option
// the parser takes, and shell completion that offers them.
#include <gtest/gtest.h>

#include <string>

#include "cli/option_table.h"
#include "cli_test_support.h"

namespace clitest {
namespace {

const fs::path kStage = QUELLMARK_STAGE;

// Runs a shell command line with the staged bin/ first on the path.
RunResult Shell(const std::string& script) {
    return RunTool("/bin/sh",
                   {"-c", "PATH=\"$0/bin:$PATH\"; export PATH; " + script, kStage.string()});
}

// The manual page as a reader sees it: man-db's own rendering in plain ASCII, with groff's
// warnings on, so a page groff chokes on fails here.
RunResult RenderManual(const fs::path& page) {
    return Shell("LC_ALL=C MANWIDTH=100 man --warnings -l '" + page.string() + "'");
}

TEST(CliInstall, ManualPageRendersAndNamesEveryOptionOfTheParser) {
    if (!QUELLMARK_MANUALS)
        GTEST_SKIP() << "built without scdoc: no manual pages";
    const fs::path page = kStage / "share/man/man1/quellmark-cli.1.gz";
    ASSERT_TRUE(fs::exists(page)) << page;
    const RunResult man = RenderManual(page);
    ASSERT_EQ(man.Exit, 0) << man.Err;
    EXPECT_EQ(man.Err, "");
    EXPECT_NE(man.Out.find("quellmark-cli - repair the compression artifacts"), std::string::npos)
        << man.Out;
    for (const cli::OptionRow& row : cli::OptionTable()) {
        std::string shown =
            std::string("--") + row.Long + (row.Arg ? std::string(" ") + row.Arg : "");
        if (row.Short)
            shown = std::string("-") + row.Short + ", " + shown;
        EXPECT_NE(man.Out.find(shown), std::string::npos) << shown << " missing from the manual";
    }
}

TEST(CliInstall, DesktopManualPageRenders) {
    if (!QUELLMARK_MANUALS || !QUELLMARK_WITH_GUI)
        GTEST_SKIP() << "no desktop program or no manual pages in this build";
    const RunResult man = RenderManual(kStage / "share/man/man1/quellmark.1.gz");
    ASSERT_EQ(man.Exit, 0) << man.Err;
    EXPECT_EQ(man.Err, "");
    EXPECT_NE(man.Out.find("quellmark - repair the compression artifacts"), std::string::npos);
    EXPECT_NE(man.Out.find("quellmark-cli(1)"), std::string::npos);
}

TEST(CliInstall, BashCompletionOffersEveryLongOptionAndTheFormats) {
    const fs::path script = kStage / "share/bash-completion/completions/quellmark-cli";
    ASSERT_TRUE(fs::exists(script));
    EXPECT_TRUE(fs::exists(kStage / "share/zsh/vendor-completions/_quellmark-cli"));
    const fs::path framework = "/usr/share/bash-completion/bash_completion";
    if (!fs::exists(framework))
        GTEST_SKIP() << "bash-completion is not installed";
    // What bash would offer after "quellmark-cli --" and after "quellmark-cli -f ".
    auto complete = [&](const std::string& words, int current) {
        return Shell("exec bash -c '. " + framework.string() + "; . " + script.string() +
                     "; COMP_WORDS=(" + words + "); COMP_CWORD=" + std::to_string(current) +
                     "; COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE};"
                     " _quellmark_cli quellmark-cli \"${COMP_WORDS[COMP_CWORD]}\";"
                     " printf \"%s\\n\" \"${COMPREPLY[@]}\"'");
    };
    const RunResult options = complete("quellmark-cli --", 1);
    ASSERT_EQ(options.Exit, 0) << options.Err;
    for (const cli::OptionRow& row : cli::OptionTable())
        EXPECT_NE(options.Out.find(std::string("--") + row.Long), std::string::npos)
            << row.Long << " not offered:\n"
            << options.Out;
    const RunResult formats = complete("quellmark-cli -f \"\"", 2);
    EXPECT_EQ(formats.Out, "bmp\njpg\npng\n") << formats.Err;
}

} // namespace
} // namespace clitest
