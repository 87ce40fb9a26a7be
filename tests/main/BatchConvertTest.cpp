#include "BatchConvert.h"
#include "CommandLine.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "ItemsListFile.h"
#include "MediaProbe.h"
#include "Options.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

struct Batch {
    TestEnvironment env;
    QString media = env.path("media/");
    QString out = env.path("out/");
    QString stdoutText, stderrText;

    Batch() { QDir().mkpath(media); }

    int run(const QStringList& options) {
        const QStringList arguments = QStringList{"vidtrove", "--home", env.folder()} + options;
        const CommandLineRequest request = ParseCommandLine(arguments);
        EXPECT_EQ(request.mode, CommandLineRequest::Convert) << request.error.toStdString();
        stdoutText.clear();
        stderrText.clear();
        QTextStream o(&stdoutText), e(&stderrText);
        return RunBatchConversion(request, arguments, env.services, o, e);
    }
};

TEST(BatchConvert, ConvertsFilesNamedByTheScenarioPattern) {
    Batch b;
    for (const char* name : {"a.avi", "b.avi", "c.avi"})
        ASSERT_FALSE(TestMedia::VideoWithAudio(b.media + name, 1.0).isEmpty());
    const int status =
        b.run({"--convert", b.media + "a.avi", b.media + "b.avi", b.media + "c.avi", "--scenario",
               "Video AVI - Audio Video Interleave (DIVX)", "--to", b.out});
    EXPECT_EQ(status, 0) << b.stderrText.toStdString();
    for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
        MediaInfo info;
        ASSERT_EQ(ProbeMediaFile(b.out + name, info), 0) << name;
        EXPECT_TRUE(info.hasVideo);
    }
    EXPECT_EQ(b.stdoutText.count("converted to "), 3);
    EXPECT_TRUE(b.stdoutText.contains("[3/3] "));
    EXPECT_TRUE(b.stdoutText.contains("Done: 3 converted, 0 failed, 0 skipped."));

    // Again without --overwrite: every item is skipped, and that is no success.
    EXPECT_EQ(b.run({"--convert", b.media + "a.avi", "--scenario",
                     "Video AVI - Audio Video Interleave (DIVX)", "--to", b.out}),
              1);
    EXPECT_TRUE(b.stdoutText.contains("skipped"));
    EXPECT_EQ(
        b.run({"--convert", b.media + "a.avi", "--scenario",
               "Video AVI - Audio Video Interleave (DIVX)", "--to", b.out, "--overwrite", "yes"}),
        0);
}

TEST(BatchConvert, MissingAndUnsupportedFilesAreReportedAndSkipped) {
    Batch b;
    ASSERT_FALSE(TestMedia::VideoWithAudio(b.media + "good.avi", 1.0).isEmpty());
    WriteTextFile("not media", b.media + "notes.txt");
    const int status = b.run({"--convert", b.media + "good.avi", b.media + "notes.txt",
                              b.media + "gone.avi", "--to", b.out});
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(b.stderrText.contains("gone.avi: no such file"));
    EXPECT_TRUE(b.stderrText.contains("Cannot add:"));
    EXPECT_TRUE(QFileInfo::exists(b.out + "good.mp4"));  // "A General" is MP4
    EXPECT_TRUE(b.stdoutText.contains("Done: 1 converted, 0 failed, 0 skipped, 2 not added."));
}

TEST(BatchConvert, ConvertsAnItemsListAndRefusesUnknownNames) {
    Batch b;
    ASSERT_FALSE(TestMedia::AudioOnly(b.media + "song.wav", 1.0).isEmpty());
    // A list file as the main window writes it.
    ItemsGrid grid;
    grid.AddItemColumns();
    grid.setCellIcon(1, COL_INC, ICON_MARKED);
    grid.setCellIcon(1, COL_TYPE, ICON_AUDIO);
    grid.setCellText(1, COL_FILE, "song.wav");
    grid.setCellText(1, COL_TIME, "0:00:01");
    grid.setCellText(1, COL_SOURCE, b.media + "song.wav");
    grid.setCellText(1, COL_RANGE_ALL, "1");
    QDir().mkpath(g_Options.General.txtToPath);
    ASSERT_TRUE(WriteItemsList(*grid.gridModel(), g_Options.General.txtToPath + "Music.flst"));
    EXPECT_EQ(b.run({"--convert", "--list", "Music", "--scenario",
                     "Audio MP3 - MPEG-1 Audio Layer 3", "--to", b.out}),
              0)
        << b.stderrText.toStdString();
    EXPECT_TRUE(QFileInfo::exists(b.out + "song.mp3"));

    EXPECT_EQ(b.run({"--convert", "--list", "Nope", "--to", b.out}), 2);
    EXPECT_TRUE(b.stderrText.contains("There is no items list named \"Nope\""));
    EXPECT_EQ(b.run({"--convert", b.media + "song.wav", "--scenario", "No Such Scenario"}), 2);
    EXPECT_TRUE(b.stderrText.contains("A General"));  // the known scenarios are listed
}

TEST(BatchConvert, TheProgramAnswersHelpVersionAndConvert) {
    TestEnvironment env;
    ASSERT_FALSE(TestMedia::VideoWithAudio(env.path("clip.avi"), 1.0).isEmpty());
    auto run = [&](const QStringList& args, QString* output = nullptr) {
        QProcess p;
        p.start(QStringLiteral(VIDTROVE_EXE), args);
        EXPECT_TRUE(p.waitForFinished(120000));
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    };
    QString text;
    EXPECT_EQ(run({"--help"}, &text), 0);
    EXPECT_TRUE(text.contains("--convert"));
    EXPECT_EQ(run({"--version"}, &text), 0);
    EXPECT_TRUE(text.startsWith("Vidtrove 1.0"));
    EXPECT_EQ(run({"--convert"}), 2);
    EXPECT_EQ(
        run({"--home", env.folder(), "--convert", env.path("clip.avi"), "--to", env.path("out")},
            &text),
        0);
    EXPECT_TRUE(QFileInfo::exists(env.path("out/clip.mp4"))) << text.toStdString();
}

}  // namespace
