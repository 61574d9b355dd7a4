// quellmark-cli at scale: standard streams, file lists, folders walked and mirrored, runs
// resumed, and the JSON Lines report of a run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "cli/run_report.h"
#include "cli_test_support.h"

namespace clitest {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;
}

// The report's line for one input, by its "input" member.
std::string LineOf(const std::string& report, const std::string& input) {
    for (const std::string& line : Lines(report))
        if (line.rfind("{\"input\":" + cli::JsonString(input) + ",", 0) == 0)
            return line;
    return {};
}

class CliBatch : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        fs::create_directory(m_Dir / "tmp");
    }
    // A plain run's result for `input`, for comparing the other ways of running with.
    std::string Plain(const fs::path& input, const std::string& format = "png") {
        const fs::path out = m_Dir / ("plain-" + input.stem().string() + "." + format);
        const RunResult r = RunTool(QUELLMARK_CLI, {"-q", "-o", out.string(), input.string()});
        EXPECT_EQ(r.Exit, 0) << r.Err;
        const std::string bytes = ReadBytes(out);
        fs::remove(out);
        return bytes;
    }
    bool TempIsEmpty() { return fs::is_empty(m_Dir / "tmp"); }
};

TEST_F(CliBatch, StandardInputToStandardOutputEqualsAPlainRun) {
    const fs::path in = MakeSample("photo.jpg");
    for (const std::string format : {"png", "jpg", "bmp"}) {
        SCOPED_TRACE(format);
        const RunResult r = Shell(m_Dir, "\"$0\" -q -f " + format + " - -o - < photo.jpg > out");
        ASSERT_EQ(r.Exit, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(ReadBytes(m_Dir / "out"), Plain(in, format));
        EXPECT_TRUE(TempIsEmpty()) << "a temporary file was left behind";
    }
    // Through a pipe, which cannot be read twice, and into a named file.
    const RunResult piped = Shell(m_Dir, "cat photo.jpg | \"$0\" -q - -o piped.png");
    ASSERT_EQ(piped.Exit, 0) << piped.Err;
    EXPECT_EQ(ReadBytes(m_Dir / "piped.png"), Plain(in));
    // Other inputs that can be read once: /dev/stdin on a pipe, and a named pipe (the
    // check before the run must not open it, or its writer would meet a closed pipe).
    const RunResult devStdin = Shell(m_Dir, "cat photo.jpg | \"$0\" -q /dev/stdin -o dev.png");
    ASSERT_EQ(devStdin.Exit, 0) << devStdin.Err;
    EXPECT_EQ(ReadBytes(m_Dir / "dev.png"), Plain(in));
    const RunResult fifo =
        Shell(m_Dir, "mkfifo pipe && (cat photo.jpg > pipe &) && \"$0\" -q pipe -o fifo.png");
    ASSERT_EQ(fifo.Exit, 0) << fifo.Err;
    EXPECT_EQ(ReadBytes(m_Dir / "fifo.png"), Plain(in));
    // A file that is no JPEG is named as standard input; nothing reaches standard output.
    const RunResult bad = Shell(m_Dir, "echo hello | \"$0\" -q - -o -");
    EXPECT_EQ(bad.Exit, 1);
    EXPECT_EQ(bad.Out, "");
    EXPECT_NE(bad.Err.find("quellmark-cli: -: "), std::string::npos) << bad.Err;
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(CliBatch, FileListsWithAndWithoutNulKeepTheirFolders) {
    fs::create_directories(m_Dir / "in/sub");
    // A name with a newline can only be listed NUL-separated; the same name in two folders
    // of a list goes to two folders below the output folder.
    const fs::path a = MakeSample("in/a b.jpg"), b = MakeSample("in/line\nbreak.jpg");
    const fs::path twin = MakeSample("in/sub/a b.jpg", 40, 32);
    WriteBytes(m_Dir / "lines.txt", "in/a b.jpg\n\n./in/sub/a b.jpg\n");
    WriteBytes(m_Dir / "nul.txt", std::string("in/a b.jpg\0in/line\nbreak.jpg\0", 30));

    const RunResult byLine = Shell(m_Dir, "\"$0\" -q --files-from lines.txt -o lines");
    ASSERT_EQ(byLine.Exit, 0) << byLine.Err;
    EXPECT_EQ(ReadBytes(m_Dir / "lines/in/a b.repaired.png"), Plain(a));
    EXPECT_EQ(ReadBytes(m_Dir / "lines/in/sub/a b.repaired.png"), Plain(twin));

    const RunResult byNul = Shell(m_Dir, "\"$0\" -q0 --files-from - -o nul/ < nul.txt");
    ASSERT_EQ(byNul.Exit, 0) << byNul.Err;
    EXPECT_EQ(ReadBytes(m_Dir / "nul/in/a b.repaired.png"), Plain(a));
    EXPECT_EQ(ReadBytes(m_Dir / "nul/in/line\nbreak.repaired.png"), Plain(b));

    // The same list read by lines names files that do not exist, not the two that do.
    const RunResult wrong = Shell(m_Dir, "\"$0\" -q --files-from nul.txt -o wrong/");
    EXPECT_EQ(wrong.Exit, 1);
    EXPECT_FALSE(fs::exists(m_Dir / "wrong/in/line\nbreak.repaired.png"));

    // Beside each input without -o; an empty list is an empty batch.
    ASSERT_EQ(Shell(m_Dir, "\"$0\" -q --files-from lines.txt").Exit, 0);
    EXPECT_EQ(ReadBytes(m_Dir / "in/sub/a b.repaired.png"), Plain(twin));
    const RunResult empty = Shell(m_Dir, "\"$0\" -q --files-from - < /dev/null");
    EXPECT_EQ(empty.Exit, 0) << empty.Err;
}

TEST_F(CliBatch, RecursionMirrorsTheTreeIntoFoldersItMakes) {
    for (const char* d : {"in/a/b", "in/c", "in/empty"})
        fs::create_directories(m_Dir / d);
    const fs::path top = MakeSample("in/top.jpg"), deep = MakeSample("in/a/b/deep.JPEG"),
                   upper = MakeSample("in/c/UP.Jpg");
    WriteBytes(m_Dir / "in/c/notes.txt", "not a photo");
    fs::copy_file(top, m_Dir / "in/c/copy.png"); // a JPEG by content, but not by name

    const RunResult r = RunTool(
        QUELLMARK_CLI, {"-qr", (m_Dir / "in").string(), "-o", (m_Dir / "out/new/").string()});
    ASSERT_EQ(r.Exit, 0) << r.Err;
    std::vector<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(m_Dir / "out"))
        if (e.is_regular_file())
            written.push_back(e.path().lexically_relative(m_Dir / "out/new").string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"a/b/deep.repaired.png", "c/UP.repaired.png",
                                                 "top.repaired.png"}));
    EXPECT_EQ(ReadBytes(m_Dir / "out/new/a/b/deep.repaired.png"), Plain(deep));

    // An output folder inside the input folder is not walked again: a second run finds the
    // same three photos, all done.
    const RunResult inside =
        RunTool(QUELLMARK_CLI, {"-qr", (m_Dir / "in").string(), "-o", (m_Dir / "in/done").string(),
                                "--report", (m_Dir / "r1").string()});
    ASSERT_EQ(inside.Exit, 0) << inside.Err;
    const RunResult again =
        RunTool(QUELLMARK_CLI, {"-qr", "--skip-existing", (m_Dir / "in").string(), "-o",
                                (m_Dir / "in/done").string(), "--report", (m_Dir / "r2").string()});
    ASSERT_EQ(again.Exit, 0) << again.Err;
    EXPECT_EQ(Lines(ReadBytes(m_Dir / "r2")).size(), 3u) << ReadBytes(m_Dir / "r2");

    // Without -r a folder is still refused.
    const RunResult flat = RunTool(QUELLMARK_CLI, {"-q", (m_Dir / "in").string()});
    EXPECT_EQ(flat.Exit, 1);
}

