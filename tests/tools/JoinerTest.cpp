/*
 * Tests the video joiner window end to end. Each test builds a fixture, makes source clips with
 * ffmpeg, adds them to the main window's item list, picks a scenario and opens an frmVideoJoiner
 * on them. The Joiner helper clicks Join, records the run's log and waits for runFinished. The
 * results are then measured with the ffmpeg and ffprobe helpers below: frame counts, colours,
 * black and silent ranges, stream lengths and the shape each picture is shown at. Message boxes
 * take their answers from f.env.messages.script, one reply per question in the order the run asks
 * them. The last tests call the static naming and combo-selection helpers directly, without
 * running a join.
 */
#include "JoinRun.h"
#include "ToolsTestSupport.h"
#include "cFileTools.h"
#include "frmVideoJoiner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The scenario every test picks with f.choose; the window is expected to preselect it in its
// scenario combo.
const QString kDivx = QStringLiteral("Video AVI - Audio Video Interleave (DIVX)");

// A joiner on the fixture's main window, its log recorded line by line.
struct Joiner {
    // Built on the fixture's main window and that window's scenario editor, with the main window
    // as parent.
    frmVideoJoiner window;
    // Every line the run emits through Run::log, in order; tests compare it with whole expected
    // sequences and clear it between joins.
    QStringList log;
    explicit Joiner(ToolsFixture& f)
        : window(f.env.services, *f.main, *f.main->scenarioEditor(), f.main) {
        // Connected in the constructor, so the log covers every join made with this window.
        QObject::connect(window.run(), &Run::log, [this](const QString& t) { log << t; });
        window.show();
    }
    // Clicks Join and waits for the run's end; answers whether it aborted.
    bool join() {
        // The spy exists before the click, so a runFinished emitted while the click is still being
        // handled is also counted.
        QSignalSpy finished(&window, &JobWindow::runFinished);
        QTest::mouseClick(window.cmdStart(), Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return finished.count() > 0; })) << "the join did not end";
        // The signal's first argument is the aborted flag; if the wait timed out, false comes back
        // after the failed expectation has been recorded.
        return finished.isEmpty() ? false : finished.first().first().toBool();
    }
};

// An unreadable or missing file gives an empty array, so it never equals a non-empty expected
// content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Plain file names only, sorted by name, so they can be compared with literal lists; folders such
// as tmp/ are not listed.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A clip of one colour (with a tone) of the given size and length.
QString ColourClip(const QString& path, const QString& colour, const QString& size, double seconds,
                   bool sound = true) {
    // A lavfi colour source at 25 fps; arg(seconds) writes the double in its shortest form, e.g.
    // 1.12 stays "1.12".
    QStringList args{
        "-f", "lavfi", "-i",
        QStringLiteral("color=c=%1:size=%2:rate=25:duration=%3").arg(colour, size).arg(seconds)};
    // Without sound the clip holds a video stream only, which the silent-part test relies on.
    if (sound)
        args << QStringList{
            "-f",  "lavfi", "-i",   QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
            "-ac", "2",     "-c:a", "aac"};
    // -shortest ends the file with the shorter input; the "file:" prefix keeps ffmpeg from reading
    // a path with a colon as a protocol.
    args << QStringList{"-c:v", "mpeg4", "-q:v", "3", "-shortest", "file:" + path};
    // An empty string on failure, which the later row-count assertions then catch.
    return TestMedia::RunFfmpeg(args) ? path : QString();
}

// The average colour of the frame shown at `seconds` ('r', 'g', 'b' for the
// strongest channel when it stands out; '?' otherwise).
char ColourAt(const QString& path, double seconds) {
    QProcess ffmpeg;
    // Seeks to the given time, decodes a single frame and scales it to 1x1, so the one rgb24 pixel
    // written to stdout is the frame's average.
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-ss", QString::number(seconds), "-i", "file:" + path, "-frames:v",
                  "1", "-vf", "scale=1:1", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
    if (!ffmpeg.waitForFinished(60000))
        return '?';
    const QByteArray rgb = ffmpeg.readAllStandardOutput();
    // Anything but exactly three bytes (a timeout, a decode error or a seek past the end) counts
    // as no colour.
    if (rgb.size() != 3)
        return '?';
    const int r = static_cast<unsigned char>(rgb[0]), g = static_cast<unsigned char>(rgb[1]),
              b = static_cast<unsigned char>(rgb[2]);
    // A channel wins only when it is more than twice each other channel plus 40: (255,0,0) gives
    // 'r', while grey (128,128,128) or yellow (255,255,0) give '?'.
    if (r > 2 * g + 40 && r > 2 * b + 40)
        return 'r';
    if (g > 2 * r + 40 && g > 2 * b + 40)
        return 'g';
    if (b > 2 * r + 40 && b > 2 * g + 40)
        return 'b';
    return '?';
}

