// A failed save must leave an existing file exactly as it was and no
// temporary file behind; a successful one replaces the file whole.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_fixtures.h"
#include "imagefiles/image_loader.h"
#include "imagefiles/safe_write.h"
#include "imagefiles/safe_write_rename.h"
#include "picture_helpers.h"

namespace {

using fixtures::Bytes;

const Bytes kOldBytes = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e', 0, 1, 2, 3};

struct Writer {
    const char* name;
    int format;
};

const Writer kWriters[] = {
    {"out.bmp", rastra::ffBMP}, {"out.jpg", rastra::ffJPEG}, {"out.png", rastra::ffPNG}};

void PrintTo(const Writer& writer, std::ostream* out) {
    *out << writer.name;
}

// Runs body in a child process and returns its exit status (-1 when it did not exit).
template <typename Body> int InChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A noisy picture, so that none of the formats compresses it much.
void NoisyPicture(rastra::GDIImage& picture) {
    picture.Create(96, 96, rastra::ifRGB, rastra::st8, rastra::orBottomUp);
    unsigned state = 12345;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 3 * 96; ++x) {
            state = state * 1103515245u + 12345u;
            picture.m_ppRows[y][x] = static_cast<unsigned char>(state >> 16);
        }
    }
}

class SafeSave : public testing::TestWithParam<Writer> {
protected:
    fixtures::TempFolder folder;
    rastra::GDIImage picture;
    void SetUp() override { NoisyPicture(picture); }
};

TEST_P(SafeSave, WriteFailingPartWayKeepsTheOldFileAndLeavesNoTemporary) {
    const std::string target = folder.Path(GetParam().name);
    const std::string fresh = folder.Path(std::string("new_") + GetParam().name);
    fixtures::WriteFile(target, kOldBytes);
    // Any write beyond 2000 bytes fails with EFBIG instead of a signal.
    const int status = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{2000, 2000};
        setrlimit(RLIMIT_FSIZE, &limit);
        rastra::SimpleImageLoader loader;
        loader.SetReplace(rastra::Replace::Yes);
        const bool overwrote = loader.Save(target, picture, GetParam().format, 100, false);
        const bool created = loader.Save(fresh, picture, GetParam().format, 100, false);
        return overwrote || created ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fixtures::ReadFile(target), kOldBytes);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{GetParam().name});
}

TEST_P(SafeSave, ReadOnlyFolderKeepsTheOldFileAndLeavesNoTemporary) {
    const std::string target = folder.Path(GetParam().name);
    fixtures::WriteFile(target, kOldBytes);
    // The file stays writable, only the folder refuses new entries. Root
    // ignores permissions, so the child then runs as an unprivileged user
    // who owns the file.
    chmod(folder.Dir().c_str(), 0555);
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
    }
    const int status = InChild([&] {
        if (asRoot && (setgid(65534) != 0 || setuid(65534) != 0)) {
            return 2;
        }
        rastra::SimpleImageLoader loader;
        loader.SetReplace(rastra::Replace::Yes);
        return loader.Save(target, picture, GetParam().format, 100, false) ? 1 : 0;
    });
    chmod(folder.Dir().c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fixtures::ReadFile(target), kOldBytes);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{GetParam().name});
}

TEST_P(SafeSave, OverwriteReplacesTheContentAndKeepsThePermissions) {
    const std::string target = folder.Path(GetParam().name);
    fixtures::WriteFile(target, kOldBytes);
    chmod(target.c_str(), 0640);
    rastra::SimpleImageLoader loader;
    loader.SetReplace(rastra::Replace::Yes);
    ASSERT_TRUE(loader.Save(target, picture, GetParam().format, 100, false));
    ASSERT_TRUE(loader.Save(folder.Path("copy"), picture, GetParam().format, 100, false));
    EXPECT_EQ(fixtures::ReadFile(target), fixtures::ReadFile(folder.Path("copy")));
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"copy", GetParam().name}));
}

TEST_P(SafeSave, SaveThroughALinkReplacesTheLinkedFile) {
    const std::string real = folder.Path(std::string("real_") + GetParam().name);
    const std::string link = folder.Path(GetParam().name);
    fixtures::WriteFile(real, kOldBytes);
    std::filesystem::create_symlink(real, link);
    rastra::SimpleImageLoader loader;
    loader.SetReplace(rastra::Replace::Yes);
    ASSERT_TRUE(loader.Save(link, picture, GetParam().format, 100, false));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(fixtures::ReadFile(real), kOldBytes);
    EXPECT_EQ(folder.Entries().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Formats, SafeSave, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<Writer>& info) {
                             return std::string(info.param.name).substr(4);
                         });

TEST(SafeWrite, TargetsThatCannotBeReplacedAreRefusedUntouched) {
    fixtures::TempFolder folder;
    std::filesystem::create_directory(folder.Path("dir"));
    const std::string cases[] = {folder.Path("dir"), folder.Path("missing/x.bmp"),
                                 folder.Path("dir") + "/"};
    for (const std::string& target : cases) {
        rastra::SafeWrite write(target);
        EXPECT_FALSE(write.Begin()) << target;
    }
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"dir"});
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path("dir")));
}

TEST(SafeWrite, DiscardedOrUncommittedWritesLeaveNothing) {
    fixtures::TempFolder folder;
    const std::string target = folder.Path("t.bin");
    fixtures::WriteFile(target, kOldBytes);
    {
        rastra::SafeWrite write(target, rastra::Replace::Yes);
        ASSERT_TRUE(write.Begin());
        ASSERT_EQ(std::fwrite(kOldBytes.data(), 1, 5, write.Stream()), 5u);
        EXPECT_EQ(folder.Entries().size(), 2u);
    }
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"t.bin"});
    EXPECT_EQ(fixtures::ReadFile(target), kOldBytes);
}

