#include "AddFiles.h"
#include "AddItems.h"
#include "Dialogs.h"
#include "ItemsListModel.h"
#include "TestEnvironment.h"
#include "VideoEngine.h"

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
        // The other names of the types "Open with" offers the program for.
        {"dvd.VOB", true},
        {"old.divx", true},
        {"flash.f4v", true},
        {"phone.3gpp", true},
        {"voice.3ga", true},
        {"song.oga", true},
        {"song.mpga", true},
        {"tv.m2t", true},
        {"clip.mpe", true},
        {"song.adts", true},
        {"song.f4a", true},
        {"movie.moov", true},
        {"subtitles.ass", false},  // audio/aac's odd name: no media
        {"disc.mpls", false},      // a Blu-ray playlist, no media
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckFormatSupported(QString::fromUtf8(c.name)), c.supported) << c.name;
}

// Files of the other names of the offered types, as the programs that make
// them write them, are added (FFmpeg reads them all).
TEST(AddFiles, TheOtherNamesOfTheOfferedTypesAreAdded) {
    TestEnvironment env;
    const struct {
        const char* name;
        QStringList options;
    } cases[] = {
        {"dvd.vob", {"-f", "vob"}},
        {"old.divx", {"-f", "avi", "-c:v", "mpeg4", "-c:a", "libmp3lame"}},
        {"old.avf", {"-f", "avi"}},
        {"flash.f4v", {"-f", "f4v", "-c:v", "libx264", "-c:a", "aac"}},
        {"phone.3gpp", {"-f", "3gp", "-c:v", "h263", "-c:a", "aac", "-ar", "8000", "-ac", "1"}},
        {"voice.3ga", {"-vn", "-f", "3gp", "-c:a", "aac"}},
        {"song.oga", {"-vn", "-f", "ogg", "-c:a", "libvorbis"}},
        {"song.mpga", {"-vn", "-f", "mp3"}},
        {"tv.m2t", {"-f", "mpegts"}},
        {"clip.mpe", {"-f", "mpeg"}},
        {"song.adts", {"-vn", "-f", "adts", "-c:a", "aac"}},
        {"song.f4a", {"-vn", "-f", "ipod", "-c:a", "aac"}},
        {"movie.moov", {"-f", "mov"}},
        {"pano.qtvr", {"-f", "mov"}},
        {"gopro.lrv", {"-f", "mp4"}},
    };
    QStringList paths;
    for (const auto& c : cases) {
        const QString path = env.path(c.name);
        ASSERT_TRUE(TestMedia::RunFfmpeg(
            QStringList{"-f", "lavfi", "-i", "testsrc=size=176x144:rate=25:duration=1", "-f",
                        "lavfi", "-i", "sine=sample_rate=44100:duration=1"} +
            c.options + QStringList{"file:" + path}))
            << c.name;
        paths << path;
    }
    ItemsListModel items;
    std::unique_ptr<VideoEngine> engine = env.services.createEngine();
    AddMediaFiles(paths, items, *engine, env.addQuestions);
    EXPECT_EQ(env.messages.texts(), QStringList());
    ASSERT_EQ(items.count(), paths.size());
    for (int row = 1; row <= items.count(); ++row)
        EXPECT_EQ(items.at(row).time, "0:00:01") << items.at(row).fileName.toStdString();
}

TEST(AddFiles, TheFilterKeepsItsWordingAndItsPatternsMatchWhatIsAccepted) {
    const QStringList parts = SupportedFormatsFilter().split(QChar(0));
    ASSERT_EQ(parts.size(), 31);  // fifteen pairs, each text followed by a NUL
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
    EXPECT_TRUE(parts[28].startsWith("More video and audio files (*.divx;"));

    // What the open dialog gets: each pattern is one the add routine takes,
    // and the first entry holds them all.
    const QStringList dialogFilters = FilterToNameFilters(SupportedFormatsFilter());
    ASSERT_EQ(dialogFilters.size(), 15);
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
