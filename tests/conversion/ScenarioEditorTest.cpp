/*
 * Tests the scenario editor window, the mdlScens functions and the new-scenario dialog by driving
 * widgets and toolbar actions directly, then checking the controls, the messages shown and the
 * files in the scenario folder. Every test gets a fixture holding a TestEnvironment: its services
 * go to the editor and the main window, and its scripted messages record each message shown and
 * hand back queued answers. Scenario files are written either by helpers (WriteScenario,
 * WriteScenarioBytes) or by the editor's own save path. They are read back byte for byte or field
 * by field through mdlScens::ReadScenarioField. A scenario is loaded either through
 * LoadScenarioNamed or by selecting it in cboScens, and several tests rely on the difference
 * between the two.
 */
#include "ConversionTestSupport.h"
#include "Helpers.h"
#include "ProductIdentity.h"
#include "Scenario.h"
#include "ScenarioFile.h"
#include "ScenarioLists.h"
#include "frmConvertProperites.h"
#include "frmMain.h"
#include "frmNewScenario.h"
#include "mdlScens.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace ConversionTest;

namespace {

// Gives each test its own TestEnvironment and an editor built lazily on its services; SetUp makes
// the scenario folder first so that writes and listings have somewhere to go.
class ScenarioEditor : public ::testing::Test {
protected:
    // Runs before every test, so each test can write scenario files without making the folder
    // itself.
    void SetUp() override { MakeFolder(Scenarios::Folder()); }

    // The editor, made on first use so that a test can choose its engine.
    frmConvertProperites& editor() {
        // Built on the first call and reused afterwards, so every helper in one test talks to the
        // same window; m_editor is declared after env, so it is destroyed before the services it
        // was given.
        if (!m_editor)
            m_editor = std::make_unique<frmConvertProperites>(env.services);
        return *m_editor;
    }

    // findText matches exact, case-sensitive text by default; a missing entry fails through
    // ASSERT, which returns from this helper and leaves the list's index unchanged.
    void select(QComboBox* combo, const QString& text) {
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
    }

    // Applies values by field index from 0 to ScenarioFieldCount - 1, so values must hold one
    // entry per field in that order.
    void apply(const ScenarioValues& values) {
        for (int i = 0; i < ScenarioFieldCount; ++i) editor().ApplyField(i, values[i]);
    }

    // Fills the editor's list and selects a scenario by name (its handler runs).
    void open(const QString& name) {
        // A failed load ends only this helper, not the calling test; the name is printed with the
        // failure.
        ASSERT_TRUE(editor().LoadScenarioNamed(name)) << name.toStdString();
    }

    // Replaces any answers still queued; each question asked afterwards takes the next answer in
    // the order given here.
    void answers(std::initializer_list<Messages::Answer> list) {
        env.messages.script.clear();
        for (Messages::Answer a : list) env.messages.script.enqueue(a);
    }

