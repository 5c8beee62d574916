#include "cli/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace charart::cli;
namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "atomic-file-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::span<const uint8_t> Bytes(std::string_view text) {
        return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    }
    // Only the files the test made itself: no temporary file may be left behind.
    size_t Entries() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }

    fs::path dir_;
};

}  // namespace

TEST_F(AtomicFileTest, CreatesAndReplacesWhole) {
    const fs::path file = dir_ / "字符画.png";
    ASSERT_FALSE(WriteFileAtomically(file, Bytes("first, longer content")));
    EXPECT_EQ(Read(file), "first, longer content");
    ASSERT_FALSE(WriteFileAtomically(file, Bytes("second")));
    EXPECT_EQ(Read(file), "second");
    ASSERT_FALSE(WriteFileAtomically(file, {}));
    EXPECT_EQ(Read(file), "");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicFileTest, KeepsTheModeOfTheFileItReplaces) {
    const fs::path file = dir_ / "p.png";
    ASSERT_FALSE(WriteFileAtomically(file, Bytes("a")));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_FALSE(WriteFileAtomically(file, Bytes("b")));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AtomicFileTest, ReplacesWhatALinkNamesAndKeepsTheLink) {
    const fs::path file = dir_ / "real.png";
    const fs::path link = dir_ / "link.png";
    ASSERT_FALSE(WriteFileAtomically(file, Bytes("old")));
    fs::create_symlink(file, link);
    ASSERT_FALSE(WriteFileAtomically(link, Bytes("new")));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(file), "new");
}

TEST_F(AtomicFileTest, FailuresLeaveThePreviousFileWhole) {
    const fs::path file = dir_ / "p.png";
    ASSERT_FALSE(WriteFileAtomically(file, Bytes("previous picture")));

    // A write that runs out of room part-way: the file-size limit stands in for a full disk,
    // and works for every user, root included.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto error = WriteFileAtomically(file, Bytes("a new picture that does not fit"));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("cannot write"), std::string::npos) << *error;
    EXPECT_EQ(Read(file), "previous picture");
    EXPECT_EQ(Entries(), 1u);

    // A read-only directory refuses the temporary file (root is not stopped by the mode).
    if (geteuid() != 0) {
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        const auto refused = WriteFileAtomically(file, Bytes("new"));
        fs::permissions(dir_, fs::perms::owner_all);
        ASSERT_TRUE(refused);
        EXPECT_EQ(Read(file), "previous picture");
    }
}

TEST_F(AtomicFileTest, RefusesWhatCannotBeAFile) {
    const std::pair<std::string, std::string_view> cases[] = {
        {"", "no file name"},
        {dir_.string(), "is a directory"},
        {(dir_ / "missing" / "p.png").string(), "cannot create a file in"},
        {dir_.string() + "/", "is a directory"},
    };
    for (const auto& [path, says] : cases) {
        const auto error = WriteFileAtomically(path, Bytes("x"));
        ASSERT_TRUE(error) << path;
        EXPECT_NE(error->find(says), std::string::npos) << *error;
    }
    EXPECT_EQ(Entries(), 0u);
}
