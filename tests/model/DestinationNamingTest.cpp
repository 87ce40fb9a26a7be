/*
 * Checks the destination file names built from an entry of the File Name pattern list, a row
 * number, the source file name and a format text. A table of cases runs through a parameterized
 * gtest suite against MakeDestinationName. Direct tests pin down ExpandNameTokens, including the
 * order in which it replaces its tokens.
 */
#include "DestinationNaming.h"
#include "ScenarioLists.h"

#include <gtest/gtest.h>

namespace {

// One table row: the index of the pattern in ScenarioLists::Prefix(), the inputs passed to
// MakeDestinationName, and the exact name it must return.
struct NamingCase {
    int pattern;  // position in the File Name list
    const char* file;
    qint64 row;
    const char* format;
    const char* expected;
};

// Lets gtest print a failing case as its source name and expected name rather than as raw struct
// bytes.
void PrintTo(const NamingCase& c, std::ostream* os) {
    *os << c.file << " -> " << c.expected;
}

class DestinationName : public ::testing::TestWithParam<NamingCase> {};

TEST_P(DestinationName, FollowsThePattern) {
    const NamingCase& c = GetParam();
    // Every string is read as UTF-8, so the accented file name reaches the function as Unicode
    // text and not as Latin-1 bytes.
    EXPECT_EQ(MakeDestinationName(ScenarioLists::Prefix().at(c.pattern), c.row,
                                  QString::fromUtf8(c.file), QString::fromUtf8(c.format)),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, DestinationName,
    ::testing::Values(
        NamingCase{2, "My.Holiday.avi", 2, "MP4 - MPEG4 Container", "myholiday_2.mp4"},
        NamingCase{1, "Clip.MOV", 1, "AVI - Audio-Video Interleave", "clip.mov.avi"},
        NamingCase{0, "noextension", 1, "FLV - Flash Video", ".flv"},
        NamingCase{0, "Clip.MOV", 7, "3GP2 - 3rd Generation Portables", "clip.3gp2"},
        NamingCase{3, "a.b.C.Mpg", 12, "WMV - Windows Media Video", "abc_12.mpg.wmv"},
        NamingCase{4, "x.avi", 100, "OGG - Ogg Vorbis Audio Streaming", "100.ogg"},
        NamingCase{5, "Ünïcode Fïle.MKV", 3, "MP3 - MPEG-1 Audio Layer 3", "3.mkv.mp3"},
        // A format text without " -" leaves its token (then lower-cased).
        NamingCase{0, "Clip.avi", 1, "Custom", "clip.[convert_extension]"}));

// The format token becomes the text before " -" in upper case, e.g. "MP4" from "MP4 - MPEG4
// Container". The row token becomes the bare row number.
TEST(NameTokens, TagsKeepTheirCaseAndTheFormatsUpperCaseName) {
    EXPECT_EQ(
        ExpandNameTokens("[file_name] ([123])", 5, "Party.avi", "AVI - Audio-Video Interleave"),
        "Party (5)");
    // The source extension is lower-cased ("AVI" gives "avi"), while the base name keeps its case
    // ("Party").
    EXPECT_EQ(ExpandNameTokens("[convert_extension] of [file_name].[source_extension]", 1,
                               "Party.AVI", "MP4 - MPEG4 Container"),
              "MP4 of Party.avi");
    // Every occurrence is replaced.
    EXPECT_EQ(ExpandNameTokens("[123]-[123]", 9, "a.b", "X - y"), "9-9");
}

TEST(NameTokens, LaterStepsReplaceTokensThatEarlierValuesBrought) {
    // The base name brings "[source_extension]", which step 3 then replaces;
    // "[file_name]" brought by the extension stays, as step 2 is already done.
    EXPECT_EQ(ExpandNameTokens("[file_name]", 1, "[source_extension].Avi", "AVI - x"), "avi");
    EXPECT_EQ(ExpandNameTokens("[source_extension]", 1, "a.[file_name]", "AVI - x"), "[file_name]");
    // The row step runs before the base-name step, so the "[123]" brought in by the file name
    // stays as text instead of becoming "4".
    EXPECT_EQ(ExpandNameTokens("[file_name]", 4, "[123].avi", "AVI - x"), "[123]");
}

}  // namespace
