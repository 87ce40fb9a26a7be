/*
 * Exercises the preview panel against real players wrapped in logging decorators. Each player
 * created takes the next number from a shared CallLog and records every command it forwards, so a
 * test can compare the exact order of commands the panel gave. The PreviewTest fixture puts player
 * factories into the environment's services before it builds the panel over an ItemsGrid, and it
 * saves and restores the global options around each test. PreviewPlayers runs the play, pause,
 * switch and failure cases once for each player mode, with PlayerCase naming the commands that
 * differ. Further tests cover stopping, the external player's arguments, the info grid, the
 * total-time text and the layout.
 */
#include "FrameView.h"
#include "ItemsGrid.h"
#include "MediaPlayer.h"
#include "MpvScreenPlayer.h"
#include "Options.h"
#include "PreviewPanel.h"
#include "QtMediaPlayer.h"
#include "ScreenPlayer.h"
#include "TestEnvironment.h"
#include "Twips.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

// Lets gtest print a QString as quoted text in failure messages.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The commands the panel gives its players, in order, each as
// "<player number>:<command>[ <path>]". Queries are not recorded.
struct CallLog {
    // Entries in the order the commands were given.
    QStringList calls;
    // The number of players made so far. Each new player takes the incremented value as its
    // number, so the first one is 1.
    int made = 0;

    QString add(int id, const QString& call) {
        // For example, add(2, "MediaPlay") stores and returns "2:MediaPlay".
        calls << QStringLiteral("%1:%2").arg(id).arg(call);
        return calls.last();
    }
    QStringList of(int id) const {
        // The pattern is anchored and ends in a colon, so of(1) does not also take the entries of
        // player 12.
        return calls.filter(QRegularExpression(QStringLiteral("^%1:").arg(id)));
    }
};

// Real players wrapped so that a test sees which commands the panel gave.
class LoggedScreenPlayer : public ScreenPlayer {
public:
    // Owns the real player. The log is shared with the fixture and must outlive this wrapper.
    LoggedScreenPlayer(std::unique_ptr<MpvScreenPlayer> real, CallLog& log)
        : m_real(std::move(real)), m_log(log), m_id(++log.made) {}
    MpvScreenPlayer* real() const { return m_real.get(); }

    bool PlayInWindow(const QString& path, QWidget* window, int width, int height) override {
        // The command is logged before it is forwarded, so it is in the log whether or not the
        // real player succeeds.
        m_log.add(m_id, QStringLiteral("PlayInWindow ") + path);
        return m_real->PlayInWindow(path, window, width, height);
    }
    // Queries are forwarded without logging, so polling leaves log.calls unchanged and tests can
    // compare the log whole.
    int PlayerState() override { return m_real->PlayerState(); }
    void TogglePause() override {
        m_log.add(m_id, QStringLiteral("TogglePause"));
        m_real->TogglePause();
    }
    void StopPlaying() override {
        m_log.add(m_id, QStringLiteral("StopPlaying"));
        m_real->StopPlaying();
    }
    int PlayLength() override { return m_real->PlayLength(); }
    int PlayPosition() override { return m_real->PlayPosition(); }
    void PumpEvents() override { m_real->PumpEvents(); }
    bool PlayInOwnWindow(const QString& quotedPath) override {
        // The path is logged exactly as received, quotes included, and the external player test
        // checks that form.
        m_log.add(m_id, QStringLiteral("PlayInOwnWindow ") + quotedPath);
        return m_real->PlayInOwnWindow(quotedPath);
    }
    void ClosePlayer() override {
        m_log.add(m_id, QStringLiteral("ClosePlayer"));
        m_real->ClosePlayer();
    }

private:
    std::unique_ptr<MpvScreenPlayer> m_real;
    CallLog& m_log;
    int m_id;
};

class LoggedMediaPlayer : public MediaPlayer {
public:
    // Numbers come from the same log as the screen players' numbers, so ids run across both kinds
    // in the order of creation.
    LoggedMediaPlayer(std::unique_ptr<QtMediaPlayer> real, CallLog& log)
        : m_real(std::move(real)), m_log(log), m_id(++log.made) {}
    QtMediaPlayer* real() const { return m_real.get(); }

