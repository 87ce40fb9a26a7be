/*
 * Tests the audio CD backend. ReadCdAudioWave and LinuxCdBurner::AddTrack must accept only 44100
 * Hz, 16-bit, stereo PCM WAV files and give matching reasons for refusals. The drive list must
 * hold only the BIN/CUE image drive when no writer is present, and libburn must leave SIGINT
 * handling alone. CdTime, DiscImageBytes and CueSheet are checked against hand-worked sector
 * numbers. A full image write is checked byte by byte, along with its signal order, its
 * non-overwriting file names, its error path and the Release call. Test WAVs are generated through
 * TestMedia::RunFfmpeg from a sine source.
 */
#include "AudioCdBurner.h"
#include "DiscImage.h"
#include "LinuxCdBurner.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A WAV of `seconds` of a tone made by ffmpeg with the given sample format.
QString MakeWave(const QString& path, double seconds, int rate = 44100, int channels = 2,
                 const QString& codec = QStringLiteral("pcm_s16le"),
                 const QStringList& extra = {}) {
    // The lavfi sine source gives a 440 Hz tone at the given rate and length; -ac sets the channel
    // count and -c:a sets the sample format.
    QStringList args{
        "-f",
        "lavfi",
        "-i",
        QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
        "-ac",
        QString::number(channels),
        "-c:a",
        codec};
    // The "file:" prefix makes ffmpeg treat the output as a plain path.
    args << extra << (QStringLiteral("file:") + path);
    // On failure this returns an empty string, which each caller asserts against.
    return TestMedia::RunFfmpeg(args) ? path : QString();
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One generated WAV case: accepted is the expected decision, and why is a substring the refusal
// reason must contain.
struct WaveCase {
    const char* name;
    int rate;
    int channels;
    const char* codec;
    QStringList extra;
    bool accepted;
    const char* why;  // part of the refusal
};

TEST(CdAudioWave, OnlyCdQualityPcmIsATrack) {
    QTemporaryDir dir;
    const QList<WaveCase> cases{
        {"cd.wav", 44100, 2, "pcm_s16le", {}, true, ""},
        // Tags come as a LIST chunk before the samples.
        {"tagged.wav", 44100, 2, "pcm_s16le", {"-metadata", "title=Song"}, true, ""},
        {"dat.wav", 48000, 2, "pcm_s16le", {}, false, "48000 Hz"},
        {"mono.wav", 44100, 1, "pcm_s16le", {}, false, "1 channel(s)"},
        {"deep.wav", 44100, 2, "pcm_s24le", {}, false, "24 bit"},
        {"float.wav", 44100, 2, "pcm_f32le", {}, false, "not PCM"},
    };
    // With false, the burner lists only real drives, but its track list still decides which files
    // it takes.
    LinuxCdBurner burner(false);
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            MakeWave(dir.filePath(c.name), 1.0, c.rate, c.channels, c.codec, c.extra);
        ASSERT_FALSE(path.isEmpty());
        CdAudioTrack track;
        QString why;
        EXPECT_EQ(ReadCdAudioWave(path, &track, &why), c.accepted) << why.toStdString();
        // The real backend's track list takes the same decision.
        EXPECT_EQ(burner.AddTrack(path), c.accepted);
        if (c.accepted) {
            // One second at 44100 Hz, 2 channels and 2 bytes per sample gives 176400 bytes, which
            // is 44100 * 4.
            EXPECT_EQ(track.dataBytes, 44100 * 4);
            // The data chunk ends the file even when a LIST chunk moves it later, so offset plus
            // length equals the file size.
            EXPECT_EQ(track.dataOffset + track.dataBytes, QFileInfo(path).size());
        } else {
            EXPECT_TRUE(why.contains(c.why)) << why.toStdString();
            // AddTrack keeps the same reason text that ReadCdAudioWave gave.
            EXPECT_EQ(burner.LastRefusal(), why);
        }
    }
    // Only cd.wav and tagged.wav were accepted, so the list holds two tracks.
    EXPECT_EQ(burner.TrackCount(), 2);
    // Not a WAV at all, and no file.
    QFile text(dir.filePath("notes.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some text, not RIFF at all");
    text.close();
    EXPECT_FALSE(burner.AddTrack(text.fileName()));
    EXPECT_EQ(burner.LastRefusal(), "not a WAV file");
    // A missing file is refused too; its reason is not checked.
    EXPECT_FALSE(burner.AddTrack(dir.filePath("missing.wav")));
    burner.ClearTracks();
    EXPECT_EQ(burner.TrackCount(), 0);
}

TEST(LinuxCdBurner, WithoutWriterDrivesTheListHoldsOnlyTheImage) {
    // Saves the SIGINT disposition before any burner exists, so it can be compared after the inner
    // burner is destroyed at the end of the block.
    struct sigaction before {};
    sigaction(SIGINT, nullptr, &before);
    {
        // Only real drives: there are none on a test machine.
        LinuxCdBurner burner(false);
        EXPECT_EQ(burner.DriveCount(), 0);
        // Drive numbers start at 1, and a number with no drive gives an empty name.
        EXPECT_EQ(burner.DriveName(1), "");
        EXPECT_EQ(burner.SpeedCount(QChar(u'1')), 0);
        EXPECT_FALSE(burner.DiscState(QChar(u'1')).isEmpty());
        burner.EjectTray(QChar(u'1'));
        QSignalSpy error(&burner, &AudioCdBurner::BurnError);
        // Burn with no drive reports kNoDrive through BurnError without blocking, so the spy has
        // to wait for it.
        burner.Burn(QChar(u'1'), 65535);
        ASSERT_TRUE(error.wait(5000));
        EXPECT_EQ(error.first().at(0).toInt(), LinuxCdBurner::kNoDrive);
    }
    // libburn leaves the program's signal handling alone.
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);

    LinuxCdBurner burner;
    ASSERT_EQ(burner.DriveCount(), 1);
    EXPECT_EQ(burner.DriveName(1), "Disc image (BIN/CUE)");
    // A drive is addressed by the first character of its name.
    const QChar image = burner.DriveName(1).at(0);
    EXPECT_TRUE(burner.WritesImage(image));
    EXPECT_EQ(burner.SpeedCount(image), 0);
    EXPECT_EQ(burner.DiscState(image), "");
    EXPECT_EQ(burner.DiscCapacity(image), qint64(80) * 60 * 153535);
}

