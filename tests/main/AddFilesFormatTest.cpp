#include "AddFiles.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(AddFiles, SupportedFormatsFollowTheFilterText) {
    const struct {
        const char* name;
        bool supported;
    } cases[] = {
        {"clip.MP4", true},  // lower-cased
        {"clip.mp", true},   // "*.mp" occurs inside "*.mp4"
        {"clip", false},     // no dot: the whole name is tested
        {"movie.qt", true},  // through "*.*.qt"
        {"a.b.avi", true},   // the last dot-part counts
        {"script.avs", true}, {"notes.txt", false}, {"/home/me/my.videos/clip", false},
        {"take.wav", true},  // the audio formats
        {"song.mp3", true},   {"song.ogg", true},   {"song.WMA", true},
        {"song.aac", true},   {"song.ac3", true},   {"song.mp2", true},
        {"song.m4a", true},   {"song.flac", true},  {"song.opus", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckFormatSupported(QString::fromUtf8(c.name)), c.supported) << c.name;
}

TEST(AddFiles, TheFilterKeepsTheVideoEntriesAndAddsTheAudioOnes) {
    const QStringList parts = SupportedFormatsFilter().split(QChar(0));
    ASSERT_EQ(parts.size(), 21);  // ten pairs, each text followed by a NUL
    EXPECT_EQ(parts.last(), "");
    EXPECT_EQ(
        parts[0],
        "All supported audio files "
        "(*.avi;*.avs;*.flv;*.hdmov;*.mpg;*.m2v;*.mpeg;*.mpv;*.mp4;*.m4v;*.*.qt;*.mov;*.wmv;*."
        "asf;)");
    EXPECT_EQ(
        parts[1],
        "*.avi;*.avs;*.flv;*.hdmov;*.mpg;*.m2v;*.mpeg;*.mpv;*.mp4;*.m4v;*.*.qt;*.mov;*.wmv;*.asf;");
    const QStringList descriptions = {parts[2],  parts[4],  parts[6],  parts[8],
                                      parts[10], parts[12], parts[14], parts[16]};
    EXPECT_EQ(
        descriptions,
        QStringList({"AVI files (*.avi)", "AviSynth script files (*.avs)",
                     "Flash Video files (*.flv)", "HD QuickTime files (*.hdmov)",
                     "MPEG video files (*.mpg;*.m2v;*.mpeg;*.mpv)", "MPEG-4 files (*.mp4;*.m4v)",
                     "QuickTime files (*.*.qt;*.mov)", "Windows Media Video files (*.wmv;*.asf)"}));
    EXPECT_EQ(parts[17], "*.wmv;*.asf");
    EXPECT_EQ(parts[18], "Audio files (*.wav;*.mp3;*.ogg;*.wma;*.aac;*.ac3;*.mp2;*.m4a;*.flac)");
    EXPECT_EQ(parts[19], "*.wav;*.mp3;*.ogg;*.wma;*.aac;*.ac3;*.mp2;*.m4a;*.flac");
}

TEST(AddFiles, LegalNamesLoseTheForbiddenCharacters) {
    EXPECT_EQ(getLegaName("a:b?c<d>e\\f/g*h|i.avi"), "abcdefghi.avi");
    EXPECT_EQ(getLegaName("plain name (1).mp4"), "plain name (1).mp4");
    EXPECT_EQ(getLegaName("\"quoted\" é.avi"), "\"quoted\" é.avi");
}

}  // namespace