    void MediaClose() override {
        m_log.add(m_id, QStringLiteral("MediaClose"));
        m_real->MediaClose();
    }
    QString MediaFileName() const override { return m_real->MediaFileName(); }
    void setMediaFileName(const QString& path) override { m_real->setMediaFileName(path); }
    bool MediaOpen(const QString& windowStyle) override {
        // MediaOpen gets only a window style, so the entry names the file that was set earlier
        // through setMediaFileName.
        m_log.add(m_id, QStringLiteral("MediaOpen ") + m_real->MediaFileName());
        return m_real->MediaOpen(windowStyle);
    }
    int MediaLength() override { return m_real->MediaLength(); }
    void MediaPlay() override {
        m_log.add(m_id, QStringLiteral("MediaPlay"));
        m_real->MediaPlay();
    }
    QString MediaStatus() override { return m_real->MediaStatus(); }
    void MediaPause() override {
        m_log.add(m_id, QStringLiteral("MediaPause"));
        m_real->MediaPause();
    }
    void MediaResume() override {
        m_log.add(m_id, QStringLiteral("MediaResume"));
        m_real->MediaResume();
    }
    void MediaStop() override {
        m_log.add(m_id, QStringLiteral("MediaStop"));
        m_real->MediaStop();
    }
    // Seeking and window placement are not logged, so they never show up when calls are compared.
    void MediaSeek(int seconds) override { m_real->MediaSeek(seconds); }
    int MediaPosition() override { return m_real->MediaPosition(); }
    void MediaSetWindow(int left, int top, int width, int height) override {
        m_real->MediaSetWindow(left, top, width, height);
    }

private:
    std::unique_ptr<QtMediaPlayer> m_real;
    CallLog& m_log;
    int m_id;
};

// Clips made on first use in a test program: A is 5 s, B 3 s; "broken.avi"
// is not media; "missing.avi" does not exist.
struct Clips {
    // The temporary folder lives as long as the Clips object and is removed with it.
    QTemporaryDir dir;
    QString a, b, broken, missing;
};

const Clips& clips() {
    // Kept until the test program ends, which removes its folder.
    static Clips made;
    // The lambda runs only on the first call and fills the static. Later calls return the static
    // as it is.
    static const bool ready = [] {
        Clips* c = &made;
        c->a = TestMedia::VideoWithAudio(c->dir.filePath("clip a.mp4"), 5.0);
        c->b = TestMedia::VideoWithAudio(c->dir.filePath("clip-b.avi"), 3.0);
        c->broken = c->dir.filePath("broken.avi");
        QFile broken(c->broken);
        if (broken.open(QIODevice::WriteOnly))
            broken.write(QByteArray(4096, 'x'));
        // Only a path; nothing is created there.
        c->missing = c->dir.filePath("missing.avi");
        return true;
    }();
    (void)ready;
    return made;
}

bool waitUntil(const std::function<bool()>& condition, int ms = 8000) {
    // Processes events while it polls, so players and timers keep running. It answers whether the
    // condition held within ms milliseconds.
    return QTest::qWaitFor(condition, ms);
}

