/*
 * Checks how scenario values reach a VideoEngine through TransferScenarioValues and
 * Scenario::ApplyTo. Each test gets a fresh TestEnvironment, plus an editor and an engine made
 * from the same services. Choices are picked by their visible text and number boxes filled by
 * text; then editor->Values() is handed to the engine and read back through its getters. Choices
 * arrive as their list position plus one and channels as their position, while number boxes
 * holding -1 arrive as not set.
 */
#include "ConversionTestSupport.h"
#include "Helpers.h"
#include "Scenario.h"
#include "ScenarioRules.h"
#include "SettingsTransfer.h"
#include "VideoEngine.h"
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
    // The same table as the job tests. LeadingNumber skips leading spaces and stops where a number
    // cannot continue. WholeNumber rounds halves to the even integer (2.5 to 2, 3.5 to 4) and
    // clamps out-of-range text to the int limits.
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
    EXPECT_EQ(ScenarioRules::WholeNumber("99999999999999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ(ScenarioRules::WholeNumber("-99999999999999999999"), std::numeric_limits<int>::min());
}

class SettingsTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        editor = std::make_unique<frmConvertProperites>(env.services);
        // Each test gets its own engine from the environment's services, so values transferred in
        // one test never reach another.
        engine = env.services.createEngine();
    }
    void choose(QComboBox* combo, const QString& text) {
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
    }
    void setAllNumberBoxes(const QString& text) {
        for (const ScenarioField& f : ScenarioFields())
            if (f.kind == ScenarioField::Text)
                editor->findChild<QLineEdit*>(f.control)->setText(text);
    }

    TestEnvironment env;
    std::unique_ptr<frmConvertProperites> editor;
    // Declared last, so it is destroyed before the editor and the environment.
    std::unique_ptr<VideoEngine> engine;
};

TEST_F(SettingsTransfer, HandsChoicesAsPositionPlusOneAndChannelsAsPosition) {
    choose(editor->cboConvertTo(), "3GP - 3rd Generation Portables");        // 9
    choose(editor->cboVideoCodec(), "H.263 Profile 0");                      // 8
    choose(editor->cboVideoResolution(), "176x144 - Quarter CIF (Mobile)");  // 4
    choose(editor->cboVideoRate(), "1500 kbps");                             // 6
    choose(editor->cboVideoAspect(), "16:9");                                // 8
    choose(editor->cboVideoFPS(), "15 fps Mobile");                          // 3
    choose(editor->cboAudioCodec(), "MP4-AAC");                              // 9
    choose(editor->cboAudioRate(), "64 kbps");                               // 2
    choose(editor->cboAudioSample(), "22.05 KHz (Radio/Voice)");
    choose(editor->cboAudioChannels(), "Mono");
    // Done after the choices because choosing rate entries fills the boxes; -1 then marks every
    // box as not set.
    setAllNumberBoxes("-1");

    TransferScenarioValues(editor->Values(), *engine);
    EXPECT_EQ(engine->ConvertTo(), 9);
    EXPECT_EQ(engine->VideoCodec(), 8);
    EXPECT_EQ(engine->VideoResolution(), 4);
    EXPECT_EQ(engine->VideoRate(), 6);
    EXPECT_EQ(engine->VideoAspect(), 8);
    EXPECT_EQ(engine->VideoFPS(), 3);
    EXPECT_EQ(engine->AudioCodec(), 9);
    EXPECT_EQ(engine->AudioRate(), 2);
    // Mono is at index 1 of its list and is handed over without the plus one.
    EXPECT_EQ(engine->AudioChannels(), 1);
    // The sample choice is not handed over; the Sample box's -1 is.
    EXPECT_EQ(engine->AudioSample(), 1);
    EXPECT_EQ(engine->AudioSampleRate(), -1);
    // Boxes holding -1 are handed over as "not set", over the numbers the
    // engine has for the rate choices.
    EXPECT_EQ(engine->VideoBitrate(), -1);
    EXPECT_EQ(engine->AudioBitrate(), -1);
    EXPECT_EQ(engine->VideoFPSx(), -1);
}