// Where a file's picture turns black and back, and where its sound turns
// silent and back: (start, end) pairs in seconds, as ffmpeg's detectors find
// them.
struct Gaps {
    // Each list is in the order ffmpeg reported the ranges.
    QList<QPair<double, double>> black, silent;
};
Gaps FindGaps(const QString& path) {
    QProcess ffmpeg;
    // blackdetect reports runs of at least 0.3 s where 98% of pixels are black, and silencedetect
    // reports runs of at least 0.3 s under -45 dB; both write to stderr at info level, and the
    // null muxer discards the decoded output.
    ffmpeg.start("ffmpeg", {"-hide_banner", "-nostats", "-v", "info", "-i", "file:" + path, "-vf",
                            "blackdetect=d=0.3:pic_th=0.98", "-af", "silencedetect=n=-45dB:d=0.3",
                            "-f", "null", "-"});
    Gaps gaps;
    if (!ffmpeg.waitForFinished(60000))
        return gaps;
    const QString text = QString::fromUtf8(ffmpeg.readAllStandardError());
    // Start and end of a black range come on one log line, so one match gives both.
    static const QRegularExpression black("black_start:([0-9.]+) black_end:([0-9.]+)");
    for (auto m = black.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        gaps.black.append({hit.captured(1).toDouble(), hit.captured(2).toDouble()});
    }
    static const QRegularExpression start("silence_start: ([0-9.]+)");
    static const QRegularExpression end("silence_end: ([0-9.]+)");
    // Silence starts and ends come on separate lines, so starts are collected first with -1 as the
    // end.
    for (auto m = start.globalMatch(text); m.hasNext();)
        gaps.silent.append({m.next().captured(1).toDouble(), -1});
    int i = 0;
    // The i-th end is paired with the i-th start; a start with no end keeps -1, and extra ends are
    // dropped.
    for (auto m = end.globalMatch(text); m.hasNext() && i < gaps.silent.size(); ++i)
        gaps.silent[i].second = m.next().captured(1).toDouble();
    return gaps;
}

// The length of a file's first stream of a kind ("v" or "a"): from its
// first packet to the end of its last (decoding times), as ffprobe reads them.
double StreamSeconds(const QString& path, const char* kind) {
    QProcess ffprobe;
    // One CSV line per packet of the chosen stream, "dts_time,duration_time", without a section
    // prefix.
    ffprobe.start("ffprobe",
                  {"-v", "error", "-select_streams", QString(kind) + ":0", "-show_entries",
                   "packet=dts_time,duration_time", "-of", "csv=p=0", "file:" + path});
    if (!ffprobe.waitForFinished(60000))
        return -1;
    double first = -1, end = -1;
    for (const QByteArray& line : ffprobe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(',');
        // Blank lines and packets without a decoding time are skipped.
        if (f.size() < 2 || f[0] == "N/A")
            continue;
        // The smallest decoding time is used rather than the first line's, so packet order does
        // not matter.
        if (first < 0 || f[0].toDouble() < first)
            first = f[0].toDouble();
        // The end is the latest decoding time plus its duration: 25 packets at 0.00 … 0.96 lasting
        // 0.04 each end at 1.00, so the length is 1.00.
        end = qMax(end, f[0].toDouble() + f[1].toDouble());
    }
    // -1 when ffprobe timed out or no packet had a decoding time.
    return first < 0 ? -1 : end - first;
}