TEST_P(SafeSave, AnExistingFileIsKeptUnlessReplacingIsAllowed) {
    const std::string target = folder.Path(GetParam().name);
    fixtures::WriteFile(target, kOldBytes);
    rastra::SimpleImageLoader loader;
    EXPECT_FALSE(loader.Save(target, picture, GetParam().format, 100, false));
    EXPECT_EQ(rastra::DescribeWriteFailure("x"), "x exists");
    EXPECT_EQ(fixtures::ReadFile(target), kOldBytes);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{GetParam().name});
}

// Bytes written through the safe writer's stream.
bool WriteAll(rastra::SafeWrite& write, const Bytes& bytes) {
    std::FILE* stream = write.Stream();
    return stream != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

TEST(SafeWrite, AFileMadeAtTheTargetDuringTheWriteSurvives) {
    fixtures::TempFolder folder;
    const std::string target = folder.Path("t.png");
    rastra::SafeWrite write(target);
    ASSERT_TRUE(write.Begin());
    ASSERT_TRUE(WriteAll(write, Bytes(5000, 7)));
    fixtures::WriteFile(target, kOldBytes); // someone else's file, made meanwhile
    EXPECT_FALSE(write.Commit());
    EXPECT_EQ(rastra::DescribeWriteFailure("t.png"), "t.png exists");
    EXPECT_EQ(fixtures::ReadFile(target), kOldBytes);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"t.png"});
}

// A system whose rename cannot refuse an existing name: it fails with the error set here.
int g_renameError = 0;
int g_renameCalls = 0;
int RenameUnsupported(const char*, const char*) {
    ++g_renameCalls;
    errno = g_renameError;
    return -1;
}

// Puts RenameUnsupported in the writer's place for the life of the object.
struct WithoutNoReplaceRename {
    explicit WithoutNoReplaceRename(int error) {
        g_renameError = error;
        g_renameCalls = 0;
        before = rastra::SetNoReplaceRename(&RenameUnsupported);
    }
    ~WithoutNoReplaceRename() { rastra::SetNoReplaceRename(before); }
    rastra::NoReplaceRenameFn before;
};

TEST(SafeWrite, WithoutANoReplaceRenameTheFileIsLinkedIntoPlace) {
    const Bytes written(5000, 7);
    for (const int error : {EINVAL, ENOSYS}) {
        for (const bool appeared : {false, true}) {
            SCOPED_TRACE(std::string(std::strerror(error)) +
                         (appeared ? ", target made meanwhile" : ", target absent"));
            fixtures::TempFolder folder;
            const std::string target = folder.Path("t.png");
            bool committed = false;
            {
                const WithoutNoReplaceRename unsupported(error);
                rastra::SafeWrite write(target);
                ASSERT_TRUE(write.Begin());
                ASSERT_TRUE(WriteAll(write, written));
                if (appeared)
                    fixtures::WriteFile(target, kOldBytes); // someone else's file
                committed = write.Commit();
                EXPECT_EQ(g_renameCalls, 1);
            }
            EXPECT_EQ(committed, !appeared);
            EXPECT_EQ(fixtures::ReadFile(target), appeared ? kOldBytes : written);
            if (appeared) {
                EXPECT_EQ(rastra::DescribeWriteFailure("t.png"), "t.png exists");
            }
            // The temporary name is gone: the target is the file's one name.
            EXPECT_EQ(folder.Entries(), std::vector<std::string>{"t.png"});
            struct stat info {};
            ASSERT_EQ(stat(target.c_str(), &info), 0);
            EXPECT_EQ(info.st_nlink, 1u);
        }
    }
}

TEST(SafeWrite, ALinkSwappedInForTheTemporaryNameIsNotFollowed) {
    for (rastra::Replace replace : {rastra::Replace::No, rastra::Replace::Yes}) {
        fixtures::TempFolder folder;
        const std::string victim = folder.Path("victim");
        const std::string target = folder.Path("t.bmp");
        fixtures::WriteFile(victim, kOldBytes);
        rastra::SafeWrite write(target, replace);
        ASSERT_TRUE(write.Begin());
        // Between the creation and the writing, the name becomes a link to another file.
        ASSERT_EQ(unlink(write.TempName().c_str()), 0);
        ASSERT_EQ(symlink(victim.c_str(), write.TempName().c_str()), 0);
        ASSERT_TRUE(WriteAll(write, Bytes(5000, 7)));
        EXPECT_FALSE(write.Commit());
        EXPECT_EQ(fixtures::ReadFile(victim), kOldBytes);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target)));
    }
}

TEST(SafeWrite, OfRacingWritersExactlyOneWins) {
    fixtures::TempFolder folder;
    const std::string target = folder.Path("race.bmp");
    rastra::GDIImage picture;
    fixtures::MakePicture(picture, 64, 64, rastra::ifRGB, rastra::orBottomUp);
    // The writers start together when the pipe closes.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 8; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(gate[1]);
            char c;
            (void)!read(gate[0], &c, 1);
            rastra::SimpleImageLoader loader;
            _exit(loader.Save(target, picture, rastra::ffBMP, 100, false) ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    int winners = 0;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        winners += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
    }
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"race.bmp"});
}

TEST(SafeWrite, NameAtTheFileSystemLimitStillSaves) {
    fixtures::TempFolder folder;
    const std::string name = std::string(251, 'n') + ".bmp";
    rastra::GDIImage picture;
    fixtures::MakePicture(picture, 2, 2, rastra::ifRGB, rastra::orBottomUp);
    rastra::SimpleImageLoader loader;
    EXPECT_TRUE(loader.Save(folder.Path(name), picture, rastra::ffBMP, 100, false));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{name});
}

} // namespace