    // Shared services, plus the scripted messages that record what was shown and supply the
    // answers.
    TestEnvironment env;
    std::unique_ptr<frmConvertProperites> m_editor;
};

TEST_F(ScenarioEditor, LoadsWithFirstEntriesAndEveryListAsTheProductDefinesIt) {
    frmConvertProperites& e = editor();
    EXPECT_EQ(e.windowTitle(), "Converting Scenarios Ediitor");
    EXPECT_FALSE(e.gl_bLoad);
    // The expected size and the first and last text of each list, which is found by its object
    // name.
    struct List {
        const char* name;
        int count;
        const char* first;
        const char* last;
    };
    const List lists[] = {
        {"cboConvertTo", 23, "AVI - Audio-Video Interleave", "OPUS - Opus Audio"},
        {"cboPrefix", 6, "[file_name].[convert_extension]",
         "[123].[source_extension].[convert_extension]"},
        {"cboVideoCodec", 22, "As Default", "AV1"},
        {"cboVideoResolution", 23, "As Default", "3840x2160"},
        {"cboVideoRate", 19, "As Default", "High Quality"},
        {"cboVideoFPS", 12, "As Default", "60 fps"},
        {"cboVideoAspect", 8, "As Default", "16:9"},
        {"cboAudioCodec", 20, "As Default", "FLAC"},
        {"cboAudioRate", 13, "As Default", "528 kbps"},
        {"cboAudioSample", 7, "As Default", "48 KHz (DVD)"},
        {"cboAudioChannels", 3, "As Default", "Stereo"},
        {"cboAudioProfile", 3, "As Default", "AAC_MAIN"},
    };
    // Each list starts at index 0 and cannot be edited, so a user can only pick listed entries.
    for (const List& l : lists) {
        auto* combo = e.findChild<QComboBox*>(l.name);
        ASSERT_NE(combo, nullptr) << l.name;
        EXPECT_EQ(combo->count(), l.count) << l.name;
        EXPECT_EQ(combo->currentIndex(), 0) << l.name;
        EXPECT_EQ(combo->itemText(0), l.first) << l.name;
        EXPECT_EQ(combo->itemText(combo->count() - 1), l.last) << l.name;
        EXPECT_FALSE(combo->isEditable()) << l.name;
    }
    // The entries with two blanks.
    EXPECT_EQ(e.cboVideoResolution()->itemText(2), "128x96  - Sub-Quarter CIF (Mobile)");
    // Indices 7 to 10 keep two blanks before "kbps" while 11 has one; select() matches exact text,
    // so this spacing matters to every test that picks these entries.
    for (int i = 7; i <= 10; ++i)
        EXPECT_TRUE(e.cboAudioRate()->itemText(i).endsWith("  kbps")) << i;
    EXPECT_EQ(e.cboAudioRate()->itemText(11), "480 kbps");

    // Manual is checked at load, so the X/Y panel covers the resolution list.
    EXPECT_TRUE(e.chkManualRes()->isChecked());
    // isVisibleTo is used because the editor is never shown in this test, so plain isVisible would
    // be false for every child.
    EXPECT_TRUE(e.PicManualRes()->isVisibleTo(&e));
    EXPECT_FALSE(e.cboWizard()->isVisibleTo(&e));
    EXPECT_FALSE(e.cboAudioProfile()->isEnabled());  // "As Default" audio codec

    // Toolbar: Save, separator, New, separator, Erase.
    EXPECT_EQ(e.tlbrButton(0)->toolTip(), "Save current values to current scenario");
    EXPECT_TRUE(e.tlbrButton(1)->isSeparator());
    EXPECT_EQ(e.tlbrButton(2)->toolTip(), "Save current values to a new scenario");
    EXPECT_TRUE(e.tlbrButton(3)->isSeparator());
    EXPECT_EQ(e.tlbrButton(4)->toolTip(), "Erase current scenario");
    EXPECT_TRUE(e.cmdOK()->isDefault());
}

// Every text-kind field is checked; all except the two manual-resolution boxes start at "-1".
TEST_F(ScenarioEditor, NumberBoxesStartUnsetAndTakeOnlyNumbers) {
    for (const ScenarioField& f : ScenarioFields()) {
        if (f.kind != ScenarioField::Text)
            continue;
        auto* box = editor().findChild<QLineEdit*>(f.control);
        ASSERT_NE(box, nullptr) << f.control;
        // The manual X and Y boxes are left out of the "-1" check, so their starting text is not
        // tested here.
        if (QLatin1String(f.control) != QLatin1String("txtManualResX") &&
            QLatin1String(f.control) != QLatin1String("txtManualResY")) {
            EXPECT_EQ(box->text(), "-1") << f.control;
        }
        box->clear();
        // keyClicks sends one key press per character, so the box filters as it is typed; only
        // digits and the minus sign survive, turning "1a2.-x3" into "12-3".
        QTest::keyClicks(box, "1a2.-x3");
        EXPECT_EQ(box->text(), "12-3") << f.control;
    }
}

TEST_F(ScenarioEditor, SaveThenLoadGivesTheSameControlsAndAByteExactFile) {
    const ScenarioValues values = SampleValues();
    apply(values);
    // Checks that ApplyField and Values round-trip before any file is involved, so a later
    // mismatch points at saving or loading.
    ASSERT_EQ(editor().Values(), values);

    // Saving under a new name also makes it the current entry of cboScens.
    mdlScens::SaveScenarioAs(editor(), editor().cboScens(), "Mine");
    EXPECT_EQ(editor().cboScens()->currentText(), "Mine");
    const QByteArray bytes = ReadScenarioBytes("Mine");
    // The file must equal the composed text for the same values byte for byte, CRLF line ends and
    // the trailing blank line included.
    EXPECT_EQ(bytes, ScenarioFile::Compose(values));
    EXPECT_TRUE(bytes.endsWith("</XML_DIZ_INFO>\r\n\r\n"));
    EXPECT_TRUE(bytes.contains("\t\t<VideoMinRate />\r\n"));  // the emptied box
    // Right after a save the controls match the file, so nothing counts as changed.
    EXPECT_FALSE(mdlScens::ScenarioChanged(editor(), editor().cboScens()));

    // A fresh editor (first entries everywhere) loads exactly those values.
    frmConvertProperites other(env.services);
    // The list is filled while gl_bLoad is set and the load is then run by hand, so the values
    // come from one explicit LoadScenario call.
    other.gl_bLoad = true;
    mdlScens::ListScenarios(other.cboScens(), 0);
    other.gl_bLoad = false;
    mdlScens::LoadScenario(other, other.cboScens());
    EXPECT_EQ(other.Values(), values);
    // Any message would mean the load reported a problem; the texts are joined into the failure
    // output.
    EXPECT_EQ(env.messages.count(), 0) << env.messages.texts().join("|").toStdString();
}

TEST_F(ScenarioEditor, MissingElementsAndUnknownEntriesLeaveTheirControls) {
    ScenarioValues values = SampleValues();
    values[ScenarioFieldIndex("ConvertTo")] = "MKV - Matroska";  // another edition's entry
    values[ScenarioFieldIndex("AudioChannels")] = "stereo";      // case differs
    QByteArray bytes = ScenarioFile::Compose(values);
    bytes.replace("\t\t<VideoAspect>4:3</VideoAspect>\r\n", "");  // element missing
    // A number far beyond any integer type, to show that a text box keeps the file's text as it
    // is.
    bytes.replace("<txtAudioSample>22050</txtAudioSample>",
                  "<txtAudioSample>999999999999999999999</txtAudioSample>");
    WriteScenarioBytes("Odd", bytes);

    // The three affected lists are moved off their first entries beforehand, so "left as it was"
    // can be told apart from "reset to the first entry".
    select(editor().cboConvertTo(), "FLV - Flash Video");
    select(editor().cboVideoAspect(), "16:9");
    select(editor().cboAudioChannels(), "Mono");
    open("Odd");

    // An unknown entry, a case mismatch and a missing element each leave their list where it was,
    // and none of them shows a message.
    EXPECT_EQ(editor().cboConvertTo()->currentText(), "FLV - Flash Video");
    EXPECT_EQ(editor().cboVideoAspect()->currentText(), "16:9");
    EXPECT_EQ(editor().cboAudioChannels()->currentText(), "Mono");
    // The other fields loaded; a text box takes any text.
    EXPECT_EQ(editor().cboVideoCodec()->currentText(), "MPEG-4 Simple Profile");
    EXPECT_EQ(editor().txtAudioSample()->text(), "999999999999999999999");
    EXPECT_EQ(editor().cboAudioProfile()->currentText(), "AAC_LOW");
    EXPECT_EQ(env.messages.count(), 0);
}

TEST_F(ScenarioEditor, AFileThatDoesNotLoadShowsCodeAndReasonAndChangesNothing) {
    apply(SampleValues());
    const ScenarioValues before = editor().Values();
    // A composed default file with its last 30 bytes cut off, so its closing part is missing.
    const QByteArray good = ScenarioFile::Compose(ScenarioValues{});
    WriteScenarioBytes("Broken", good.left(good.size() - 30));
    WriteScenarioBytes("Empty", "");
    WriteScenarioBytes("Text", "hello");
    // The message must be an optionally negative number, a newline, then at least one more
    // character; DotMatchesEverythingOption lets the reason run over several lines.
    const QRegularExpression shape("^-?\\d+\\n.+$", QRegularExpression::DotMatchesEverythingOption);

    // Four ways to fail: a truncated file, an empty file, text that is not XML, and a name with no
    // file at all.
    for (const char* name : {"Broken", "Empty", "Text", "Gone"}) {
        env.messages.clear();
        // The name is placed in the list by hand while gl_bLoad is set, and LoadScenario then
        // reads the file for the current entry.
        editor().gl_bLoad = true;
        editor().cboScens()->clear();
        editor().cboScens()->addItem(name);  // "Gone" has no file at all
        editor().gl_bLoad = false;
        mdlScens::LoadScenario(editor(), editor().cboScens());
        ASSERT_EQ(env.messages.count(), 1) << name;
        EXPECT_TRUE(shape.match(env.messages.shown[0].text).hasMatch())
            << env.messages.shown[0].text.toStdString();
        EXPECT_EQ(env.messages.shown[0].kind, ScriptedMessages::InformationBox);
        // A failed load leaves every control at the values it had before.
        EXPECT_EQ(editor().Values(), before) << name;

        // ScenarioChanged answers True and tells it once.
        env.messages.clear();
        // With no readable file, ScenarioChanged returns true after exactly one message.
        EXPECT_TRUE(mdlScens::ScenarioChanged(editor(), editor().cboScens())) << name;
        EXPECT_EQ(env.messages.count(), 1) << name;
        // ReadScenarioField answers the empty text after its message.
        env.messages.clear();
        EXPECT_EQ(mdlScens::ReadScenarioField("Prefix", name, env.messages), "");
        EXPECT_EQ(env.messages.count(), 1);
    }
    // Trying to load a missing scenario does not create its file.
    EXPECT_FALSE(QFileInfo::exists(Scenarios::Path("Gone")));
}

TEST_F(ScenarioEditor, ScenarioChangedComparesEveryControlWithTheFile) {
    apply(SampleValues());
    mdlScens::SaveScenarioAs(editor(), editor().cboScens(), "Mine");
    ASSERT_FALSE(mdlScens::ScenarioChanged(editor(), editor().cboScens()));

    // SampleValues holds 31 for VideoQMax (read back from the file in the save-button test), so 30
    // is a change.
    editor().txtVideoQMax()->setText("30");
    EXPECT_TRUE(mdlScens::ScenarioChanged(editor(), editor().cboScens()));
    editor().txtVideoQMax()->setText(" 31 ");  // blanks around a control's text do not count
    EXPECT_FALSE(mdlScens::ScenarioChanged(editor(), editor().cboScens()));
    // The file stores 0 for ManualRes (read just below), so checking the box is a change.
    editor().chkManualRes()->setChecked(true);
    EXPECT_TRUE(mdlScens::ScenarioChanged(editor(), editor().cboScens()));
    // Read straight from the file with no message: the file keeps what was saved even though the
    // control now differs.
    EXPECT_EQ(mdlScens::ReadScenarioField("ManualRes", "Mine", env.messages), "0");
    EXPECT_EQ(env.messages.count(), 0);
}

TEST_F(ScenarioEditor, ListingIsSortedAndSelectsTheFirstEntry) {
    for (const char* name : {"b second", "A General", "a first", "Zed", "3GP phone"})
        WriteScenario(name, SampleValues());
    // Written as a lower-case name and then renamed, so the file ends in an upper-case ".XML"; it
    // is neither listed nor found by Exists.
    WriteScenarioBytes("upper", "x");
    QFile::rename(Scenarios::Path("upper"), Scenarios::Folder() + "UPPER.XML");
    QComboBox combo;
    int handlerRuns = 0;
    // Counts index changes, to show that filling the list selects an entry exactly once and so
    // runs the handler once.
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++handlerRuns; });
    mdlScens::ListScenarios(&combo, 0);
    QStringList names;
    for (int i = 0; i < combo.count(); ++i) names << combo.itemText(i);
    // Sorting ignores case and puts digits first; "a first" comes before "A General" because,
    // ignoring case, 'f' sorts before 'g'.
    EXPECT_EQ(names, QStringList({"3GP phone", "a first", "A General", "b second", "Zed"}));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(handlerRuns, 1);
    // The second argument is the index to select, so 3 picks the fourth name.
    mdlScens::ListScenarios(&combo, 3);
    EXPECT_EQ(combo.currentText(), "b second");

    // Exists compares names with case, so "a general" is not found.
    EXPECT_TRUE(Scenarios::Exists("A General"));
    EXPECT_FALSE(Scenarios::Exists("a general"));
    EXPECT_FALSE(Scenarios::Exists("UPPER"));
}