TEST_F(SettingsTransfer, OldAndNewScenarioFilesLoadToTheirListPositions) {
    // Entries are stored by their texts: a file of the older lists keeps its
    // positions now that today's entries follow them, and a file naming the
    // new entries reaches their choice numbers.
    const struct {
        const char *convertTo, *videoCodec, *resolution, *fps, *audioCodec;
        // The engine choice numbers each entry should reach. The files hold entry texts, so these
        // numbers show where old and new entries sit in today's lists.
        int format, video, size, rate, audio;
    } cases[] = {
        {"WMA - Windows Media Audio", "Snow", "720x480  - WideScreen 16:9 (DVD)",
         "High Quality MP4", "pcm unsigned 16 bit little endian format", 18, 18, 20, 10, 18},
        {"MPEG - Moving Picture Experts Group", "MPEG-2 (DVD)", "640x480 - FullScreen (PC)",
         "25 fps PAL", "MP2", 2, 7, 16, 7, 7},
        {"MKV - Matroska Video", "AV1", "3840x2160", "60 fps", "FLAC", 19, 22, 23, 12, 20},
        {"WEBM - WebM Video", "VP9", "1280x720", "50 fps", "Opus", 20, 21, 21, 11, 19},
    };
    // Files are written through mdlScens paths but found through Scenarios::Find, so the test
    // relies on both naming the same folder.
    MakeFolder(mdlScens::ScensFolder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.convertTo);
        // Named after the expected format number, giving one file per case.
        const QString name = QStringLiteral("Stored %1").arg(c.format);
        const QString text =
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<XML_DIZ_INFO>\r\n"
                "\t<MASTER_PAD_VERSION_INFO>\r\n\t\t<ConvertTo>%1</ConvertTo>\r\n"
                "\t\t<VideoCodec>%2</VideoCodec>\r\n\t\t<VideoResolution>%3</VideoResolution>\r\n"
                "\t\t<VideoFPS>%4</VideoFPS>\r\n\t\t<AudioCodec>%5</AudioCodec>\r\n"
                "\t</MASTER_PAD_VERSION_INFO>\r\n</XML_DIZ_INFO>\r\n\r\n")
                .arg(c.convertTo, c.videoCodec, c.resolution, c.fps, c.audioCodec);
        ASSERT_TRUE(WriteTextFile(text, mdlScens::ScenarioPath(name)));
        // As a run takes it: the file's values, not the editor's controls.
        const std::optional<Scenario> scenario = Scenarios::Find(name);
        ASSERT_TRUE(scenario.has_value());
        // The engine's getters then give the choice numbers that the file's texts map to.
        scenario->ApplyTo(*engine);
        EXPECT_EQ(engine->ConvertTo(), c.format);
        EXPECT_EQ(engine->VideoCodec(), c.video);
        EXPECT_EQ(engine->VideoResolution(), c.size);
        EXPECT_EQ(engine->VideoFPS(), c.rate);
        EXPECT_EQ(engine->AudioCodec(), c.audio);
    }
    // A message raised while loading any of these partial files fails the test; each file lacks
    // every field but five.
    EXPECT_EQ(env.messages.count(), 0) << env.messages.texts().join("|").toStdString();
}

TEST_F(SettingsTransfer, HandsOverTheNumbersThatAreSet) {
    choose(editor->cboVideoRate(), "1500 kbps");
    choose(editor->cboAudioRate(), "128 kbps");
    setAllNumberBoxes("-1");
    editor->txtVideoBitrate()->setText("2000");
    editor->txtVideoMaxRate()->setText("4000");
    editor->txtVideoQMin()->setText("");  // emptied: not set
    editor->txtVideoFPSx()->setText("29.97");
    editor->txtAudioBitrate()->setText("96");
    editor->txtAudioSample()->setText("22050");
    TransferScenarioValues(editor->Values(), *engine);
    EXPECT_EQ(engine->VideoBitrate(), 2000);
    EXPECT_EQ(engine->VideoMaxRate(), 4000);
    // Left at -1 by setAllNumberBoxes and not written after that.
    EXPECT_EQ(engine->VideoMinRate(), -1);
    // An emptied box counts the same as -1.
    EXPECT_EQ(engine->VideoQMin(), -1);
    EXPECT_DOUBLE_EQ(engine->VideoFPSx(), 29.97);
    EXPECT_EQ(engine->AudioBitrate(), 96);
    EXPECT_EQ(engine->AudioSampleRate(), 22050);

    // Nothing an earlier run set carries over to a later one.
    setAllNumberBoxes("-1");
    choose(editor->cboVideoFPS(), "As Default");
    choose(editor->cboVideoRate(), "As Default");
    // Goes into the engine that still holds the numbers above, so every -1 must replace an earlier
    // value.
    TransferScenarioValues(editor->Values(), *engine);
    EXPECT_DOUBLE_EQ(engine->VideoFPSx(), -1);
    // "As Default" is the first entry of both lists: position 0 plus 1 gives 1.
    EXPECT_EQ(engine->VideoFPS(), 1);
    EXPECT_EQ(engine->VideoRate(), 1);
    for (int n : {engine->VideoBitrate(), engine->VideoMaxRate(), engine->AudioBitrate(),
                  engine->AudioSampleRate()})
        EXPECT_EQ(n, -1);
}

TEST_F(SettingsTransfer, EditorShowsTheEnginesNumbersForRateAndSampleChoices) {
    // Choosing an entry puts the engine's numbers for it into the boxes right away: 700 average
    // and 1400 maximum here, and -1 for As Default.
    choose(editor->cboVideoRate(), "Avg/Max 700/1400 kbps (VCD Compliant)");
    EXPECT_EQ(editor->txtVideoBitrate()->text(), "700");
    EXPECT_EQ(editor->txtVideoMaxRate()->text(), "1400");
    choose(editor->cboVideoRate(), "As Default");
    EXPECT_EQ(editor->txtVideoBitrate()->text(), "-1");
    // The entry text has two spaces, and findText needs the exact text.
    choose(editor->cboAudioRate(), "288  kbps");
    EXPECT_EQ(editor->txtAudioBitrate()->text(), "288");
    // Shown in kHz, written in Hz.
    choose(editor->cboAudioSample(), "48 KHz (DVD)");
    EXPECT_EQ(editor->txtAudioSample()->text(), "48000");
}

}  // namespace
