// What the batch says about its files: warnings and write failures name a file as the user
// named it ("-" for a standard stream), never by the private copy the tool works on, and
// on a terminal no message lands inside the progress bar.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/progress_bar.h"
#include "cli_test_support.h"
#include "testkit/file_bytes.h"
#include "testkit/jpeg_encoding.h"
#include "testkit/metadata_segments.h"

namespace clitest {
namespace {

const std::string kLeftOut = ": warning: malformed ICC profile left out";

// The lines a terminal shows after `text`: a carriage return goes back to the start of the
// line, ESC [ K erases to its end, a line feed starts the next one (the last line is what
// stays after the last line feed).
std::vector<std::string> Screen(const std::string& text) {
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string& line = lines.back();
        if (text[i] == '\r') {
            column = 0;
        } else if (text[i] == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (text.compare(i, 3, "\033[K") == 0) {
            line.resize(std::min(line.size(), column));
            i += 2;
        } else {
            if (column >= line.size())
                line.resize(column + 1, ' ');
            line[column++] = text[i];
        }
    }
    return lines;
}

std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines = Screen(text);
    lines.pop_back(); // what follows the last line feed
    std::sort(lines.begin(), lines.end());
    return lines;
}

// quellmark-cli run in `dir` with its standard error on a terminal; returns what the
// terminal received.
RunResult OnTerminal(const fs::path& dir, const std::vector<std::string>& args) {
    RunResult result;
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return result;
    std::vector<std::string> store{QUELLMARK_CLI};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(master);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        dup2(slave, STDERR_FILENO);
        close(slave);
        execv(QUELLMARK_CLI, argv.data());
        _exit(127);
    }
    close(slave);
    // Read until the last writer has gone (EIO on Linux), so the tool never blocks on a full
    // terminal.
    char buffer[4096];
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        result.Err.append(buffer, static_cast<std::size_t>(n));
    }
    close(master);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        result.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

class CliMessages : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        fs::create_directory(m_Dir / "tmp");
        fs::create_directory(m_Dir / "out");
        // A photo whose ICC profile misses its middle chunk: repaired, and said so.
        std::vector<testkit::JpegMarker> broken =
            testkit::IccChunks(testkit::IccProfile(100000), 3);
        broken.erase(broken.begin() + 1);
        testkit::JpegRecipe recipe = testkit::PatternJpeg(40, 32, 3, 60);
        recipe.markers = broken;
        const testkit::Bytes bytes = testkit::EncodeJpeg(recipe);
        for (const char* name : {"a.jpg", "b.jpg"})
            testkit::WriteFile((m_Dir / name).string(), bytes);
        MakeSample("good.jpg");
    }
};

TEST_F(CliMessages, AWarningNamesTheFileAsTheUserDid) {
    const struct {
        const char* name;
        std::string script;
        std::vector<std::string> lines; // sorted
    } cases[] = {
        {"named file", "\"$0\" -q -o out/ a.jpg", {"quellmark-cli: a.jpg" + kLeftOut}},
        {"standard input", "\"$0\" -q - -o out/in.jpg < a.jpg", {"quellmark-cli: -" + kLeftOut}},
        {"standard input to standard output",
         "\"$0\" -q -f png - -o - < a.jpg > out/stdout.png",
         {"quellmark-cli: -" + kLeftOut}},
        {"two workers",
         "\"$0\" -q -j 2 -f jpg -o out/ a.jpg b.jpg",
         {"quellmark-cli: a.jpg" + kLeftOut, "quellmark-cli: b.jpg" + kLeftOut}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_Dir / "out");
        fs::create_directory(m_Dir / "out");
        const RunResult r = Shell(m_Dir, c.script);
        EXPECT_EQ(r.Exit, 0) << r.Err;
        EXPECT_EQ(SortedLines(r.Err), c.lines) << r.Err;
        EXPECT_TRUE(fs::is_empty(m_Dir / "tmp"));
        // The file was written all the same.
        for (const auto& e : fs::directory_iterator(m_Dir / "out")) {
            int width = 0, height = 0;
            std::vector<unsigned char> rgb;
            EXPECT_TRUE(DecodeRgb(e.path(), width, height, rgb)) << e.path();
            EXPECT_EQ(width, 40);
        }
    }
}

TEST_F(CliMessages, AFailedWriteToStandardOutputNamesItAsTheUserDid) {
    if (!fs::exists("/dev/full") || !fs::is_directory("/proc"))
        GTEST_SKIP() << "no /dev/full or /proc";
    const struct {
        const char* name;
        std::string script;
        std::string start; // of the one line said; the system's reason follows
    } cases[] = {
        // Nothing more can be written to standard output.
        {"full", "\"$0\" -q good.jpg -o - > /dev/full",
         "quellmark-cli: good.jpg: cannot write to standard output ("},
        // The private file the result goes to before it is copied out cannot be made.
        {"no private file", "TMPDIR=/proc \"$0\" -q good.jpg -o - > out/stdout.png",
         "quellmark-cli: good.jpg: cannot write -: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = Shell(m_Dir, c.script);
        EXPECT_EQ(r.Exit, 1);
        EXPECT_EQ(r.Err.rfind(c.start, 0), 0u) << r.Err;
        EXPECT_EQ(Screen(r.Err).size(), 2u) << r.Err; // one line
        EXPECT_EQ(r.Err.find("quellmark-cli-"), std::string::npos) << r.Err;
    }
    EXPECT_EQ(fs::file_size(m_Dir / "out" / "stdout.png"), 0u);
}

TEST_F(CliMessages, OnATerminalMessagesAreLinesOfTheirOwnAboveTheBar) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> lines; // sorted
    } cases[] = {
        {"one worker", {"-o", "out/", "a.jpg"}, {"quellmark-cli: a.jpg" + kLeftOut}},
        {"two workers",
         {"-j", "2", "-o", "out/", "a.jpg", "missing.jpg", "b.jpg"},
         {"quellmark-cli: a.jpg" + kLeftOut, "quellmark-cli: b.jpg" + kLeftOut,
          "quellmark-cli: missing.jpg: cannot open the file (No such file or directory)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_Dir / "out");
        fs::create_directory(m_Dir / "out");
        const RunResult r = OnTerminal(m_Dir, c.args);
        ASSERT_NE(r.Exit, -1) << "no terminal";
        // The bar was drawn while the files ran, and is gone at the end.
        EXPECT_NE(r.Err.find(" files\033[K"), std::string::npos) << r.Err;
        EXPECT_EQ(Screen(r.Err).back(), "") << r.Err;
        EXPECT_EQ(SortedLines(r.Err), c.lines) << r.Err;
    }
}

TEST(ProgressBarPrint, AMessageClearsTheBarAndTheBarComesBackBelowIt) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "silent");
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        {
            cli::ProgressBar bar(enabled, 2, out);
            bar.Update(0, 500);
            bar.Print("first");
            bar.FileDone(0);
            bar.Print("second");
            const long before = std::ftell(out);
            bar.Update(1, 0); // the same figures: nothing drawn again
            EXPECT_EQ(std::ftell(out), before);
        }
        std::rewind(out);
        std::string text;
        for (int ch; (ch = std::fgetc(out)) != EOF;)
            text += static_cast<char>(ch);
        std::fclose(out);
        // Silent, the messages are all there is.
        const std::string last =
            enabled ? "[####################....................] 50%  1/2 files" : "";
        EXPECT_EQ(Screen(text), (std::vector<std::string>{"first", "second", last})) << text;
    }
}

} // namespace
} // namespace clitest