// Whether the image has a pixel that is not black (a picture was drawn).
bool hasPicture(const QImage& image) {
    // Samples every fourth pixel in each direction, e.g. 160 by 90 points of a 640 by 360 frame. A
    // gray level above 40 counts as drawn, so a frame that is nearly black counts as no picture.
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (qGray(image.pixel(x, y)) > 40)
                return true;
    return false;
}

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedOptions = g_Options;
        // Screen player mode by default. PreviewPlayers overrides this after the base setup.
        g_Options.General.VideoPlayerMode = 0;
        // The factories go in before the panel is built, because the panel takes the services when
        // it is constructed. They capture this, so ownWindowProgram is read when a player is made,
        // and a test may change it after SetUp.
        env.services.createScreenPlayer = [this]() -> std::unique_ptr<ScreenPlayer> {
            MpvScreenPlayer::Settings settings;
            // The null audio output sends no sound anywhere during tests.
            settings.audioOutput = QStringLiteral("null");
            settings.ownWindowProgram = ownWindowProgram;
            auto real = std::make_unique<MpvScreenPlayer>(settings);
            return std::make_unique<LoggedScreenPlayer>(std::move(real), log);
        };
        env.services.createMediaPlayer = [this](QWidget* host) -> std::unique_ptr<MediaPlayer> {
            QtMediaPlayer::Settings settings;
            settings.audio = false;
            return std::make_unique<LoggedMediaPlayer>(
                std::make_unique<QtMediaPlayer>(host, settings), log);
        };
        // The grid needs its item columns before addItem writes cells into them.
        grid.AddItemColumns();
        panel = std::make_unique<PreviewPanel>(&grid, env.services);
        panel->show();
    }

    void TearDown() override {
        // The panel goes first, while the test's options are still in force, and then the saved
        // options come back.
        panel.reset();
        g_Options = m_savedOptions;
    }

    void addItem(const QString& source, const QString& time = QStringLiteral("0:00:05")) {
        // Rows count from 1, so the new row is one past the last one and the first item lands in
        // row 1.
        const int row = grid.Rows() + 1;
        grid.setCellText(row, COL_FILE, GetFileNameOf(source));
        grid.setCellText(row, COL_TIME, time);
        grid.setCellText(row, COL_SIZE, QStringLiteral("%1 KB").arg(row));
        grid.setCellText(row, COL_SOURCE, source);
        // Each file property column gets a text unique to its column and row, e.g. "p17r3" for
        // column 17 of row 3, so the info grid test can tell which cell each value came from.
        for (int c = COL_FILEPROP_VIDEO_CODEC; c <= COL_FILEPROP_VIDEO_AUDIO_BITRATE; ++c)
            grid.setCellText(row, c, QStringLiteral("p%1r%2").arg(c).arg(row));
    }
    static QString GetFileNameOf(const QString& path) { return path.section(QLatin1Char('/'), -1); }

    // 1 playing, 2 paused, 0 otherwise, from whichever player is chosen.
    int previewState() const {
        if (g_Options.General.VideoPlayerMode == 1) {
            if (!panel->mediaPlayer())
                return 0;
            const QString status = panel->mediaPlayer()->MediaStatus();
            // Status texts are matched by prefix: "Playin" gives 1, "Paused" gives 2 and anything
            // else gives 0.
            return status.startsWith("Playin") ? 1 : status.startsWith("Paused") ? 2 : 0;
        }
        // With no player yet, the state is 0.
        return panel->screenPlayer() ? panel->screenPlayer()->PlayerState() : 0;
    }
    int previewPosition() const {
        if (g_Options.General.VideoPlayerMode == 1)
            return panel->mediaPlayer() ? panel->mediaPlayer()->MediaPosition() : 0;
        return panel->screenPlayer() ? panel->screenPlayer()->PlayPosition() : 0;
    }
    // The picture surface of the preview now playing.
    FrameView* previewView() const {
        // In mode 1 the picture is drawn inside cMoviePlayer1, and in mode 0 inside picScreen.
        // Either may have no FrameView, which gives null.
        if (g_Options.General.VideoPlayerMode == 1)
            return panel->cMoviePlayer1()->findChild<FrameView*>();
        return panel->picScreen()->findChild<FrameView*>();
    }

    TestEnvironment env;
    CallLog log;
    // Tests replace this with a recording script before any player is made.
    QString ownWindowProgram = QStringLiteral("ffplay");
    ItemsGrid grid;
    std::unique_ptr<PreviewPanel> panel;

private:
    // The global options as they stood before the test.
    OptionsRecord m_savedOptions;
};

// The commands that differ between the two players.
struct PlayerCase {
    int mode;
    const char* open;    // opening a file
    const char* resume;  // resuming after a pause
    const char* stop;    // the end of a preview
};

class PreviewPlayers : public PreviewTest, public ::testing::WithParamInterface<PlayerCase> {
protected:
    void SetUp() override {
        // The base SetUp runs first and sets mode 0. The parameter's mode replaces that before any
        // test body runs.
        PreviewTest::SetUp();
        g_Options.General.VideoPlayerMode = GetParam().mode;
        // If clip generation fails, the paths are empty, and these tests need both clips.
        ASSERT_FALSE(clips().a.isEmpty());
        ASSERT_FALSE(clips().b.isEmpty());
    }
    QString open(const QString& path) const {
        // For the media player, for example, open(p) is "MediaOpen " followed by p.
        return QLatin1String(GetParam().open) + QLatin1Char(' ') + path;
    }
};

void PrintTo(const PlayerCase& c, std::ostream* os) {
    *os << (c.mode == 1 ? "MediaPlayer" : "ScreenPlayer");
}

