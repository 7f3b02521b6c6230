// SPDX-License-Identifier: LicenseRef-Proprietary
// The POSIX back end on ordinary files: a whole file however many reads it
// takes, errors as -errno, and a write that never creates a file (a wrong
// --root must not leave files behind).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "zorvctl/posix_files.h"

namespace {

// gtest makes a new object for each test, so each gets a directory of its own and no file passes
// from one test to the next.
class PosixFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the chosen name over the X characters in place.
        char tmpl[] = "/tmp/zorvctl-posix-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
    std::string path(const char *name) const { return dir_ + "/" + name; }
    std::string dir_;
    zorvctl::PosixFiles files_;
};

TEST_F(PosixFilesTest, ReadsAWholeFileUpToTheBuffer) {
    std::string big(10000, 'x');
    big[9999] = 'y';
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(path("big")) << big;
    char buf[12000];
    EXPECT_EQ(files_.read_file(path("big").c_str(), buf, sizeof buf), 10000);
    EXPECT_EQ(buf[9999], 'y');
    // A file larger than the buffer is no error: the result is the buffer's full size, with no
    // byte kept back for a NUL.
    EXPECT_EQ(files_.read_file(path("big").c_str(), buf, 4096), 4096);
    EXPECT_EQ(files_.read_file(path("missing").c_str(), buf, sizeof buf), -ENOENT);
    // Linux lets a directory be opened for reading and fails the read itself, so this covers an
    // error after a successful open.
    EXPECT_EQ(files_.read_file(dir_.c_str(), buf, sizeof buf), -EISDIR);
}

TEST_F(PosixFilesTest, WritesOnlyFilesThatExist) {
    std::ofstream(path("poe")) << "0\n";
    EXPECT_EQ(files_.write_file(path("poe").c_str(), "2\n", 2), 2);
    std::ifstream in(path("poe"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "2\n");
    EXPECT_EQ(files_.write_file(path("nothing").c_str(), "2\n", 2), -ENOENT);
    struct stat st;
    EXPECT_NE(stat(path("nothing").c_str(), &st), 0);
    chmod(path("poe").c_str(), 0444);
    // Root is not held back by the mode bits, so the refusal can be expected only for other users.
    if (geteuid() != 0) {
        EXPECT_EQ(files_.write_file(path("poe").c_str(), "2\n", 2), -EACCES);
    }
}

TEST_F(PosixFilesTest, AnIoctlOnAFileThatIsNoDeviceFails) {
    std::ofstream(path("flash0")) << "";
    zorvctl::FlashArg arg{};
    // A recognisable value, to show that a failed ioctl leaves the caller's record as it was.
    arg.status = 0x55555555;
    // -ENOTTY means the file was opened and the request refused; -ENOENT below comes from the
    // open.
    EXPECT_EQ(files_.ioctl(path("flash0").c_str(), 99, arg), -ENOTTY);
    EXPECT_EQ(arg.status, 0x55555555u);
    EXPECT_EQ(files_.ioctl(path("none").c_str(), 99, arg), -ENOENT);
}

}  // namespace