TEST(DiscImage, CueSheetTimesAndImageLength) {
    const QList<QPair<qint64, QString>> times{{0, "00:00:00"},
                                              {150, "00:02:00"},
                                              {74, "00:00:74"},
                                              {75 * 61 + 3, "01:01:03"},
                                              {75 * 60 * 79 + 75 * 59 + 74, "79:59:74"}};
    // CdTime gives minutes:seconds:frames at 75 frames per second. For example, 75 * 61 + 3 = 4578
    // sectors is 61 seconds and 3 frames, which is "01:01:03".
    for (const auto& [sectors, text] : times) EXPECT_EQ(CdTime(sectors), text);

    // 1 s exactly, 2 s and one byte frame more (a second sector), 2.5 s.
    const QList<CdAudioTrack> tracks{{"/t/one.wav", 44, kCdBytesPerSecond},
                                     {"/t/Two \"live\".wav", 44, 2 * kCdBytesPerSecond + 4},
                                     {"/t/three.wav", 44, kCdBytesPerSecond * 5 / 2}};
    // There are 150 pregap sectors first. Track one fills 75 sectors. The 4 extra bytes on track
    // two start a partial sector, giving 151. Track three's 187.5 sectors round up to 188.
    EXPECT_EQ(DiscImageBytes(tracks), (150 + 75 + 151 + 188) * kCdSectorBytes);
    // Track one has INDEX 00 at 0 and INDEX 01 after the 150-sector pregap. Track two starts at
    // 150 + 75 = 225 sectors, which is 00:03:00. Track three starts at 225 + 151 = 376 sectors,
    // which is five seconds and one frame. Titles are base names with double quotes turned into
    // single quotes, and lines end in CRLF.
    EXPECT_EQ(QString::fromUtf8(CueSheet("Audio CD.bin", tracks)),
              "FILE \"Audio CD.bin\" BINARY\r\n"
              "  TRACK 01 AUDIO\r\n"
              "    TITLE \"one\"\r\n"
              "    INDEX 00 00:00:00\r\n"
              "    INDEX 01 00:02:00\r\n"
              "  TRACK 02 AUDIO\r\n"
              "    TITLE \"Two 'live'\"\r\n"
              "    INDEX 01 00:03:00\r\n"
              "  TRACK 03 AUDIO\r\n"
              "    TITLE \"three\"\r\n"
              "    INDEX 01 00:05:01\r\n");
}