// Mode 0 uses the screen player and mode 1 the media player. The names are the commands each
// player gives.
const PlayerCase kPlayers[] = {
    {0, "PlayInWindow", "TogglePause", "ClosePlayer"},
    {1, "MediaOpen", "MediaResume", "MediaStop"},
};

TEST_P(PreviewPlayers, PlayTwiceOnThePlayingItemDoesNothing) {
    addItem(clips().a);
    grid.setSelectedRow(1);
    panel->PlayStart();
    // The first player created is number 1, so the open must be logged under "1:".
    ASSERT_TRUE(log.calls.contains(QStringLiteral("1:") + open(clips().a)))
        << log.calls.join('|').toStdString();
    EXPECT_EQ(panel->g_sVideoFileToPlay(), clips().a);
    // The timers carry the length and the position to the slider and labels,
    // and the position keeps running although the slider feeds it back.
    ASSERT_TRUE(waitUntil([&] { return panel->Slider1()->value() >= 2; }))
        << panel->lblPos()->text().toStdString();
    // The 5-second clip A gives a slider maximum of 5 and a total of 0:00:05.
    EXPECT_EQ(panel->Slider1()->maximum(), 5);
    EXPECT_EQ(panel->lblTotal()->text(), "0:00:05");
    EXPECT_NE(panel->lblPos()->text(), "0:00:00");
    ASSERT_NE(previewView(), nullptr);
    EXPECT_TRUE(hasPicture(previewView()->image()));

    // A second PlayStart on the same playing item must add no command, and it must not move the
    // position back.
    const QStringList before = log.calls;
    const int position = previewPosition();
    panel->PlayStart();
    EXPECT_EQ(log.calls, before);
    EXPECT_EQ(previewState(), 1);
    QTest::qWait(200);
    EXPECT_GE(previewPosition(), position);
}

TEST_P(PreviewPlayers, PlayOnAPausedItemResumes) {
    addItem(clips().a);
    grid.setSelectedRow(1);
    panel->PlayStart();
    ASSERT_TRUE(waitUntil([&] { return previewPosition() >= 1; }));
    // After the pause, the position must hold still across 1.2 seconds.
    panel->PlayPause();
    ASSERT_EQ(previewState(), 2);
    QTest::qWait(100);
    const int paused = previewPosition();
    QTest::qWait(1200);
    EXPECT_EQ(previewPosition(), paused);

    // Cleared so that the resume is the only command expected.
    log.calls.clear();
    panel->PlayStart();
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("1:") + GetParam().resume});
    EXPECT_EQ(previewState(), 1);
    EXPECT_TRUE(waitUntil([&] { return previewPosition() > paused; }));
}

TEST_P(PreviewPlayers, PlayOnAnotherItemStopsTheFirstThenPlaysTheSecond) {
    addItem(clips().a);
    addItem(clips().b, QStringLiteral("0:00:03"));
    grid.setSelectedRow(1);
    panel->PlayStart();
    ASSERT_TRUE(waitUntil([&] { return previewPosition() >= 1; }));

    grid.setSelectedRow(2);
    log.calls.clear();
    panel->PlayStart();
    const QStringList calls = log.calls;
    // The stop command of player 1 must be logged.
    const int stopAt = calls.indexOf(QStringLiteral("1:") + GetParam().stop);
    ASSERT_GE(stopAt, 0) << calls.join('|').toStdString();
    // The first preview ended before the second one opened.
    const int second = GetParam().mode == 1 ? 1 : 2;
    const int openAt = calls.indexOf(QStringLiteral("%1:").arg(second) + open(clips().b));
    EXPECT_GT(openAt, stopAt) << calls.join('|').toStdString();
    EXPECT_EQ(panel->g_sVideoFileToPlay(), clips().b);
    EXPECT_EQ(previewState(), 1);
    // Clip B is 3 seconds long, so the total label must change to 0:00:03.
    EXPECT_TRUE(waitUntil([&] { return panel->lblTotal()->text() == "0:00:03"; }))
        << panel->lblTotal()->text().toStdString();
    if (GetParam().mode == 0) {
        EXPECT_EQ(log.made, 2);  // a new preview object for the new item
    }
}

