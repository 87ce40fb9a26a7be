/*
 * Exercises the FileAccess wrapper, whose FileHandle holds a descriptor: -1 when the open failed,
 * and again after FileClose, which also clears Path. Reads and writes on a failed handle return 0,
 * while a write on a read-only handle returns -1. A seek to 5 GiB checks that positions and sizes
 * are 64-bit.
 */
#include "FileHandle.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

using namespace FileAccess;

namespace {

TEST(FileHandle, ReadsWritesSeeksAndReportsFailures) {
    TestEnvironment env;
    const QString p = env.path("raw.bin");
    FileHandle missing = FileOpen(p, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_EQ(missing.Handle, -1);
    EXPECT_FALSE(FileCanOpen(p));
    char buffer[16] = {};
    EXPECT_EQ(FileRead(missing, buffer, 4), 0);
    EXPECT_EQ(FileWrite(missing, buffer, 4), 0);

    FileHandle w = FileOpen(p, GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_GE(w.Handle, 0);
    EXPECT_EQ(w.Path, p);
    EXPECT_EQ(FileWrite(w, "0123456789", 10), 10);
    EXPECT_EQ(FileSize(w), 10);
    EXPECT_EQ(FilePosition(w), 10);
    // Past 4 GB: positions are 64-bit.
    const qint64 far = 5LL * 1024 * 1024 * 1024;
    EXPECT_EQ(FileSeek(w, far, FILE_BEGIN), far);
    EXPECT_EQ(FileWrite(w, "x", 1), 1);
    EXPECT_EQ(FileSize(w), far + 1);
    FileClose(w);
    EXPECT_EQ(w.Handle, -1);
    EXPECT_TRUE(w.Path.isEmpty());

    FileHandle r = FileOpen(p, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_GE(r.Handle, 0);
    EXPECT_TRUE(FileCanOpen(p));
    EXPECT_EQ(FileSeek(r, 3, FILE_BEGIN), 3);
    EXPECT_EQ(FileRead(r, buffer, 4), 4);
    EXPECT_EQ(QByteArray(buffer, 4), "3456");
    // Seeking -1 from the end lands on the single byte written at far, so an 8-byte read returns
    // 1.
    EXPECT_EQ(FileSeek(r, -1, FILE_END), far);
    EXPECT_EQ(FileRead(r, buffer, 8), 1);
    EXPECT_EQ(FileWrite(r, "y", 1), -1);  // opened for reading only
    FileClose(r);

    EXPECT_EQ(FileOpen(p, GENERIC_WRITE, 0, CREATE_NEW).Handle, -1);  // exists
}

}  // namespace