// One row of the erase rule: a scenario name and whether Erase is enabled once that scenario is
// open.
struct EraseCase {
    const char* name;
    bool enabled;
};

// Lets gtest print each parameter as its quoted name in test output.
void PrintTo(const EraseCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

// The fixture with a parameter, so each EraseCase runs against a fresh environment and editor.
class EraseRule : public ScenarioEditor, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(EraseRule, DependsOnTheName) {
    const EraseCase& c = GetParam();
    WriteScenario("Other", SampleValues());
    WriteScenario(c.name, SampleValues());
    // Another scenario is opened first, so the state checked is the one set when c.name is opened
    // and not one left over from the first open.
    open("Other");
    open(c.name);
    EXPECT_EQ(editor().EraseEnabled(), c.enabled);
    // The rule shows both in EraseEnabled and in toolbar button 4.
    EXPECT_EQ(editor().tlbrButton(4)->isEnabled(), c.enabled);
}

// Case matters ("A x" is off, "a x" is on), so does the blank ("Ax" is on), and of the three
// "Video" names only the WMV one can be erased.
INSTANTIATE_TEST_SUITE_P(
    Names, EraseRule,
    ::testing::Values(EraseCase{"A General", false}, EraseCase{"A x", false},
                      EraseCase{"a x", true}, EraseCase{"Ax", true},
                      EraseCase{"Video AVI - Audio Video Interleave (DIVX)", false},
                      EraseCase{"Video MPEG - Moving Picture Experts Group", false},
                      EraseCase{"Video WMV - Windows Media Video", true}, EraseCase{"Mine", true}));

TEST_F(ScenarioEditor, EraseAsksAndRefusesTheDefault) {
    WriteScenario("A General", SampleValues());
    WriteScenario("Old", SampleValues());
    open("A General");
    // Called directly for the default scenario: only a refusal is shown, no question is asked, and
    // the file stays.
    mdlScens::EraseScenario(env.messages, editor().cboScens());
    ASSERT_EQ(env.messages.texts(), QStringList{"Cannot erase default scenario."});
    EXPECT_TRUE(Scenarios::Exists("A General"));

    open("Old");
    env.messages.clear();
    // Answering No to the question leaves the file in place.
    answers({Messages::No});
    // Index 4 is Erase; calling the click handler here and triggering the action below both reach
    // the same erase.
    editor().tlbrConvertButtons_ButtonClick(4);
    EXPECT_EQ(env.messages.texts(), QStringList{"Erase the 'Old' converting scenario?"});
    EXPECT_TRUE(Scenarios::Exists("Old"));

    answers({Messages::Yes});
    editor().tlbrButton(4)->trigger();
    EXPECT_FALSE(Scenarios::Exists("Old"));
    // After the erase the list is refilled from the folder; only "A General" is left, and it is
    // selected.
    EXPECT_EQ(editor().cboScens()->count(), 1);
    EXPECT_EQ(editor().cboScens()->currentText(), "A General");
}

TEST_F(ScenarioEditor, SaveButtonWritesOnlyOnYes) {
    WriteScenario("Mine", SampleValues());
    open("Mine");
    editor().txtVideoQMax()->setText("20");
    // Two presses answered No and then Cancel: both ask the same question, and neither writes
    // anything.
    answers({Messages::No, Messages::Cancel});
    editor().tlbrButton(0)->trigger();
    editor().tlbrButton(0)->trigger();
    EXPECT_EQ(env.messages.texts(), QStringList({"Save current values to the 'Mine' scenario?",
                                                 "Save current values to the 'Mine' scenario?"}));
    EXPECT_EQ(env.messages.shown[0].kind, ScriptedMessages::YesNoCancelBox);
    // The file still holds the saved 31, not the typed 20.
    EXPECT_EQ(mdlScens::ReadScenarioField("VideoQMax", "Mine", env.messages), "31");
    answers({Messages::Yes});
    editor().tlbrButton(0)->trigger();
    EXPECT_EQ(mdlScens::ReadScenarioField("VideoQMax", "Mine", env.messages), "20");
    // After a Yes the controls and the file match again.
    EXPECT_FALSE(mdlScens::ScenarioChanged(editor(), editor().cboScens()));
}

TEST_F(ScenarioEditor, DestinationFormatSetsTheVideoCodec) {
    frmConvertProperites& e = editor();
    select(e.cboVideoCodec(), "DivX Codec");
    select(e.cboConvertTo(), "WAV - Waveform Audio Format");
    // WAV, chosen after a video codec, sets the codec list to "Empty" and disables the other video
    // controls, while the codec list itself stays enabled.
    EXPECT_EQ(e.cboVideoCodec()->currentText(), "Empty");
    for (QWidget* w : std::initializer_list<QWidget*>{
             e.cboVideoResolution(), e.cboVideoRate(), e.cboVideoAspect(), e.cboVideoFPS(),
             e.txtVideoBitrate(), e.txtVideoFPSx(), e.chkManualRes(), e.txtManualResX(),
             e.findChild<QLabel*>("lblVideoCodec"), e.findChild<QLabel*>("lblVideoQMax")})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(e.cboVideoCodec()->isEnabled());

    // MP2 sets "As Default" and enables the video controls again.
    select(e.cboConvertTo(), "MP2 - MPEG-1 Audio Layer II");
    EXPECT_EQ(e.cboVideoCodec()->currentText(), "As Default");
    EXPECT_TRUE(e.cboVideoRate()->isEnabled());
    EXPECT_TRUE(e.txtManualResY()->isEnabled());

    for (const char* format : {"MP3 - MPEG-1 Audio Layer 3", "OGG - Ogg Vorbis Audio Streaming"}) {
        select(e.cboConvertTo(), format);
        EXPECT_EQ(e.cboVideoCodec()->currentText(), "Empty") << format;
    }
    // These three formats, AAC among them, give "As Default" rather than "Empty".
    for (const char* format : {"OGM - Ogg Vorbis Video Streaming", "AAC - Advanced Audio Coding",
                               "MP4 - MPEG4 Container"}) {
        select(e.cboConvertTo(), format);
        EXPECT_EQ(e.cboVideoCodec()->currentText(), "As Default") << format;
    }
}

TEST_F(ScenarioEditor, DestinationFormatSetsAnAudioCodecItCanHold) {
    frmConvertProperites& e = editor();
    struct Case {
        const char* audio;   // chosen before the format
        const char* format;  // then this format
        const char* after;   // the audio codec entry then shown
    };
    const Case cases[] = {
        // "A General"'s AAC cannot go into WAV: the format's own codec.
        {"MP4-AAC", "WAV - Waveform Audio Format", "As Default"},
        {"OGG Vorbis", "MP3 - MPEG-1 Audio Layer 3", "As Default"},
        {"FLAC", "MP4 - MPEG4 Container", "As Default"},
        // Kept where the format holds it, or stores its own PCM variant.
        {"MP3 (LAME)", "WAV - Waveform Audio Format", "MP3 (LAME)"},
        {"MP4-AAC", "MKV - Matroska Video", "MP4-AAC"},
        {"pcm unsigned 16 bit big endian format", "WAV - Waveform Audio Format",
         "pcm unsigned 16 bit big endian format"},
        {"Empty", "WAV - Waveform Audio Format", "Empty"},
        {"Same Audio Codec", "FLAC - Free Lossless Audio Codec", "Same Audio Codec"},
    };
    for (const Case& c : cases) {
        // Names the audio codec and the format in any failure from this loop.
        SCOPED_TRACE(std::string(c.audio) + " into " + c.format);
        // Resets to AVI before each case, so every audio choice is made under the same format.
        select(e.cboConvertTo(), "AVI - Audio-Video Interleave");
        select(e.cboAudioCodec(), c.audio);
        select(e.cboConvertTo(), c.format);
        EXPECT_EQ(e.cboAudioCodec()->currentText(), c.after);
    }
    // The AAC profile follows the codec the rule chose.
    select(e.cboConvertTo(), "MP4 - MPEG4 Container");
    select(e.cboAudioCodec(), "MP4-AAC");
    EXPECT_TRUE(e.cboAudioProfile()->isEnabled());
    select(e.cboConvertTo(), "WAV - Waveform Audio Format");
    EXPECT_FALSE(e.cboAudioProfile()->isEnabled());
}

TEST_F(ScenarioEditor, ResolutionAndFpsChoicesSetTheirBoxes) {
    frmConvertProperites& e = editor();
    select(e.cboVideoResolution(), "320x240 - FullScreen 4:3 (Mobile/PC)");
    EXPECT_EQ(e.txtManualResX()->text(), "320");
    EXPECT_EQ(e.txtManualResY()->text(), "240");
    // "Same Video Resolution" writes -1 into both boxes.
    select(e.cboVideoResolution(), "Same Video Resolution");
    EXPECT_EQ(e.txtManualResX()->text(), "-1");
    EXPECT_EQ(e.txtManualResY()->text(), "-1");
    e.txtManualResX()->setText("100");
    e.txtManualResY()->setText("50");
    // "As Default" leaves whatever the boxes already hold.
    select(e.cboVideoResolution(), "As Default");
    EXPECT_EQ(e.txtManualResX()->text(), "100");
    EXPECT_EQ(e.txtManualResY()->text(), "50");
    // The entry with two blanks still yields its height, 96.
    select(e.cboVideoResolution(), "128x96  - Sub-Quarter CIF (Mobile)");
    EXPECT_EQ(e.txtManualResY()->text(), "96");

    // Going from the last entry down makes each setCurrentIndex a real change, because the list
    // starts at 0 and the signal fires only on a change; every entry, "As Default" included,
    // writes -1.
    for (int i = e.cboVideoFPS()->count() - 1; i >= 0; --i) {
        e.txtVideoFPSx()->setText("30");
        e.cboVideoFPS()->setCurrentIndex(i);
        EXPECT_EQ(e.txtVideoFPSx()->text(), "-1") << e.cboVideoFPS()->itemText(i).toStdString();
    }

    // Each click toggles the box and with it the X/Y panel; the box was checked at load, so the
    // first click hides the panel.
    e.chkManualRes()->click();
    EXPECT_FALSE(e.PicManualRes()->isVisibleTo(&e));
    e.chkManualRes()->click();
    EXPECT_TRUE(e.PicManualRes()->isVisibleTo(&e));
}

TEST_F(ScenarioEditor, AacProfileOnlyForMp4Aac) {
    frmConvertProperites& e = editor();
    select(e.cboAudioCodec(), "MP4-AAC");
    EXPECT_TRUE(e.cboAudioProfile()->isEnabled());
    EXPECT_TRUE(e.findChild<QLabel*>("lblAudioProfile")->isEnabled());
    select(e.cboAudioProfile(), "AAC_MAIN");
    // Leaving MP4-AAC resets the profile to "As Default" as well as disabling it.
    select(e.cboAudioCodec(), "MP3 (LAME)");
    EXPECT_EQ(e.cboAudioProfile()->currentText(), "As Default");
    EXPECT_FALSE(e.cboAudioProfile()->isEnabled());
    EXPECT_TRUE(e.cboAudioRate()->isEnabled());

    // "Empty" disables every audio setting except the codec list and its label.
    select(e.cboAudioCodec(), "Empty");
    for (QWidget* w : std::initializer_list<QWidget*>{
             e.cboAudioRate(), e.cboAudioSample(), e.cboAudioChannels(), e.cboAudioProfile(),
             e.txtAudioBitrate(), e.txtAudioSample(), e.findChild<QLabel*>("lblAudioSampleRate")})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(e.findChild<QLabel*>("lblAudioCodec")->isEnabled());
    // Choosing MP4-AAC again enables the settings again.
    select(e.cboAudioCodec(), "MP4-AAC");
    EXPECT_TRUE(e.cboAudioSample()->isEnabled());
    EXPECT_TRUE(e.cboAudioProfile()->isEnabled());
}

TEST_F(ScenarioEditor, NewScenarioRefusesBadNamesAndSavesGoodOnes) {
    WriteScenario("A General", SampleValues());
    open("A General");
    // The dialog is given the editor whose values it saves and whose list it updates.
    frmNewScenario dialog(editor(), &editor());
    EXPECT_EQ(dialog.windowTitle(), "New Scenrario");

    struct Case {
        const char* name;
        const char* message;
    };
    // Empty or blank names, an exact existing name, and names with path parts or ".." are each
    // refused with one message.
    const Case refused[] = {
        {"", "Scenario name is empty."},
        {"   ", "Scenario name is empty."},
        {"A General", "Scenario name is already exists."},
        {"../outside", "Scenario name is not a valid file name."},
        {"sub/name", "Scenario name is not a valid file name."},
        {"..", "Scenario name is not a valid file name."},
        {"a\\b", "Scenario name is not a valid file name."},
    };
    for (const Case& c : refused) {
        env.messages.clear();
        dialog.txtScenarioName()->setText(c.name);
        dialog.cmdOK_Click();
        EXPECT_EQ(env.messages.texts(), QStringList{c.message}) << c.name;
    }
    // No refused name left a file, inside or outside the folder.
    EXPECT_EQ(Scenarios::Names(), QStringList{"A General"});
    EXPECT_FALSE(QFileInfo::exists(env.path("outside.xml")));

    // Names differ from an existing one only in case: a new scenario here.
    select(editor().cboConvertTo(), "AC3 - Dolby Digital");
    env.messages.clear();
    // Blanks around the name are trimmed before it is checked and saved.
    dialog.txtScenarioName()->setText(" a general ");
    // Return in the name box accepts the dialog just as OK does.
    QTest::keyClick(dialog.txtScenarioName(), Qt::Key_Return);
    EXPECT_EQ(env.messages.count(), 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Scenarios::Names(), QStringList({"A General", "a general"}));
    EXPECT_EQ(editor().cboScens()->currentText(), "a general");
    EXPECT_EQ(mdlScens::ReadScenarioField("ConvertTo", "a general", env.messages),
              "AC3 - Dolby Digital");
}

TEST_F(ScenarioEditor, NewButtonOpensTheDialogModally) {
    WriteScenario("A General", SampleValues());
    open("A General");
    // Over the middle of the editor, wherever the editor stands.
    editor().show();
    // An unusual position, so a dialog centred anywhere other than over the editor would fail the
    // check below.
    editor().move(137, 91);
    bool seen = false;
    QPoint centre;
    // Runs once the modal dialog's event loop is going: it records the dialog's centre, types a
    // name and presses OK so the modal call in the handler can return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmNewScenario*>(QApplication::activeModalWidget());
        // With no modal dialog up, the timer does nothing and seen stays false.
        if (!dialog)
            return;
        seen = true;
        centre = dialog->frameGeometry().center();
        dialog->txtScenarioName()->setText("Fresh");
        dialog->cmdOK()->click();
    });
    editor().tlbrConvertButtons_ButtonClick(2);
    EXPECT_TRUE(seen);
    // Allows up to 2 pixels of difference, for rounding when sizes are odd.
    EXPECT_LE((centre - editor().frameGeometry().center()).manhattanLength(), 2)
        << centre.x() << "," << centre.y();
    EXPECT_TRUE(Scenarios::Exists("Fresh"));
    EXPECT_EQ(editor().cboScens()->currentText(), "Fresh");
    // Focus returns to the scenario list; the check is skipped when the editor is not the active
    // window.
    EXPECT_TRUE(editor().cboScens()->hasFocus() || !editor().isActiveWindow());
}