TEST_P(PreviewPlayers, MissingOrUnplayableFileLeavesTheLabelsAndShowsNoMessage) {
    // The missing path and the undecodable file go through the same steps, each on a cleared grid.
    for (const QString& bad : {clips().missing, clips().broken}) {
        SCOPED_TRACE(bad.toStdString());
        grid.Clear();
        addItem(bad);
        grid.setSelectedRow(1);
        panel->PlayStart();
        // Labels set between the two PlayStart calls must survive the failed second start and a
        // wait of more than a second.
        panel->lblPos()->setText(QStringLiteral("0:00:07"));
        panel->lblTotal()->setText(QStringLiteral("0:00:09"));
        panel->PlayStart();
        QTest::qWait(1100);
        EXPECT_EQ(panel->lblPos()->text(), "0:00:07");
        EXPECT_EQ(panel->lblTotal()->text(), "0:00:09");
        EXPECT_EQ(previewState(), 0);
        EXPECT_EQ(env.messages.count(), 0);
    }
}

TEST_P(PreviewPlayers, AnEffectsScriptPlaysAsTheMediaItMakes) {
    const QString script = clips().dir.filePath("flipped.avs");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script opens clip B and flips it. The player must open the script by its own path and
    // play it with B's 3-second length.
    file.write(("File1 = Directshowsource(\"" + clips().b +
                "\")\r\nvideoclip = File1\r\nvideoclip = FlipVertical (videoclip)\r\n"
                "return videoclip\r\n")
                   .toUtf8());
    file.close();
    addItem(script, QStringLiteral("0:00:03"));
    grid.setSelectedRow(1);
    panel->PlayStart();
    ASSERT_TRUE(log.calls.contains(QStringLiteral("1:") + open(script)))
        << log.calls.join('|').toStdString();
    ASSERT_TRUE(waitUntil([&] { return previewPosition() >= 1; }));
    EXPECT_EQ(panel->lblTotal()->text(), "0:00:03");
    ASSERT_NE(previewView(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return hasPicture(previewView()->image()); }));
    panel->PlayStop();
}

INSTANTIATE_TEST_SUITE_P(BothPlayers, PreviewPlayers, ::testing::ValuesIn(kPlayers),
                         [](const auto& info) {
                             // Test names end in the player's name instead of an index.
                             return std::string(info.param.mode == 1 ? "MediaPlayer"
                                                                     : "ScreenPlayer");
                         });

TEST_F(PreviewTest, StopEndsTheFfmpegPreviewAndKeepsThePositionText) {
    addItem(clips().a);
    grid.setSelectedRow(1);
    panel->PlayStart();
    // Starting the screen preview sets g_bplaydllloaded and starts Timer1 and Timer2.
    EXPECT_TRUE(panel->g_bplaydllloaded());
    EXPECT_TRUE(panel->Timer1()->isActive());
    EXPECT_TRUE(panel->Timer2()->isActive());
    ASSERT_TRUE(waitUntil([&] { return panel->Slider1()->value() >= 1; }));
    const QString position = panel->lblPos()->text();

    panel->PlayStop();
    EXPECT_FALSE(panel->g_bplaydllloaded());
    EXPECT_EQ(panel->screenPlayer(), nullptr);
    // Player 1 must log exactly open, stop and close, in that order, and nothing else.
    EXPECT_EQ(log.of(1),
              (QStringList{"1:PlayInWindow " + clips().a, "1:StopPlaying", "1:ClosePlayer"}));
    EXPECT_FALSE(panel->Timer1()->isActive());
    EXPECT_FALSE(panel->Timer2()->isActive());
    EXPECT_EQ(panel->Slider1()->value(), 0);
    // The position label keeps its last text. Media mode, in contrast, resets it.
    EXPECT_EQ(panel->lblPos()->text(), position);
    // The player's picture surface went with it: the black screen shows.
    EXPECT_EQ(panel->picScreen()->findChild<FrameView*>(), nullptr);
}

TEST_F(PreviewTest, StopEndsTheMediaPreviewAndResetsThePosition) {
    g_Options.General.VideoPlayerMode = 1;
    addItem(clips().a);
    grid.setSelectedRow(1);
    panel->PlayStart();
    // Mode 1 shows cMoviePlayer1 in place of picScreen and runs Timer3 instead.
    EXPECT_TRUE(panel->cMoviePlayer1()->isVisible());
    EXPECT_FALSE(panel->picScreen()->isVisible());
    EXPECT_TRUE(panel->Timer3()->isActive());
    ASSERT_TRUE(waitUntil([&] { return panel->Slider1()->value() >= 1; }));

    panel->PlayStop();
    EXPECT_FALSE(panel->Timer3()->isActive());
    EXPECT_EQ(panel->Slider1()->value(), 0);
    EXPECT_EQ(panel->lblPos()->text(), "0:00:00");
    EXPECT_TRUE(panel->mediaPlayer()->MediaStatus().startsWith("Stopped"));
    // After a short wait the player's own position is still 0, so the stop held.
    QTest::qWait(400);
    EXPECT_EQ(panel->mediaPlayer()->MediaPosition(), 0);
}

