// A batch stopped by a signal, or one of whose workers is killed, leaves no temporary file
// and no process behind, and says so in its exit status.
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "cli_test_support.h"

extern char** environ;

namespace {

using clitest::CliTest;
namespace fs = clitest::fs;
using Clock = std::chrono::steady_clock;

// Built piece by piece: GCC 12 warns falsely (-Wrestrict) on "p" + std::to_string(i) + ...
std::string Numbered(int i, const char* suffix) {
    std::string name = "p";
    name += std::to_string(i);
    name += suffix;
    return name;
}

class Interrupts : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        // Workers orphaned by the tool would come to us, so we can see whether any is left.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        const fs::path big = MakeSample("big.jpg", 3000, 2000, 30);
        for (int i = 0; i < 6; ++i)
            fs::copy_file(big, m_Dir / Numbered(i, ".jpg"));
        fs::remove(big);
        fs::create_directory(m_Dir / "out");
    }

    pid_t Start(const std::vector<std::string>& extra, int files = 6) {
        std::vector<std::string> args{QUELLMARK_CLI, "-q", "-o", (m_Dir / "out").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        for (int i = 0; i < files; ++i)
            args.push_back((m_Dir / Numbered(i, ".jpg")).string());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (m_Dir / "err.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, QUELLMARK_CLI, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // The hidden temporary files in the output folder.
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_Dir / "out"))
            if (e.path().filename().string()[0] == '.')
                names.push_back(e.path().filename().string());
        return names;
    }

    // Waits until some worker is writing its output.
    bool AWriteHasBegun() const {
        for (auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
            if (!TempFiles().empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    static int ExitOf(int status) {
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // No process of the tool is left, now or a moment later.
    static void ExpectNoWorkerLeft() {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int status = 0;
        const pid_t left = waitpid(-1, &status, WNOHANG);
        EXPECT_EQ(left, -1) << "a worker was left (pid " << left << ")";
    }
};

TEST_F(Interrupts, SigintAndSigtermStopTheBatchAtOnceAndLeaveNothing) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        for (const auto& e : fs::directory_iterator(m_Dir / "out"))
            fs::remove(e.path());
        const pid_t pid = Start({"-j", "3", "--threads", "1"});
        ASSERT_TRUE(AWriteHasBegun());
        const auto sent = Clock::now();
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - sent).count(), 1.0);
        EXPECT_EQ(ExitOf(status), 128 + signal);
        EXPECT_EQ(TempFiles(), std::vector<std::string>{});
        ExpectNoWorkerLeft();
        // What was written is whole: every finished output reads back at full size.
        for (const auto& e : fs::directory_iterator(m_Dir / "out")) {
            int width = 0, height = 0;
            std::vector<unsigned char> rgb;
            EXPECT_TRUE(clitest::DecodeRgb(e.path(), width, height, rgb)) << e.path();
            EXPECT_EQ(width, 3000);
        }
    }
}

TEST_F(Interrupts, AKilledWorkersFileIsRemovedAndReported) {
    // Without the faithful step a BMP file is written while the picture renders, so the
    // first worker's temporary file is there for most of its run (with the step it is
    // written at the end, in a moment); the second file is small.
    fs::remove(m_Dir / "p1.jpg");
    fs::rename(MakeSample("small.jpg"), m_Dir / "p1.jpg");
    const pid_t pid = Start({"-j", "1", "-f", "bmp", "--no-faithful"}, 2);
    ASSERT_TRUE(AWriteHasBegun());
    const std::vector<std::string> writing = TempFiles();
    ASSERT_FALSE(writing.empty()) << "the first file was written before it could be killed";
    const std::string temp = writing.front();
    // The one worker running is the tool's only child.
    const std::string children = clitest::ReadBytes("/proc/" + std::to_string(pid) + "/task/" +
                                                    std::to_string(pid) + "/children");
    const pid_t worker = std::atoi(children.c_str());
    ASSERT_GT(worker, 0);
    kill(worker, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(ExitOf(status), 1);
    EXPECT_FALSE(fs::exists(m_Dir / "out" / temp));
    EXPECT_EQ(TempFiles(), std::vector<std::string>{});
    const std::string err = clitest::ReadBytes(m_Dir / "err.txt");
    EXPECT_NE(err.find("p0.jpg: the repair stopped unexpectedly (Killed)\n"), std::string::npos)
        << err;
    // The batch went on with the other files.
    EXPECT_TRUE(fs::exists(m_Dir / "out" / "p1.repaired.bmp"));
    ExpectNoWorkerLeft();
}

} // namespace