TEST_F(ScenarioEditor, ClosingOnlyHidesUnlessQuitting) {
    frmConvertProperites& e = editor();
    e.show();
    ASSERT_TRUE(e.isVisible());
    // close() returns false and only hides the window; the Exit button does the same.
    EXPECT_FALSE(e.close());
    EXPECT_FALSE(e.isVisible());
    e.show();
    e.cmdExit()->click();
    EXPECT_FALSE(e.isVisible());
    e.show();
    // Once setClosesForGood(true) has been called, the close is accepted.
    e.setClosesForGood(true);
    EXPECT_TRUE(e.close());
}

TEST_F(ScenarioEditor, ChoosingAScenarioInItsOwnListShowsTheEnginesNumbers) {
    ScenarioValues values = SampleValues();
    values[ScenarioFieldIndex("VideoRate")] = "1500 kbps";
    values[ScenarioFieldIndex("VideoBitrate")] = "2000";  // the user's own number
    WriteScenario("Custom", values);
    WriteScenario("Other", SampleValues());

    // Opened by another window: the file's numbers, and OK asks nothing.
    ASSERT_TRUE(editor().LoadScenarioNamed("Custom"));
    ASSERT_EQ(editor().cboScens()->currentText(), "Custom");
    EXPECT_EQ(editor().txtVideoBitrate()->text(), "2000");
    editor().show();
    editor().cmdOK()->click();
    EXPECT_EQ(env.messages.count(), 0);

    // Chosen in the editor's own list: the engine's numbers for the choice,
    // which differ from the file, so OK asks.
    editor().show();
    // Selecting another scenario and then coming back runs the list's own handler, which puts the
    // engine's 1500 for "1500 kbps" in place of the file's 2000.
    select(editor().cboScens(), "Other");
    select(editor().cboScens(), "Custom");
    EXPECT_EQ(editor().txtVideoBitrate()->text(), "1500");
    answers({Messages::No});
    // Answering No closes the editor without saving, so the file keeps 2000.
    editor().cmdOK()->click();
    EXPECT_EQ(env.messages.texts(), QStringList{"Save current values to the 'Custom' scenario?"});
    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(mdlScens::ReadScenarioField("VideoBitrate", "Custom", env.messages), "2000");
}