TEST_F(PreviewTest, StopReachesAPreviewStartedBeforeThePlayerOptionChanged) {
    addItem(clips().a);
    grid.setSelectedRow(1);
    panel->PlayStart();
    ASSERT_TRUE(panel->g_bplaydllloaded());
    // Switching the option during play must not keep PlayStop from closing the screen player that
    // is running.
    g_Options.General.VideoPlayerMode = 1;
    panel->PlayStop();
    EXPECT_FALSE(panel->g_bplaydllloaded());
    EXPECT_TRUE(log.of(1).contains("1:ClosePlayer"));
}

// The arguments the stand-in for ffplay was started with, one a line.
QStringList ExternalPlayerArguments(const QString& out) {
    // Waits up to 8 seconds for the script to finish. The script writes to a .part file and then
    // renames it, so out appears only once it is complete.
    if (!QTest::qWaitFor([&] { return QFile::exists(out); }, 8000))
        return {};
    QFile args(out);
    if (!args.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Makes `program` a stand-in for ffplay that writes its arguments to `out`.
void UseRecordingOwnWindowPlayer(QString& program, const QString& folder, const QString& out) {
    // The script prints each argument on its own line, so arguments with spaces or quotes stay
    // whole.
    program = folder + "player.sh";
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part'\nmv '%1.part' '%1'\n")
                     .arg(out)
                     .toUtf8());
    script.close();
    // Adds the owner's execute bit so the panel can start the script.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

TEST_F(PreviewTest, ExternalPlayerGetsThePathAsOneArgumentAndLeavesThePreview) {
    const QString out = env.path("args.txt");
    UseRecordingOwnWindowPlayer(ownWindowProgram, env.folder(), out);
    // A name with a leading dash, quotes, a percent sign, a shell variable and a non-ASCII letter.
    // The player must get it neither split nor expanded.
    const QString odd = clips().dir.filePath("-n \"quoted\" 50% $HOME é.mp4");
    // Copied only when absent, because the clips folder lasts across tests in the same run.
    ASSERT_TRUE(QFile::exists(odd) || QFile::copy(clips().a, odd));
    addItem(odd);
    grid.setSelectedRow(1);

    panel->tlbrPlayButtons()->findChild<QAction*>("External Player")->trigger();
    // The external play is logged with the path in quotes, and the player is closed at once
    // afterwards.
    EXPECT_EQ(log.calls, (QStringList{"1:PlayInOwnWindow \"" + odd + "\"", "1:ClosePlayer"}));
    const QStringList lines = ExternalPlayerArguments(out);
    ASSERT_GE(lines.size(), 2);
    // The path comes last, after "--", so its leading dash cannot be read as an option.
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"--", odd}));
    EXPECT_TRUE(lines.contains(GetFileNameOf(odd)));  // the window's title
    EXPECT_FALSE(panel->g_bplaydllloaded());
    // The preview is left: nothing is loaded and there is no file to play.
    EXPECT_TRUE(panel->g_sVideoFileToPlay().isEmpty());
}

TEST_F(PreviewTest, ExternalPlayerPlaysAnEffectsScriptAsItsFilterGraph) {
    const QString out = env.path("args.txt");
    UseRecordingOwnWindowPlayer(ownWindowProgram, env.folder(), out);
    const QString script = env.path("run.avs");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        ("videoclip = Directshowsource(\"" + clips().b + "\")\r\nreturn videoclip\r\n").toUtf8());
    file.close();
    addItem(script);
    grid.setSelectedRow(1);
    panel->tlbrPlayButtons()->findChild<QAction*>("External Player")->trigger();
    const QStringList lines = ExternalPlayerArguments(out);
    ASSERT_GE(lines.size(), 4);
    // With 6 lines, for example, mid(2, 3) takes the three before the last. The script is passed
    // as a lavfi graph after "--".
    EXPECT_EQ(lines.mid(lines.size() - 4, 3), (QStringList{"-f", "lavfi", "--"}));
    EXPECT_TRUE(lines.last().startsWith("movie=")) << lines.last().toStdString();
    // The script's file name also appears among the arguments.
    EXPECT_TRUE(lines.contains("run.avs"));
}

