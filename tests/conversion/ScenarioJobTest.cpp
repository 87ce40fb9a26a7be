/*
 * Checks how the editor's values and stored scenario files become a ConversionJob. A table first
 * fixes how ScenarioRules reads a number from the start of a box's text. A fixture then builds a
 * fresh frmConvertProperites on each test's own services, picks combo entries by their visible
 * text, fills every text box that ScenarioFields lists, and hands editor->Values() to
 * JobFromScenario. Scenario files written to disk are read back through Scenarios::Find and
 * Scenario::Job instead, so those jobs depend on the file alone.
 */
#include "ConversionJob.h"
#include "ConversionTestSupport.h"
#include "Helpers.h"
#include "Scenario.h"
#include "ScenarioJob.h"
#include "ScenarioRules.h"
#include "frmConvertProperites.h"
#include "mdlScens.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <limits>

using namespace ConversionTest;

namespace {

TEST(NumberBoxes, ReadTheNumberAtTheStartOfTheText) {
    struct Case {
        const char* text;
        double number;
        int whole;
        bool found;
    };
    // Each row gives the text, what LeadingNumber returns, what WholeNumber returns and whether a
    // number was found. Leading spaces are skipped, and reading stops at the first character that
    // cannot continue the number, so "  42x" gives 42 and "1-2" gives 1. WholeNumber rounds to the
    // nearest integer with halves going to the even one: 2.5 gives 2, 3.5 gives 4, 29.97 gives 30
    // and -0.4 gives 0. Text with no number, a lone minus included, gives 0 with found false.
    const Case cases[] = {
        {"-1", -1, -1, true},       {"1500", 1500, 1500, true}, {"  42x", 42, 42, true},
        {"29.97", 29.97, 30, true}, {"2.5", 2.5, 2, true},      {"3.5", 3.5, 4, true},
        {"", 0, 0, false},          {"-", 0, 0, false},         {"abc", 0, 0, false},
        {"-0.4", -0.4, 0, true},    {"1-2", 1, 1, true},
    };
    for (const Case& c : cases) {
        bool found = false;
        EXPECT_DOUBLE_EQ(ScenarioRules::LeadingNumber(c.text, &found), c.number) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
        EXPECT_EQ(ScenarioRules::WholeNumber(c.text), c.whole) << c.text;
    }
    // Text past the int range is clamped to the range's ends rather than wrapping.
    EXPECT_EQ(ScenarioRules::WholeNumber("99999999999999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ(ScenarioRules::WholeNumber("-99999999999999999999"), std::numeric_limits<int>::min());
}

class ScenarioJob : public ::testing::Test {
protected:
    // Runs before each test, after env is built, so the editor is made on that test's own
    // services.
    void SetUp() override { editor = std::make_unique<frmConvertProperites>(env.services); }
    // Matches the exact visible text, spaces included. A missing entry records a fatal failure
    // inside this helper and leaves the combo as it was.
    void choose(QComboBox* combo, const QString& text) {
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
    }
    // Each text-kind field in the scenario field table is found by its control name, so every
    // number box is covered without being named here.
    void setAllNumberBoxes(const QString& text) {
        for (const ScenarioField& f : ScenarioFields())
            if (f.kind == ScenarioField::Text)
                editor->findChild<QLineEdit*>(f.control)->setText(text);
    }

    // Declared before editor so that it outlives it, because members are destroyed in reverse
    // order.
    TestEnvironment env;
    std::unique_ptr<frmConvertProperites> editor;
};

TEST_F(ScenarioJob, TakesEveryChoiceByItsTextAndChannelsAsTheirCount) {
    choose(editor->cboConvertTo(), "3GP - 3rd Generation Portables");
    choose(editor->cboVideoCodec(), "H.263 Profile 0");
    choose(editor->cboVideoResolution(), "176x144 - Quarter CIF (Mobile)");
    choose(editor->cboVideoRate(), "1500 kbps");
    choose(editor->cboVideoAspect(), "16:9");
    choose(editor->cboVideoFPS(), "15 fps Mobile");
    choose(editor->cboAudioCodec(), "MP4-AAC");
    choose(editor->cboAudioRate(), "64 kbps");
    choose(editor->cboAudioSample(), "22.05 KHz (Radio/Voice)");
    choose(editor->cboAudioChannels(), "Mono");
    // Done after the choices because choosing a rate or sample entry writes its numbers into the
    // boxes (see the last test); the -1 written here replaces those numbers.
    setAllNumberBoxes("-1");

    const ConversionJob job = JobFromScenario(editor->Values());
    EXPECT_EQ(job.format.muxer, "3gp");
    EXPECT_EQ(job.videoCodec.encoder, "h263");
    EXPECT_EQ(job.videoResolution.width, 176);
    EXPECT_EQ(job.videoRate.text, "1500 kbps");
    EXPECT_EQ(job.videoAspect.aspect, "16:9");
    EXPECT_EQ(job.videoFPS.num, 15);
    EXPECT_EQ(job.audioCodec.encoder, "aac");
    EXPECT_EQ(job.audioRate.bitrate, 64);
    // Unlike the other choices, which keep their entry's text and derived fields, channels arrive
    // as a number: Mono gives 1.
    EXPECT_EQ(job.audioChannels, 1);
    // The sample choice is not part of the job; the Sample box's -1 is.
    EXPECT_EQ(job.audioSampleRate, -1);
    // Boxes holding -1 are "not set", whatever the rate choices stand for.
    EXPECT_EQ(job.videoBitrate, -1);
    EXPECT_EQ(job.audioBitrate, -1);
    EXPECT_EQ(job.videoFPSx, -1);
    // Nothing of an item: a run adds its own.
    EXPECT_TRUE(job.source.isEmpty());
    EXPECT_TRUE(job.output.isEmpty());
    // Tag writing is off in a job built from a scenario; a run turns it on, as the
    // shipped-scenario tests do.
    EXPECT_FALSE(job.writeTags);
}

TEST_F(ScenarioJob, OldAndNewScenarioFilesReachTheirEntries) {
    // Entries are stored by their texts: a file of the older lists and a file
    // naming today's entries both reach the entries they name.
    const struct {
        // The five entries written to the file come first, then what the job should hold: the
        // container's muxer, the video encoder, the frame width, the frame-rate numerator and the
        // audio encoder. A rate of 0 pairs with an FPS entry that names no rate.
        const char *convertTo, *videoCodec, *resolution, *fps, *audioCodec;
        const char *muxer, *video;
        int width;
        int rate;
        const char* audio;
    } cases[] = {
        {"WMA - Windows Media Audio", "Snow", "720x480  - WideScreen 16:9 (DVD)",
         "High Quality MP4", "pcm unsigned 16 bit little endian format", "asf", "snow", 720, 0,
         "pcm_u16le"},
        {"MPEG - Moving Picture Experts Group", "MPEG-2 (DVD)", "640x480 - FullScreen (PC)",
         "25 fps PAL", "MP2", "mpeg", "mpeg2video", 640, 25, "mp2"},
        {"MKV - Matroska Video", "AV1", "3840x2160", "60 fps", "FLAC", "matroska", "libsvtav1",
         3840, 60, "flac"},
        {"WEBM - WebM Video", "VP9", "1280x720", "50 fps", "Opus", "webm", "libvpx-vp9", 1280, 50,
         "libopus"},
    };
    // A fresh environment may have no scenarios folder, and the folder must exist before a file is
    // written into it.
    MakeFolder(Scenarios::Folder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.convertTo);
        const QString name = QStringLiteral("Stored %1").arg(c.muxer);
        // Only these five elements are written, with CRLF line ends. Every other field is absent
        // from the file, and the file must still load without a message.
        const QString text =
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<XML_DIZ_INFO>\r\n"
                "\t<MASTER_PAD_VERSION_INFO>\r\n\t\t<ConvertTo>%1</ConvertTo>\r\n"
                "\t\t<VideoCodec>%2</VideoCodec>\r\n\t\t<VideoResolution>%3</VideoResolution>\r\n"
                "\t\t<VideoFPS>%4</VideoFPS>\r\n\t\t<AudioCodec>%5</AudioCodec>\r\n"
                "\t</MASTER_PAD_VERSION_INFO>\r\n</XML_DIZ_INFO>\r\n\r\n")
                .arg(c.convertTo, c.videoCodec, c.resolution, c.fps, c.audioCodec);
        ASSERT_TRUE(WriteTextFile(text, Scenarios::Path(name)));
        // As a run takes it: the file's values, not the editor's controls.
        const std::optional<Scenario> scenario = Scenarios::Find(name);
        ASSERT_TRUE(scenario.has_value());
        const ConversionJob job = scenario->Job();
        EXPECT_EQ(job.format.text, c.convertTo);
        EXPECT_EQ(job.format.muxer, c.muxer);
        EXPECT_EQ(job.videoCodec.encoder, c.video);
        EXPECT_EQ(job.videoResolution.width, c.width);
        EXPECT_EQ(job.videoFPS.num, c.rate);
        EXPECT_EQ(job.audioCodec.encoder, c.audio);
    }
    EXPECT_EQ(env.messages.count(), 0) << env.messages.texts().join("|").toStdString();
}

TEST_F(ScenarioJob, TakesTheNumbersThatAreSet) {
    choose(editor->cboVideoRate(), "1500 kbps");
    choose(editor->cboAudioRate(), "128 kbps");
    setAllNumberBoxes("-1");
    editor->txtVideoBitrate()->setText("2000");
    editor->txtVideoMaxRate()->setText("4000");
    editor->txtVideoQMin()->setText("");  // emptied: not set
    editor->txtVideoFPSx()->setText("29.97");
    editor->txtAudioBitrate()->setText("96");
    editor->txtAudioSample()->setText("22050");
    ConversionJob job = JobFromScenario(editor->Values());
    EXPECT_EQ(job.videoBitrate, 2000);
    EXPECT_EQ(job.videoMaxRate, 4000);
    // Never written after setAllNumberBoxes, so it stays not set.
    EXPECT_EQ(job.videoMinRate, -1);
    EXPECT_EQ(job.videoQMin, -1);
    EXPECT_DOUBLE_EQ(job.videoFPSx, 29.97);
    EXPECT_EQ(job.audioBitrate, 96);
    EXPECT_EQ(job.audioSampleRate, 22050);

    // Reuses the same editor. Resetting the boxes and choosing "As Default" must bring every
    // number back to -1, while the choices keep their text.
    setAllNumberBoxes("-1");
    choose(editor->cboVideoFPS(), "As Default");
    choose(editor->cboVideoRate(), "As Default");
    job = JobFromScenario(editor->Values());
    EXPECT_DOUBLE_EQ(job.videoFPSx, -1);
    EXPECT_EQ(job.videoFPS.text, "As Default");
    EXPECT_EQ(job.videoRate.text, "As Default");
    for (int n : {job.videoBitrate, job.videoMaxRate, job.audioBitrate, job.audioSampleRate})
        EXPECT_EQ(n, -1);
}

TEST_F(ScenarioJob, EditorShowsTheNumbersOfRateAndSampleChoices) {
    // Choosing an entry writes its numbers into the boxes at once; an Avg/Max entry fills both the
    // bitrate box and the max-rate box.
    choose(editor->cboVideoRate(), "Avg/Max 700/1400 kbps (VCD Compliant)");
    EXPECT_EQ(editor->txtVideoBitrate()->text(), "700");
    EXPECT_EQ(editor->txtVideoMaxRate()->text(), "1400");
    choose(editor->cboVideoRate(), "As Default");
    EXPECT_EQ(editor->txtVideoBitrate()->text(), "-1");
    choose(editor->cboAudioRate(), "288  kbps");
    EXPECT_EQ(editor->txtAudioBitrate()->text(), "288");
    // Sample entries are shown in kHz but written in Hz, so 48 becomes 48000.
    choose(editor->cboAudioSample(), "48 KHz (DVD)");
    EXPECT_EQ(editor->txtAudioSample()->text(), "48000");
}

}  // namespace
