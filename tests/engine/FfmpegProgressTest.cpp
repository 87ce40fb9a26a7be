#include "FfmpegProgress.h"

#include <gtest/gtest.h>

TEST(FfmpegProgress, BlocksSplitAcrossReadsAndLineEndings) {
    FfmpegProgressReader reader;
    // A block cut in the middle of a value, "\r\n" and bare "\r" endings.
    EXPECT_TRUE(reader.Feed("frame=5\r\nfps=12.50\r\nout_time_us=15").isEmpty());
    const QList<FfmpegProgress> first = reader.Feed("00000\rprogress=continue\nfps=N/A\n");
    ASSERT_EQ(first.size(), 1);
    EXPECT_DOUBLE_EQ(first[0].outTimeSeconds, 1.5);
    EXPECT_DOUBLE_EQ(first[0].fps, 12.5);
    EXPECT_FALSE(first[0].end);

    // "N/A" values stay unset; the second block of one read ends the run.
    const QList<FfmpegProgress> rest =
        reader.Feed("out_time_us=N/A\nprogress=continue\nout_time_ms=2000000\nprogress=end\n");
    ASSERT_EQ(rest.size(), 2);
    EXPECT_LT(rest[0].outTimeSeconds, 0);
    EXPECT_LT(rest[0].fps, 0);
    EXPECT_DOUBLE_EQ(rest[1].outTimeSeconds, 2.0);
    EXPECT_TRUE(rest[1].end);
}

TEST(FfmpegProgress, IgnoresNoiseAndKeepsTheUnfinishedLine) {
    FfmpegProgressReader reader;
    EXPECT_TRUE(reader.Feed("garbage without equals\n=x\nout_time_us=-5\nprog").isEmpty());
    const QList<FfmpegProgress> blocks = reader.Feed("ress=continue\n");
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_LT(blocks[0].outTimeSeconds, 0);  // a negative time is no position
}