TEST_F(PreviewTest, PlayButtonsDoNothingOnAnEmptyList) {
    // Each button is found by its object name and shows that same name as its tooltip.
    for (const char* key : {"Play", "Pause", "Stop", "External Player"}) {
        QAction* button = panel->tlbrPlayButtons()->findChild<QAction*>(key);
        ASSERT_NE(button, nullptr) << key;
        EXPECT_EQ(button->toolTip(), key);
        button->trigger();
    }
    // No player was made, so no factory ran.
    EXPECT_EQ(log.made, 0);
    EXPECT_FALSE(panel->g_bplaydllloaded());
}

TEST_F(PreviewTest, InfoGridShowsTheSelectedItemAndSkipsARefreshOfTheSameItem) {
    for (int i = 1; i <= 5; ++i) addItem(QStringLiteral("/media/f%1.avi").arg(i));
    QTableWidget* info = panel->cGridInfo();
    EXPECT_EQ(info->horizontalHeaderItem(0)->text(), "Property");
    EXPECT_EQ(info->horizontalHeaderItem(1)->text(), "Value");

    grid.setSelectedRow(3);
    panel->GetFileInfoToGridInfo(false);
    // Row 3 yields 11 property rows with the values addItem set: size "3 KB", property cells p17r3
    // to p23r3, and the item number 3.
    ASSERT_EQ(info->rowCount(), 11);
    const QStringList names = {"File Name",        "Total Time",    "File Size", "Video Codec",
                               "Video Resolution", "Video FPS",     "Bitrate",   "Audio Codec",
                               "Audio Sample",     "Audio Bitrate", "Item"};
    const QStringList values = {"f3.avi", "0:00:05", "3 KB",  "p17r3", "p18r3", "p19r3",
                                "p20r3",  "p21r3",   "p22r3", "p23r3", "3"};
    for (int r = 0; r < 11; ++r) {
        EXPECT_EQ(info->item(r, 0)->text(), names[r]);
        EXPECT_EQ(info->item(r, 1)->text(), values[r]);
    }

    // The same item again: the grid is left untouched, even when forced.
    info->item(1, 1)->setText("untouched");
    panel->GetFileInfoToGridInfo(false);
    panel->GetFileInfoToGridInfo(true);
    EXPECT_EQ(info->item(1, 1)->text(), "untouched");

    // Another item at the same row number is another item.
    grid.setCellText(3, COL_FILE, "renamed.avi");
    panel->GetFileInfoToGridInfo(false);
    EXPECT_EQ(info->item(0, 1)->text(), "renamed.avi");
    EXPECT_EQ(info->item(1, 1)->text(), "0:00:05");

    grid.setSelectedRow(4);
    panel->GetFileInfoToGridInfo(false);
    EXPECT_EQ(info->item(10, 1)->text(), "4");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the hourglass is gone
}

TEST_F(PreviewTest, InfoGridStaysEmptyWhileALongOperationRunsUnlessForced) {
    addItem("/media/one.avi");
    addItem("/media/two.avi");
    grid.setSelectedRow(1);
    panel->GetFileInfoToGridInfo(false);
    ASSERT_EQ(panel->cGridInfo()->rowCount(), 11);

    grid.setSelectedRow(2);
    // A wait cursor marks a long operation. An unforced refresh then leaves the grid empty, and a
    // forced one fills it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    panel->GetFileInfoToGridInfo(false);
    EXPECT_EQ(panel->cGridInfo()->rowCount(), 0);
    panel->GetFileInfoToGridInfo(true);
    EXPECT_EQ(panel->cGridInfo()->rowCount(), 11);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // With no items, even a forced refresh shows no rows.
    grid.Clear();
    panel->GetFileInfoToGridInfo(true);
    EXPECT_EQ(panel->cGridInfo()->rowCount(), 0);
}