TEST(LinuxCdBurner, DiscImageHoldsTheTracksAfterTheirPregap) {
    QTemporaryDir dir;
    // The trailing slash is kept because the image paths below are built by plain concatenation.
    const QString out = dir.filePath("image/");
    QDir().mkpath(out);
    QStringList waves;
    for (const auto& [name, seconds] :
         QList<QPair<QString, double>>{{"a.wav", 1.0}, {"b.wav", 0.7}, {"c.wav", 1.3}}) {
        waves << MakeWave(dir.filePath(name), seconds);
        ASSERT_FALSE(waves.last().isEmpty());
    }
    LinuxCdBurner burner;
    // The image drive is the last one in the list.
    const QChar image = burner.DriveName(burner.DriveCount()).at(0);
    QList<CdAudioTrack> tracks;
    for (const QString& w : waves) {
        ASSERT_TRUE(burner.AddTrack(w));
        CdAudioTrack t;
        // Each track is read again here to learn its data offset and length for the byte
        // comparison below.
        ReadCdAudioWave(w, &t);
        tracks << t;
    }
    burner.setImageFolder(out);
    burner.BurnOption = true;

    QStringList events;
    QObject::connect(&burner, &AudioCdBurner::WritingTrack,
                     [&](int t) { events << QStringLiteral("writing %1").arg(t); });
    QObject::connect(&burner, &AudioCdBurner::ClosingTrack,
                     [&](int t) { events << QStringLiteral("closing %1").arg(t); });
    QObject::connect(&burner, &AudioCdBurner::ClosingSession, [&] { events << "session"; });
    QObject::connect(&burner, &AudioCdBurner::BurnDone, [&] { events << "done"; });
    QList<int> percents;
    QObject::connect(&burner, &AudioCdBurner::BurnProgress,
                     [&](qint16 percent, qint16) { percents << percent; });
    QSignalSpy done(&burner, &AudioCdBurner::BurnDone);
    burner.Burn(image, 65535);
    ASSERT_TRUE(done.wait(20000));
    // There is one writing and closing pair per track, in track order, then the session closes and
    // the burn is done.
    EXPECT_EQ(events, QStringList({"writing 1", "closing 1", "writing 2", "closing 2", "writing 3",
                                   "closing 3", "session", "done"}));
    EXPECT_EQ(percents.last(), 100);
    // Progress never goes backward and ends at 100.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));

    const QString bin = out + "Audio CD.bin";
    EXPECT_EQ(burner.ImageFile(), out + "Audio CD.cue");
    const QByteArray image1 = ReadAll(bin);
    ASSERT_EQ(image1.size(), DiscImageBytes(tracks));
    // Two seconds of silence, then every track's samples unchanged, each
    // padded with silence to whole sectors.
    EXPECT_EQ(image1.left(150 * kCdSectorBytes), QByteArray(150 * kCdSectorBytes, '\0'));
    // Walks the image past the pregap, one track at a time. Each track is advanced by its length
    // rounded up to whole sectors.
    qint64 at = 150 * kCdSectorBytes;
    for (const CdAudioTrack& t : tracks) {
        const QByteArray samples = ReadAll(t.path).mid(t.dataOffset, t.dataBytes);
        EXPECT_EQ(image1.mid(at, t.dataBytes), samples);
        const qint64 padded = CdSectors(t.dataBytes) * kCdSectorBytes;
        EXPECT_EQ(image1.mid(at + t.dataBytes, padded - t.dataBytes),
                  QByteArray(padded - t.dataBytes, '\0'));
        at += padded;
    }
    EXPECT_EQ(ReadAll(out + "Audio CD.cue"), CueSheet("Audio CD.bin", tracks));
    // Nothing else is left in the folder.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A second image never replaces the first.
    QSignalSpy again(&burner, &AudioCdBurner::BurnDone);
    // A second burn into the same folder picks the name "Audio CD (2)" and leaves the first BIN
    // byte for byte as it was.
    burner.Burn(image, 65535);
    ASSERT_TRUE(again.wait(20000));
    EXPECT_EQ(burner.ImageFile(), out + "Audio CD (2).cue");
    EXPECT_EQ(ReadAll(bin), image1);

    // A folder that is not there is an error, and no event follows Release.
    burner.setImageFolder(dir.filePath("nowhere/"));
    QSignalSpy error(&burner, &AudioCdBurner::BurnError);
    burner.Burn(image, 65535);
    ASSERT_TRUE(error.wait(5000));
    // A missing image folder is reported as kImageFailed through BurnError.
    EXPECT_EQ(error.first().at(0).toInt(), LinuxCdBurner::kImageFailed);
    burner.setImageFolder(out);
    QSignalSpy late(&burner, &AudioCdBurner::BurnDone);
    burner.Burn(image, 65535);
    // Release is called right after Burn starts, and no BurnDone arrives within 500 ms afterwards.
    burner.Release();
    EXPECT_FALSE(late.wait(500));
}

}  // namespace