TEST_F(CliBatch, AResumeTouchesNothingAndCountsAsDone) {
    fs::create_directory(m_Dir / "in");
    MakeSample("in/a.jpg");
    MakeSample("in/b.jpg");
    const std::vector<std::string> args{"-qr", (m_Dir / "in").string(), "-o",
                                        (m_Dir / "out/").string()};
    ASSERT_EQ(RunTool(QUELLMARK_CLI, args).Exit, 0);
    std::map<std::string, std::pair<std::string, long long>> before;
    auto snapshot = [&] {
        std::map<std::string, std::pair<std::string, long long>> files;
        for (const auto& e : fs::directory_iterator(m_Dir / "out")) {
            struct stat st {};
            stat(e.path().c_str(), &st);
            files[e.path().filename().string()] = {
                ReadBytes(e.path()),
                static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
        }
        return files;
    };
    before = snapshot();
    ASSERT_EQ(before.size(), 2u);

    std::vector<std::string> resume = args;
    resume.push_back("--skip-existing");
    const RunResult r = RunTool(QUELLMARK_CLI, resume);
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(snapshot(), before);
    // Without it, the same rerun is refused file by file.
    EXPECT_EQ(RunTool(QUELLMARK_CLI, args).Exit, 1);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CliBatch, TheReportHasOneObjectPerInputWithItsStatus) {
    const fs::path ok = MakeSample("we\"ird\\name\t.jpg", 48, 40);
    const fs::path done = MakeSample("done.jpg");
    WriteBytes(m_Dir / "done.repaired.png", "already here");
    WriteBytes(m_Dir / "text.jpg", "not a photo");
    // A photo cut short in its scan: repaired as far as it goes, saved, flagged.
    const fs::path whole = MakeSample("whole.jpg", 64, 64, 90);
    const std::string bytes = ReadBytes(whole);
    WriteBytes(m_Dir / "cut.jpg", bytes.substr(0, bytes.size() * 2 / 3));

    const RunResult r = RunTool(
        QUELLMARK_CLI, {"-q", "--skip-existing", "--report", (m_Dir / "report.jsonl").string(),
                        ok.string(), done.string(), (m_Dir / "text.jpg").string(),
                        (m_Dir / "cut.jpg").string(), (m_Dir / "missing.jpg").string()});
    EXPECT_EQ(r.Exit, 1);
    const std::string report = ReadBytes(m_Dir / "report.jsonl");
    EXPECT_EQ(Lines(report).size(), 5u) << report;

    const std::string okLine = LineOf(report, ok.string());
    EXPECT_NE(okLine.find("we\\\"ird\\\\name\\t.repaired.png\",\"status\":\"ok\",\"error\":null,"
                          "\"width\":48,\"height\":40,\"seconds\":"),
              std::string::npos)
        << okLine;
    EXPECT_NE(LineOf(report, done.string()).find("\"status\":\"skipped\",\"error\":null"),
              std::string::npos)
        << report;
    EXPECT_NE(LineOf(report, (m_Dir / "text.jpg").string())
                  .find("\"status\":\"failed\",\"error\":\"not a JPEG file\",\"width\":null,"
                        "\"height\":null"),
              std::string::npos)
        << report;
    const std::string cut = LineOf(report, (m_Dir / "cut.jpg").string());
    EXPECT_NE(cut.find("\"status\":\"damaged\",\"error\":\"damaged JPEG"), std::string::npos)
        << cut;
    EXPECT_NE(cut.find("\"width\":64,\"height\":64"), std::string::npos) << cut;
    EXPECT_NE(LineOf(report, (m_Dir / "missing.jpg").string()).find("\"status\":\"failed\""),
              std::string::npos)
        << report;
    EXPECT_EQ(ReadBytes(m_Dir / "done.repaired.png"), "already here");

    // "--report -" writes the objects to standard output, and only them.
    const RunResult toStdout =
        RunTool(QUELLMARK_CLI, {"-q", "--report", "-", "--force", ok.string()});
    ASSERT_EQ(toStdout.Exit, 0) << toStdout.Err;
    ASSERT_EQ(Lines(toStdout.Out).size(), 1u) << toStdout.Out;
    EXPECT_NE(toStdout.Out.find("\"status\":\"ok\""), std::string::npos) << toStdout.Out;
}

TEST(CliJson, StringsAreEscapedAndAlwaysValidUtf8) {
    struct Case {
        std::string Text, Json;
    };
    const Case cases[] = {
        {"plain.jpg", "\"plain.jpg\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"tab\tnl\ncr\r", "\"tab\\tnl\\ncr\\r\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xb7",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xb7\""},
        {"latin1 \xe9.jpg", "\"latin1 \\ufffd.jpg\""}, // a lone continuation lead
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},            // overlong '/'
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""}, // a surrogate
        {"cut \xe2\x82", "\"cut \\ufffd\\ufffd\""},    // ends inside a sequence
    };
    for (const Case& c : cases)
        EXPECT_EQ(cli::JsonString(c.Text), c.Json) << c.Text;
}

} // namespace
} // namespace clitest