TEST(PreviewStatusBar, TotalTimeLengthText) {
    const struct {
        QStringList times;
        const char* text;
    } cases[] = {
        {{"0:59:00", "0:02:05"}, "Total Time Length: 01:01:05"},
        {{}, "Total Time Length: 00:00:00"},
        {{"9:00:00", "1:00:00"}, "Total Time Length: 10:00:00"},
        {{"", "not a time", "0:00:30"}, "Total Time Length: 00:00:30"},
        {{"99:59:59", "0:00:01"}, "Total Time Length: 100:00:00"},
    };
    // Sums h:mm:ss texts and skips blank or unparsable ones. Hours grow past two digits, e.g.
    // 99:59:59 plus 0:00:01 gives 100:00:00.
    for (const auto& c : cases)
        EXPECT_EQ(TotalTimeLengthText(c.times), c.text) << c.times.join(',').toStdString();

    ItemsGrid grid;
    grid.AddItemColumns();
    grid.setCellText(1, COL_TIME, "0:59:00");
    grid.setCellText(2, COL_TIME, "0:02:05");
    // The grid overload sums the COL_TIME cells: 0:59:00 and 0:02:05 give 01:01:05.
    EXPECT_EQ(TotalTimeLengthText(grid), "Total Time Length: 01:01:05");
    EXPECT_EQ(ItemsCountText(grid.Rows()), "2 Items.");
}

TEST_F(PreviewTest, ControlsStandAtTheirPlacesAndThePlayerPartHides) {
    const struct {
        const char* name;
        int left, top, width, height;
    } places[] = {
        {"picScreen", 0, 0, 3480, 2415},  {"cMoviePlayer1", 0, 0, 3480, 2415},
        {"Slider1", 0, 2480, 3435, 240},  {"cToolbarHostPlayer", 0, 2760, 2175, 500},
        {"lblPos", 2280, 2760, 495, 240}, {"lblTotal", 2835, 2760, 585, 240},
    };
    // Places are given in twips and compared after conversion to pixels.
    for (const auto& p : places) {
        auto* w = panel->findChild<QWidget*>(p.name);
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), QRect(TwipsToPixelsX(p.left), TwipsToPixelsY(p.top),
                                       TwipsToPixelsX(p.width), TwipsToPixelsY(p.height)))
            << p.name;
    }
    // Every play button fits on the toolbar (none hides behind an extension
    // arrow).
    for (QAction* action : panel->tlbrPlayButtons()->actions()) {
        if (action->isSeparator())
            continue;
        QWidget* button = panel->tlbrPlayButtons()->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << action->objectName().toStdString();
    }
    EXPECT_EQ(panel->lblTotal()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(panel->lblPos()->text(), "0:00:00");
    EXPECT_FALSE(panel->cMoviePlayer1()->isVisible());
    for (QTimer* t : {panel->Timer1(), panel->Timer2(), panel->Timer3()})
        EXPECT_FALSE(t->isActive());
    EXPECT_EQ(panel->Timer1()->interval(), 500);
    EXPECT_EQ(panel->Timer2()->interval(), 1);
    EXPECT_EQ(panel->Timer3()->interval(), 300);

    // Hiding the player part hides all six player widgets and moves the info grid to the top.
    panel->ShowPlayerPart(false);
    for (QWidget* w :
         {panel->picScreen(), panel->cMoviePlayer1(), panel->cToolbarHostPlayer(),
          static_cast<QWidget*>(panel->Slider1()), static_cast<QWidget*>(panel->lblPos()),
          static_cast<QWidget*>(panel->lblTotal())})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_EQ(panel->cGridInfo()->y(), 0);

    g_Options.General.VideoPlayerMode = 1;
    panel->ShowPlayerPart(true);
    EXPECT_TRUE(panel->cMoviePlayer1()->isVisible());
    EXPECT_FALSE(panel->picScreen()->isVisible());
    EXPECT_TRUE(panel->Slider1()->isVisible());
    // Shown again, the info grid sits below the toolbar row, at 2760 + 500 + 80 = 3340 twips.
    EXPECT_EQ(panel->cGridInfo()->y(), TwipsToPixelsY(2760 + 500 + 80));

    // setInfoGridHeight takes twips and converts them the same way as the places above.
    panel->setInfoGridHeight(1500);
    EXPECT_EQ(panel->cGridInfo()->height(), TwipsToPixelsY(1500));
    panel->setInfoGridHeight(-20);  // below zero is not applied
    EXPECT_EQ(panel->cGridInfo()->height(), TwipsToPixelsY(1500));
}

}  // namespace