TEST_F(ScenarioEditor, OkAsksOnlyWhenSomethingChangedAndRefillsTheMainList) {
    WriteScenario("A General", SampleValues());
    WriteScenario("Mine", SampleValues());
    frmMain main(env.services);
    // Loading the main window fills its scenario list from the folder, which holds two files.
    main.Load(nullptr);
    // The main window is the editor's parent, and its list is the one OK refills.
    frmConvertProperites e(env.services, &main);
    ASSERT_TRUE(e.LoadScenarioNamed("Mine"));
    ASSERT_EQ(e.cboScens()->currentText(), "Mine");

    e.show();
    e.cmdOK()->click();
    EXPECT_EQ(env.messages.count(), 0);
    EXPECT_FALSE(e.isVisible());
    // Erase is enabled for "Mine": the main window's list is refilled and
    // takes the editor's scenario.
    EXPECT_EQ(main.mainScenarioCombo()->count(), 2);
    EXPECT_EQ(main.mainScenarioCombo()->currentText(), "Mine");

    e.show();
    e.txtVideoBitrate()->setText("123");
    // Cancel keeps the editor open and writes nothing.
    answers({Messages::Cancel});
    e.cmdOK()->click();
    EXPECT_EQ(env.messages.texts(), QStringList{"Save current values to the 'Mine' scenario?"});
    EXPECT_TRUE(e.isVisible());
    // Yes saves and then closes the editor.
    answers({Messages::Yes});
    e.cmdOK()->click();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(mdlScens::ReadScenarioField("VideoBitrate", "Mine", env.messages), "123");

    // For a built-in scenario the main window's choice stays.
    main.mainScenarioCombo()->setCurrentIndex(1);
    ASSERT_TRUE(e.LoadScenarioNamed("A General"));
    ASSERT_FALSE(e.EraseEnabled());
    e.show();
    e.cmdOK()->click();
    EXPECT_EQ(main.mainScenarioCombo()->currentText(), "Mine");
    main.hide();
}

}  // namespace
