#include "AddFiles.h"
#include "Dialogs.h"
#include "TestEnvironment.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(AddFiles, SupportedFormatsFollowTheFilterText) {
    const struct {
        const char* name;
        bool supported;
    } cases[] = {
        {"clip.MP4", true},  // lower-cased
        {"clip.mp", false},  // a part of "mp4" is no extension of its own
        {"clip", false},     // no dot: the whole name is tested
        {"movie.qt", true},  // the description's "*.*.qt" is matched as "*.qt"
        {"a.b.avi", true},   // the last dot-part counts
        {"script.avs", true},
        {"notes.txt", false},
        {"/home/me/my.videos/clip", false},
        {"take.wav", true},  // the audio formats
        {"song.mp3", true},
        {"song.ogg", true},
        {"song.WMA", true},
        {"song.aac", true},
        {"song.ac3", true},
        {"song.mp2", true},
        {"song.m4a", true},
        {"song.flac", true},
        // Today's files: Matroska, WebM, transport streams, phones, Ogg, Opus.
        {"film.mkv", true},
        {"clip.webm", true},
        {"tv.ts", true},
        {"cam.M2TS", true},
        {"cam.mts", true},
        {"phone.3gp", true},
        {"film.ogv", true},
        {"song.opus", true},
        {"clip.mk", false},
        {"clip.3g", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckFormatSupported(QString::fromUtf8(c.name)), c.supported) << c.name;
}

TEST(AddFiles, TheFilterKeepsItsWordingAndItsPatternsMatchWhatIsAccepted) {
    const QStringList parts = SupportedFormatsFilter().split(QChar(0));
    ASSERT_EQ(parts.size(), 29);  // fourteen pairs, each text followed by a NUL
    EXPECT_EQ(parts.last(), "");
    EXPECT_EQ(
        parts[0],
        "All supported audio files "
        "(*.avi;*.avs;*.flv;*.hdmov;*.mpg;*.m2v;*.mpeg;*.mpv;*.mp4;*.m4v;*.*.qt;*.mov;*.wmv;*."
        "asf;)");
    const QStringList descriptions = {parts[2],  parts[4],  parts[6],  parts[8],
                                      parts[10], parts[12], parts[14], parts[16]};
    EXPECT_EQ(
        descriptions,
        QStringList({"AVI files (*.avi)", "AviSynth script files (*.avs)",
                     "Flash Video files (*.flv)", "HD QuickTime files (*.hdmov)",
                     "MPEG video files (*.mpg;*.m2v;*.mpeg;*.mpv)", "MPEG-4 files (*.mp4;*.m4v)",
                     "QuickTime files (*.*.qt;*.mov)", "Windows Media Video files (*.wmv;*.asf)"}));
    EXPECT_EQ(parts[18], "Audio files (*.wav;*.mp3;*.ogg;*.wma;*.aac;*.ac3;*.mp2;*.m4a;*.flac)");
    // The newer entries follow the older ones.
    EXPECT_EQ(parts[20], "Matroska and WebM files (*.mkv;*.webm)");
    EXPECT_EQ(parts[26], "Opus audio files (*.opus)");

    // What the open dialog gets: each pattern is one the add routine takes,
    // and the first entry holds them all.
    const QStringList dialogFilters = FilterToNameFilters(SupportedFormatsFilter());
    ASSERT_EQ(dialogFilters.size(), 14);
    QSet<QString> all, others;
    for (qsizetype i = 0; i < dialogFilters.size(); ++i) {
        const QString& f = dialogFilters[i];
        const QString inside = f.mid(f.lastIndexOf('(') + 1).chopped(1);
        for (const QString& pattern : inside.split(' ')) {
            ASSERT_TRUE(pattern.startsWith("*.")) << f.toStdString();
            EXPECT_TRUE(CheckFormatSupported("clip" + pattern.mid(1))) << pattern.toStdString();
            (i == 0 ? all : others).insert(pattern);
        }
    }
    EXPECT_EQ(all, others);
    EXPECT_TRUE(dialogFilters[0].startsWith("All supported audio files (*.avi *.avs"));
}

TEST(AddFiles, LegalNamesLoseTheForbiddenCharacters) {
    EXPECT_EQ(getLegaName("a:b?c<d>e\\f/g*h|i.avi"), "abcdefghi.avi");
    EXPECT_EQ(getLegaName("plain name (1).mp4"), "plain name (1).mp4");
    EXPECT_EQ(getLegaName("\"quoted\" é.avi"), "\"quoted\" é.avi");
}

}  // namespace