// The shape the picture at `seconds` is shown at: its area without the bars
// (as ffmpeg's cropdetect finds it), width by the pixels' shape over height.
double ShownShapeAt(const QString& path, double seconds) {
    QProcess ffprobe;
    // The stream's sample aspect ratio arrives as "num:den", e.g. "1:1".
    ffprobe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=sample_aspect_ratio", "-of", "csv=p=0", "file:" + path});
    if (!ffprobe.waitForFinished(60000))
        return -1;
    const QStringList sar = QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed().split(':');
    // Falls back to square pixels when the value is missing, "N/A" or has a zero part.
    const double pixel = sar.size() == 2 && sar[1].toDouble() > 0 && sar[0].toDouble() > 0
                             ? sar[0].toDouble() / sar[1].toDouble()
                             : 1.0;
    QProcess ffmpeg;
    // cropdetect over five frames from the given time; reset=0 keeps the box growing across those
    // frames instead of restarting it for each one.
    ffmpeg.start("ffmpeg", {"-hide_banner", "-nostats", "-ss", QString::number(seconds), "-i",
                            "file:" + path, "-vf", "cropdetect=limit=40:round=2:reset=0",
                            "-frames:v", "5", "-an", "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(60000))
        return -1;
    static const QRegularExpression crop("crop=([0-9]+):([0-9]+):");
    // The last crop line wins, as it covers every frame seen; -1 is returned if none was printed.
    double shape = -1;
    for (auto m = crop.globalMatch(QString::fromUtf8(ffmpeg.readAllStandardError()));
         m.hasNext();) {
        const auto hit = m.next();
        // Example: a 320x180 picture with square pixels gives crop=320:180, so the shape is 320 /
        // 180 ≈ 1.78.
        shape = hit.captured(1).toDouble() * pixel / hit.captured(2).toDouble();
    }
    return shape;
}

TEST(Joiner, JoinsClipsOfThreeContainersIntoOneFileThatPlaysWhole) {
    ToolsFixture f;
    // Three containers, two picture sizes: 1 s + 2 s + 1.2 s at 25 fps.
    const QString a = TestMedia::VideoWithAudio(f.media + "a.mp4", 1.0);
    // The middle clip is an AVI with mp3 sound, and its name has a space, so the intermediate
    // names must keep spaces.
    ASSERT_TRUE(
        TestMedia::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f",
                              "lavfi", "-i", "sine=frequency=330:duration=2", "-c:v", "mpeg4",
                              "-c:a", "mp3", "-shortest", "file:" + f.media + "b clip.avi"}));
    const QString c = TestMedia::VideoWithAudio(f.media + "c.mov", 1.2);
    f.add({a, f.media + "b clip.avi", c});
    // On failure, the messages shown while adding are printed.
    ASSERT_EQ(f.grid()->Rows(), 3) << f.env.messages.texts().join('|').toStdString();
    f.choose(kDivx);

    Joiner j(f);
    frmVideoJoiner& w = j.window;
    // The bridge scenario is chosen by the window and cannot be changed.
    EXPECT_EQ(w.cboBridges()->currentText(), "Joining Bridge");
    EXPECT_FALSE(w.cboBridges()->isEnabled());
    EXPECT_EQ(w.cboScens()->currentText(), kDivx);
    EXPECT_EQ(w.txtJoinedFileName()->text(), "Joined_File-[date]-[time].[dest_extension]");
    // Before a run the total counts the items and none done.
    EXPECT_EQ(w.lblProgressTotal()->text(), "Total (0/3)");
    EXPECT_EQ(w.cmdStart()->text(), "Join");
    // With this pattern the result comes out lowercased as part-avi.avi, which is the name checked
    // below.
    w.txtJoinedFileName()->setText("Part-[source_extension].[dest_extension]");
    // Sound on, so the end-of-job events can be observed; the folder-opening and shutdown events
    // are turned off.
    w.chkPlaySound()->setChecked(true);
    w.chkOpenDestinationFolder()->setChecked(false);
    w.chkTurnOffComputer()->setChecked(false);

    // The phases show in their order, each in bold while it runs.
    QStringList bold;
    // At each phase change, records which of the three phase labels is bold; "-" marks the return
    // to None, so the list shows each phase bold once and in order.
    QObject::connect(w.run(), &JoinRun::phaseChanged, [&](JoinRun::Phase p) {
        for (int i = 1; i <= 3; ++i)
            if (w.phaseLabel(i)->font().bold())
                bold << w.phaseLabel(i)->text();
        if (p == JoinRun::Phase::None)
            bold << "-";
    });
    EXPECT_FALSE(j.join());
    EXPECT_EQ(bold, QStringList({"Bridging", "Joining", "Converting", "-"}));

    const QString result = f.out + "part-avi.avi";
    ASSERT_TRUE(QFileInfo::exists(result)) << j.log.join('\n').toStdString();
    const ProbedFile probed = ProbeWithFfprobe(result);
    // 1 s + 2 s + 1.2 s = 4.2 s, i.e. 25 + 50 + 30 = 105 frames.
    EXPECT_NEAR(probed.videoFrames, 105, 2);  // 4.2 s at 25 fps
    EXPECT_NEAR(probed.seconds, 4.2, 0.2);
    EXPECT_TRUE(DecodesCleanly(result));

    // Intermediates go to tmp/ under the output folder, named after the source file plus ".mpeg";
    // TempJoinedFile.mpeg holds the joined intermediates before they are converted.
    const QString t = f.out + "tmp/";
    EXPECT_EQ(filesIn(t),
              QStringList({"TempJoinedFile.mpeg", "a.mp4.mpeg", "b clip.avi.mpeg", "c.mov.mpeg"}));
    // Each item is opened, bridged and reported, then "Done."; after that the temporary joined
    // file is opened and converted.
    EXPECT_EQ(j.log,
              QStringList({" - Opening a.mp4", " - Start bridging...", " - Success.",
                           " - Opening b clip.avi", " - Start bridging...", " - Success.",
                           " - Opening c.mov", " - Start bridging...", " - Success.", " - Done.",
                           " - Start joining...", " - Opening " + t + "TempJoinedFile.mpeg",
                           " - Start convert...", " - Success.", " - Done."}));
    EXPECT_EQ(w.lblProgressCurrent()->text(), "Ready");
    EXPECT_EQ(w.totalBar()->text(), "100 %");
    EXPECT_TRUE(w.cmdStart()->isEnabled());
    EXPECT_TRUE(w.cmdExit()->isEnabled());
    EXPECT_FALSE(w.cmdAbort()->isEnabled());
    EXPECT_EQ(f.env.sound.played.size(), 1);  // the end-of-job events ran
    EXPECT_EQ(f.env.messages.count(), 0) << f.env.messages.texts().join('\n').toStdString();

    // A second join finds the intermediates and asks, item by item; No reuses
    // them. The result is asked about too.
    QFile::resize(t + "TempJoinedFile.mpeg", 0);
    // No for each of the three intermediates (reuse them), then Yes to overwrite the result.
    f.env.messages.script << Messages::No << Messages::No << Messages::No << Messages::Yes;
    j.log.clear();
    EXPECT_FALSE(j.join());
    QStringList asked;
    for (const char* name : {"a.mp4.mpeg", "b clip.avi.mpeg", "c.mov.mpeg"})
        asked << "The file: \r\n" + t + name + "\r\nis already exists, overwrite it?";
    asked << "The file: \r\n" + result + "\r\nis already exists, overwrite it?";
    EXPECT_EQ(f.env.messages.texts(), asked);
    // Reused intermediates are not bridged again.
    EXPECT_FALSE(j.log.contains(" - Start bridging..."));
    // The result is whole again even though the temporary joined file was emptied, so it was
    // joined anew from the reused intermediates.
    EXPECT_NEAR(ProbeWithFfprobe(result).videoFrames, 105, 2);

    // Closing the window deletes the files its joins wrote; the folder and
    // a user's file in it stay.
    {
        // A file the window did not write, which must survive the cleanup.
        QFile mine(t + "mine.txt");
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("a user's file");
    }
    // Exit closes the window, and closing deletes what its joins wrote.
    QTest::mouseClick(w.cmdExit(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(QFileInfo(t).isDir());
    // Only the user's file is left; the intermediates and TempJoinedFile.mpeg are gone.
    EXPECT_EQ(filesIn(t), QStringList({"mine.txt"}));
}

TEST(Joiner, PartsOfTheSameNameAreEachJoinedInTheirOrder) {
    ToolsFixture f;
    QDir().mkpath(f.media + "a");
    QDir().mkpath(f.media + "b");
    // The same file name in two folders: red for 1 s, then blue for 2 s.
    const QString a = ColourClip(f.media + "a/Clip.mp4", "red", "160x120", 1.0);
    // Each part's length is a whole number of frames, so any shift in where a part starts would
    // show in the colour checks.
    const QString b = ColourClip(f.media + "b/Clip.mp4", "blue", "160x120", 2.0);
    f.add({a, b});
    ASSERT_EQ(f.grid()->Rows(), 2);
    f.choose(kDivx);
    Joiner j(f);
    j.window.chkPlaySound()->setChecked(false);
    j.window.txtJoinedFileName()->setText("result.[dest_extension]");
    EXPECT_FALSE(j.join());
    EXPECT_EQ(f.env.messages.count(), 0) << f.env.messages.texts().join('\n').toStdString();

    const QString t = f.out + "tmp/";
    // The second Clip.mp4 gets " (2)" so both intermediates survive; the name-sorted list puts it
    // first.
    EXPECT_EQ(filesIn(t),
              QStringList({"Clip.mp4 (2).mpeg", "Clip.mp4.mpeg", "TempJoinedFile.mpeg"}));
    const QString result = f.out + "result.avi";
    ASSERT_TRUE(QFileInfo::exists(result)) << j.log.join('\n').toStdString();
    EXPECT_NEAR(ProbeWithFfprobe(result).seconds, 3.0, 0.2);
    // Red during the first second, blue after it and still blue near the end, so both parts are
    // present and in the order added.
    EXPECT_EQ(ColourAt(result, 0.5), 'r');
    EXPECT_EQ(ColourAt(result, 1.5), 'b');
    EXPECT_EQ(ColourAt(result, 2.7), 'b');

    // A second join asks about each part's own intermediate; No keeps both.
    f.env.messages.script << Messages::No << Messages::No << Messages::Yes;
    // The questions come in item order, then the result; the third reply, Yes, overwrites the
    // result.
    EXPECT_FALSE(j.join());
    EXPECT_EQ(
        f.env.messages.texts(),
        QStringList({"The file: \r\n" + t + "Clip.mp4.mpeg\r\nis already exists, overwrite it?",
                     "The file: \r\n" + t + "Clip.mp4 (2).mpeg\r\nis already exists, overwrite it?",
                     "The file: \r\n" + result + "\r\nis already exists, overwrite it?"}));
    EXPECT_EQ(ColourAt(result, 0.5), 'r');
    EXPECT_EQ(ColourAt(result, 2.7), 'b');
}

TEST(Joiner, PartsWithoutSoundKeepTheSoundOfEveryPartWithItsPicture) {
    ToolsFixture f;
    // Sound, a black picture without sound, sound, black without sound,
    // sound: after the join every silence lies where its black picture does.
    const struct {
        const char* colour;
        double seconds;
    } parts[] = {{"red", 1.12}, {"black", 1.0}, {"blue", 1.32}, {"black", 0.72}, {"green", 0.92}};
    QStringList paths;
    int n = 0;
    for (const auto& p : parts) {
        // Black parts are made without a sound stream; the coloured ones carry a tone.
        const bool sound = QString(p.colour) != "black";
        // Named 1.mp4 to 5.mp4, so their intermediates are tmp/k.mp4.mpeg.
        paths << ColourClip(f.media + QStringLiteral("%1.mp4").arg(++n), p.colour, "160x120",
                            p.seconds, sound);
    }
    f.add(paths);
    ASSERT_EQ(f.grid()->Rows(), 5);
    f.choose(kDivx);
    Joiner j(f);
    j.window.chkPlaySound()->setChecked(false);
    j.window.txtJoinedFileName()->setText("result.[dest_extension]");
    EXPECT_FALSE(j.join());
    EXPECT_EQ(f.env.messages.count(), 0) << f.env.messages.texts().join('\n').toStdString();
    const QString result = f.out + "result.avi";
    ASSERT_TRUE(QFileInfo::exists(result)) << j.log.join('\n').toStdString();

    // Every intermediate holds sound as long as its picture.
    for (int k = 1; k <= 5; ++k) {
        const QString part = f.out + QStringLiteral("tmp/%1.mp4.mpeg").arg(k);
        // Within one frame (0.04 s) of its picture, so even the parts without sound get sound of
        // their own length.
        EXPECT_NEAR(StreamSeconds(part, "a"), StreamSeconds(part, "v"), 0.04) << k;
    }
    const double frame = 0.04;
    EXPECT_NEAR(StreamSeconds(result, "a"), StreamSeconds(result, "v"), frame);
    // 1.12 + 1.0 + 1.32 + 0.72 + 0.92 = 5.08 s.
    EXPECT_NEAR(StreamSeconds(result, "v"), 5.08, 0.1);
    const Gaps gaps = FindGaps(result);
    // Coloured parts carry a tone and are not black, so exactly the two black parts should show
    // up, as both black and silent ranges.
    ASSERT_EQ(gaps.black.size(), 2);
    ASSERT_EQ(gaps.silent.size(), 2);
    // The pictures follow one another without a gap or a lost frame (the
    // whole may begin a frame late).
    const double blackAt[2][2] = {{1.12, 2.12}, {3.44, 4.16}};
    // The first black start fixes the whole file's offset, which may be up to one frame (plus 1 ms
    // of rounding).
    const double late = gaps.black[0].first - blackAt[0][0];
    EXPECT_NEAR(late, 0, frame + 0.001);
    for (int i = 0; i < 2; ++i) {
        // With that offset applied, every black edge lies within 1 ms of its place, so no frame
        // was lost or added between parts.
        EXPECT_NEAR(gaps.black[i].first, blackAt[i][0] + late, 0.001) << i;
        EXPECT_NEAR(gaps.black[i].second, blackAt[i][1] + late, 0.001) << i;
        // Each silence lies within a frame of its black range.
        EXPECT_NEAR(gaps.silent[i].first, gaps.black[i].first, frame) << i;
        EXPECT_NEAR(gaps.silent[i].second, gaps.black[i].second, frame) << i;
    }
}

TEST(Joiner, EveryPartKeepsItsShapeInTheJoinedFile) {
    ToolsFixture f;
    // Wide, then 4:3, then a phone clip turned upright (stored 320x180).
    const QString wide = ColourClip(f.media + "wide.mp4", "red", "320x180", 1.0);
    const QString square = ColourClip(f.media + "four.mp4", "green", "160x120", 1.0);
    const QString upright = ColourClip(f.media + "upright.mp4", "yellow", "320x180", 1.0);
    // A stream copy that only adds a 90-degree rotation tag; the part is expected to show as 180
    // wide by 320 high, i.e. 9:16.
    ASSERT_TRUE(TestMedia::RunFfmpeg({"-i", "file:" + upright, "-c", "copy", "-metadata:s:v:0",
                                      "rotate=90", "file:" + f.media + "phone.mp4"}));
    f.add({wide, square, f.media + "phone.mp4"});
    ASSERT_EQ(f.grid()->Rows(), 3);
    f.choose(kDivx);
    Joiner j(f);
    j.window.chkPlaySound()->setChecked(false);
    j.window.txtJoinedFileName()->setText("result.[dest_extension]");
    EXPECT_FALSE(j.join());
    const QString result = f.out + "result.avi";
    ASSERT_TRUE(QFileInfo::exists(result)) << j.log.join('\n').toStdString();
    const struct {
        double at;
        double shape;
    } parts[] = {{0.5, 16.0 / 9}, {1.5, 4.0 / 3}, {2.5, 9.0 / 16}};
    for (const auto& p : parts)
        EXPECT_NEAR(ShownShapeAt(result, p.at) / p.shape, 1.0, 0.03) << p.at;
}

TEST(Joiner, AnItemThatCannotBeBridgedFailsAndNoResultIsWritten) {
    ToolsFixture f;
    const QString a = TestMedia::VideoWithAudio(f.media + "a.mp4", 1.0);
    const QString b = TestMedia::VideoWithAudio(f.media + "b.mp4", 1.0);
    f.add({a, b});
    ASSERT_EQ(f.grid()->Rows(), 2);
    f.choose(kDivx);
    // The second source goes away; an intermediate an earlier join left
    // under its name must not be joined in its place.
    QFile::remove(b);
    QDir().mkpath(f.out + "tmp");
    {
        QFile stale(f.out + "tmp/b.mp4.mpeg");
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // The stale file is a copy of a playable clip, so joining it would give a result that
        // looks valid.
        stale.write(readAll(a));
    }
    Joiner j(f);
    j.window.chkPlaySound()->setChecked(true);
    j.window.txtJoinedFileName()->setText("result.[dest_extension]");
    f.env.messages.script << Messages::Yes;  // overwrite the stale intermediate
    EXPECT_FALSE(j.join());

    // First the overwrite question for the stale intermediate, then the error for the missing
    // source.
    EXPECT_EQ(f.env.messages.texts(), QStringList({"The file: \r\n" + f.out + "tmp/b.mp4.mpeg" +
                                                       "\r\nis already exists, overwrite it?",
                                                   "Error opening the source file."}));
    EXPECT_TRUE(j.log.contains("Error opening the source file."));
    // The missing part is named.
    const QString missing = "Cannot open source file:-1 (-5): " + f.out + "tmp/b.mp4.mpeg";
    EXPECT_TRUE(j.log.contains(missing)) << j.log.join('\n').toStdString();
    EXPECT_EQ(j.window.lblProgressCurrent()->text(), missing);
    EXPECT_FALSE(QFileInfo::exists(f.out + "result.avi"));
    // The stale intermediate is gone after the overwrite, so it cannot be picked up later.
    EXPECT_FALSE(QFileInfo::exists(f.out + "tmp/b.mp4.mpeg"));
    // A failed run plays no end-of-job sound.
    EXPECT_TRUE(f.env.sound.played.isEmpty());
    EXPECT_TRUE(j.window.cmdStart()->isEnabled());
    EXPECT_TRUE(j.window.cmdExit()->isEnabled());
    EXPECT_FALSE(j.window.cmdAbort()->isEnabled());
    // The run is back in the None phase after the failure.
    EXPECT_EQ(j.window.run()->phase(), JoinRun::Phase::None);
}

TEST(Joiner, AbortAndCancelStopTheRunWithoutEndEventsOrAHalfResult) {
    // Both ways of stopping must end in the same state: aborted, with no end events.
    const struct {
        const char* title;
        bool abortInJoin;  // else: Cancel at the result's overwrite question
    } cases[] = {{"Abort while joining", true}, {"Cancel at the result's question", false}};
    for (const auto& c : cases) {
        ToolsFixture f;
        f.add({TestMedia::VideoWithAudio(f.media + "a.mp4", 1.0),
               TestMedia::VideoWithAudio(f.media + "b.mp4", 1.0)});
        f.choose(kDivx);
        Joiner j(f);
        j.window.chkPlaySound()->setChecked(true);
        j.window.txtJoinedFileName()->setText("result.[dest_extension]");
        const QString result = f.out + "result.avi";
        if (c.abortInJoin) {
            // Small blocks, and Abort clicked at the join's first event: the
            // click reaches the window between two blocks.
            j.window.run()->bufferSize = 512;
            QObject::connect(j.window.run(), &JoinRun::phaseChanged, [&](JoinRun::Phase p) {
                if (p != JoinRun::Phase::Joining)
                    return;
                // Deferred by one event-loop pass; the connection then fires only on the first
                // progress block and schedules the Abort click only if Abort can still be clicked.
                QTimer::singleShot(0, [&] {
                    QObject::connect(
                        j.window.run()->fileTools(), &cFileTools::ProgressFileJoin, &j.window,
                        [&] {
                            if (j.window.cmdAbort()->isEnabled() && !j.window.run()->aborted())
                                QTimer::singleShot(0, [&] {
                                    QTest::mouseClick(j.window.cmdAbort(), Qt::LeftButton);
                                });
                        },
                        Qt::SingleShotConnection);
                });
            });
            // Yes answers the "Abort operation?" question the click raises.
            f.env.messages.script << Messages::Yes;
        } else {
            // An older result already exists, so the run asks about overwriting it, and Cancel
            // ends the run there.
            QDir().mkpath(f.out);
            QFile old(result);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("older result");
            old.close();
            f.env.messages.script << Messages::Cancel;
        }
        // Both ways report the run as aborted.
        EXPECT_TRUE(j.join()) << c.title;
        EXPECT_TRUE(f.env.sound.played.isEmpty()) << c.title;
        EXPECT_EQ(j.window.lblProgressCurrent()->text(), "Aborted") << c.title;
        EXPECT_TRUE(j.window.cmdStart()->isEnabled()) << c.title;
        EXPECT_TRUE(j.window.cmdExit()->isEnabled()) << c.title;
        if (c.abortInJoin) {
            EXPECT_EQ(f.env.messages.texts(), QStringList({"Abort operation?"})) << c.title;
            EXPECT_TRUE(j.log.contains("Aborted")) << c.title;
            EXPECT_FALSE(j.log.contains(" - Start convert...")) << c.title;
            EXPECT_FALSE(QFileInfo::exists(result)) << c.title;
        } else {
            EXPECT_EQ(readAll(result), "older result") << c.title;
        }
        // After an abort the output folder holds no files at all (tmp/ is a folder, not a file);
        // after Cancel only the untouched older result is there.
        EXPECT_EQ(filesIn(f.out),
                  QStringList(c.abortInJoin ? QStringList() : QStringList{"result.avi"}))
            << c.title;
    }
}

TEST(Joiner, NamesTheResultAndPicksTheBridgeScenario) {
    // A fixed moment, so the expanded date and time are predictable.
    const QDateTime when(QDate(2026, 12, 11), QTime(14, 5, 9));
    const struct {
        const char* pattern;
        const char* format;
        const char* name;
    } cases[] = {
        {"Joined_File-[date]-[time].[dest_extension]", "AVI - Audio-Video Interleave",
         "joined_file-11-12-2026-14-05-09.avi"},
        {"Part-[source_extension].[dest_extension]", "AVI - Audio-Video Interleave",
         "part-avi.avi"},
        {"[time]/[time]", "MP4 - MPEG4 Container", "14-05-09/14-05-09"},
        {"plain", "MPEG", "plain"},
    };
    // Slashes in the date format become dashes, the time is written hh-mm-ss and the name is
    // lowercased; [dest_extension] comes from the format name, while slashes typed in the pattern
    // itself stay.
    for (const auto& c : cases)
        EXPECT_EQ(JoinRun::ExpandJoinPattern(c.pattern, c.format, when, "dd/MM/yyyy"), c.name)
            << c.pattern;

    // How SelectCbo picks the bridge scenario, as the cases show: an exact match after the first
    // entry, else an entry containing the name, else the second entry; the match is
    // case-sensitive.
    const struct {
        QStringList entries;
        const char* selected;
    } lists[] = {
        {{"A General", "Joining Bridge", "Other"}, "Joining Bridge"},
        {{"Joining Bridge", "B", "My Joining Bridge 2"}, "My Joining Bridge 2"},  // never the first
        {{"Joining Bridge", "B", "C"}, "B"},
        {{"A", "joining bridge"}, "joining bridge"},  // the second, as no entry matches
    };
    for (const auto& l : lists) {
        QComboBox combo;
        combo.addItems(l.entries);
        frmVideoJoiner::SelectCbo(&combo, "Joining Bridge");
        EXPECT_EQ(combo.currentText(), l.selected) << l.entries.join(',').toStdString();
    }
}

TEST(Joiner, OneItemIsNothingToJoin) {
    ToolsFixture f;
    f.add({TestMedia::VideoWithAudio(f.media + "a.mp4", 1.0)});
    f.choose(kDivx);
    Joiner j(f);
    // Clicked directly, without waiting for the run's end: with one item the window refuses and
    // shows a message instead of starting.
    QTest::mouseClick(j.window.cmdStart(), Qt::LeftButton);
    ASSERT_EQ(f.env.messages.count(), 1);
    EXPECT_EQ(f.env.messages.shown[0].text,
              "Nothing to join.\r\n\r\nAdd more then one file to the '" +
                  f.main->currentListName() + "' items list.             ");
    // A non-empty list name, so the check on the message text actually covers the name.
    EXPECT_FALSE(f.main->currentListName().isEmpty());
    // A refused join creates no tmp folder.
    EXPECT_FALSE(QFileInfo::exists(f.out + "tmp"));
    EXPECT_TRUE(j.window.cmdStart()->isEnabled());
}

}  // namespace
