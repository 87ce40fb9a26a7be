/*
 * Tests the script writer and reader. CreateAVS and SaveAVS build a whole script from a file list
 * and effect lines. BuildEffectLine turns a dialog's fields into one effect line, and SetFunction
 * reads a line back into those fields. EffectLineProblem says why a line cannot be edited, and
 * GetAVSFile and ReadAVSText read a saved or hand-written script back into lists. The tests check
 * these against each other: a parsed line must be rebuilt exactly, and a saved script must be read
 * back to the same files, effects and dub choice.
 */
#include "AvsFile.h"
#include "EffectKinds.h"
#include "EffectLine.h"
#include "TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened yields no bytes, so a missing file shows up as a failed comparison
// rather than a crash.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The cases cover joining several files with " ++ ", an empty file list leaving "videoclip = "
// with nothing after it, and a WavSource line assigned to "audio" instead of "videoclip", which
// turns the return into AudioDub. They also check that AudioDubEx is only used when a dub line
// exists, and that a quoted path is wrapped in triple quotes.
TEST(CreateAVS, WritesTheScriptByteForByte) {
    // name labels a failing case; dubEx chooses AudioDubEx over AudioDub for the return line.
    const struct {
        const char* name;
        QStringList files;
        QStringList effects;
        bool dubEx;
        const char* text;
    } cases[] = {
        {"one file, no effects",
         {"/v/a.avi"},
         {},
         false,
         "#The files:\r\nFile1 = Directshowsource(\"/v/a.avi\")\r\nvideoclip = File1\r\n\r\n"
         "#The effects:\r\n\r\n#Return the results:\r\nreturn videoclip\r\n"},
        {"three files",
         {"/v/a.avi", "/v/b.mp4", "/v/c.mov"},
         {"Crop (videoclip, 8, 0, 0, 0)"},
         false,
         "#The files:\r\nFile1 = Directshowsource(\"/v/a.avi\")\r\n"
         "File2 = Directshowsource(\"/v/b.mp4\")\r\nFile3 = Directshowsource(\"/v/c.mov\")\r\n"
         "videoclip = File1 ++ File2 ++ File3\r\n\r\n#The effects:\r\n"
         "videoclip = Crop (videoclip, 8, 0, 0, 0)\r\n\r\n#Return the results:\r\n"
         "return videoclip\r\n"},
        {"no files",
         {},
         {},
         false,
         "#The files:\r\nvideoclip = \r\n\r\n#The effects:\r\n\r\n#Return the results:\r\n"
         "return videoclip\r\n"},
        {"audio dub in the middle",
         {"/v/a.avi"},
         {"Reverse (videoclip)", "WavSource (\"/w/x.wav\")", "TurnLeft (videoclip)"},
         false,
         "#The files:\r\nFile1 = Directshowsource(\"/v/a.avi\")\r\nvideoclip = File1\r\n\r\n"
         "#The effects:\r\nvideoclip = Reverse (videoclip)\r\naudio = WavSource (\"/w/x.wav\")\r\n"
         "videoclip = TurnLeft (videoclip)\r\n\r\n#Return the results:\r\n"
         "return AudioDub(videoclip, audio)\r\n"},
        {"AudioDubEx",
         {"/v/a.avi"},
         {"WavSource (\"/w/x.wav\")"},
         true,
         "#The files:\r\nFile1 = Directshowsource(\"/v/a.avi\")\r\nvideoclip = File1\r\n\r\n"
         "#The effects:\r\naudio = WavSource (\"/w/x.wav\")\r\n\r\n#Return the results:\r\n"
         "return AudioDubEx(videoclip, audio)\r\n"},
        {"AudioDubEx without a dub",
         {"/v/a.avi"},
         {},
         true,
         "#The files:\r\nFile1 = Directshowsource(\"/v/a.avi\")\r\nvideoclip = File1\r\n\r\n"
         "#The effects:\r\n\r\n#Return the results:\r\nreturn videoclip\r\n"},
        {"a quote in a path",
         {"/v/the \"best\".avi"},
         {},
         false,
         "#The files:\r\nFile1 = Directshowsource(\"\"\"/v/the \"best\".avi\"\"\")\r\n"
         "videoclip = File1\r\n\r\n#The effects:\r\n\r\n#Return the results:\r\n"
         "return videoclip\r\n"},
    };
    TestEnvironment env;
    // Every case writes the same out.avs, so each SaveAVS must replace the file left by the case
    // before it.
    for (const auto& c : cases) {
        // The text is compared as a QString, so the CRLF line ends written into the expected text
        // must come out exactly.
        EXPECT_EQ(CreateAVS(c.files, c.effects, c.dubEx), QString::fromUtf8(c.text)) << c.name;
        // The file receives one more line end.
        const QString path = env.path("out.avs");
        ASSERT_TRUE(SaveAVS(path, c.files, c.effects, c.dubEx));
        // For the one-file case the file must end "return videoclip\r\n\r\n": the built text plus
        // one CRLF.
        EXPECT_EQ(readBytes(path), QByteArray(c.text) + "\r\n") << c.name;
    }
}

// An empty option means the default choice: Rotates then writes TurnLeft and Fade writes FadeIn.
// Named arguments such as x= or size= appear only once their field is set, and an emptied field is
// kept as an empty slot, as in "Crop (videoclip, , 0, 0, 0)". The icon expected for each kind is
// checked alongside the line.
TEST(EffectLine, WritesEachKindFromTheDialogFields) {
    const struct {
        const char* node;
        QMap<QString, QString> texts;
        const char* option;
        const char* line;
        int icon;
    } cases[] = {
        {"Rotates", {}, "ptnTurnRight", "TurnRight (videoclip)", 21},
        {"Rotates", {}, "", "TurnLeft (videoclip)", 21},
        {"SubTitle", {}, "", "Subtitle (videoclip, \"Text\")", 22},
        {"SubTitle",
         {{"txtSubTitleText", "Hello"}, {"txtSubTitleX", "10"}, {"txtSubTitleSize", "24"}},
         "",
         "Subtitle (videoclip, \"Hello\", x=10, size=24)",
         22},
        {"SubTitle",
         {{"txtSubTitleText", "a \"b\""},
          {"txtSubTitleY", "5"},
          {"txtSubTitleFont", "Deja\"Vu"},
          {"txtSubTitleColor", "16711680"},
          {"txtSubTitleFirstFrame", "1"},
          {"txtSubTitleLastFrame", "9"}},
         "",
         "Subtitle (videoclip, \"\"\"a \"b\"\"\"\", y=5, font=\"\"\"Deja\"Vu\"\"\", "
         "text_color=16711680, first_frame=1, last_frame=9)",
         22},
        {"Reverse", {}, "", "Reverse (videoclip)", 23},
        {"Flip", {}, "ptnFlipVertical", "FlipVertical (videoclip)", 24},
        {"Borders", {}, "", "AddBorders (videoclip, 0, 0, 0, 0)", 25},
        {"Borders",
         {{"txtBroderColor", "255"}},
         "",
         "AddBorders (videoclip, 0, 0, 0, 0, color=255)",
         25},
        {"Crop", {{"txtCropLeft", "8"}}, "", "Crop (videoclip, 8, 0, 0, 0)", 26},
        {"Crop", {{"txtCropLeft", ""}}, "", "Crop (videoclip, , 0, 0, 0)", 26},
        {"Letterbox",
         {{"txtLetterboxTop", "20"}, {"txtLetterboxBottom", "20"}, {"txtLetterboxX2", "8"}},
         "",
         "Letterbox (videoclip, 20, 20, x2=8)",
         27},
        {"Blur", {{"txtBlurAmount", "15"}}, "", "Blur (videoclip, 15)", 28},
        {"Sharpen", {}, "", "Sharpen (videoclip, 0)", 29},
        {"Fade", {}, "", "FadeIn (videoclip, 100, color=0, fps=24.0)", 30},
        {"Fade", {}, "ptnFadeOut", "FadeOut (videoclip, 100, color=0, fps=24.0)", 30},
        {"AudioDub", {{"txtAudioDubWavFile", "/w/a.wav"}}, "", "WavSource (\"/w/a.wav\")", 17},
    };
    for (const auto& c : cases) {
        // Starting from the defaults lets each case list only the fields it changes.
        EffectFields f = EffectFields::Defaults();
        f.node = c.node;
        for (auto it = c.texts.begin(); it != c.texts.end(); ++it) f.text[it.key()] = it.value();
        const QString option = c.option;
        // The option's prefix picks which choice it sets (rotate, flip or fade); an empty option
        // matches none and keeps the default.
        if (option.startsWith("ptnTurn"))
            f.rotate = option;
        else if (option.startsWith("ptnFlip"))
            f.flip = option;
        else if (option.startsWith("ptnFade"))
            f.fade = option;
        const EffectLine line = BuildEffectLine(f);
        EXPECT_EQ(line.line, c.line);
        EXPECT_EQ(line.icon, c.icon) << c.line;
    }
    // A node of no kind the builder knows gives an empty line rather than a guess.
    EffectFields none = EffectFields::Defaults();
    none.node = "Levels";
    EXPECT_TRUE(BuildEffectLine(none).line.isEmpty());
}

// SetFunction is the reverse of BuildEffectLine. A quoted argument may hold commas and quotes, as
// in "a, \"b\"", and still land whole in one field. Named arguments fill their own fields whatever
// their order.
TEST(EffectLine, SetFunctionFillsThePageOfTheLine) {
    const struct {
        const char* line;
        const char* node;
        QMap<QString, QString> texts;  // fields that differ from the defaults
        const char* option;
    } cases[] = {
        {"Subtitle (videoclip, \"Hi\", size=30)",
         "SubTitle",
         {{"txtSubTitleText", "Hi"}, {"txtSubTitleSize", "30"}},
         ""},
        {"Subtitle (videoclip, \"\"\"a, \"b\"\"\"\", font=\"\"\"X\"Y\"\"\", text_color=255)",
         "SubTitle",
         {{"txtSubTitleText", "a, \"b\""},
          {"txtSubTitleFont", "X\"Y"},
          {"txtSubTitleColor", "255"}},
         ""},
        {"Letterbox (videoclip, 20, 20, x2=8)",
         "Letterbox",
         {{"txtLetterboxTop", "20"}, {"txtLetterboxBottom", "20"}, {"txtLetterboxX2", "8"}},
         ""},
        {"AddBorders (videoclip, 1, 2, 3, 4, color=16777215)",
         "Borders",
         {{"txtBroderLeft", "1"},
          {"txtBroderTop", "2"},
          {"txtBroderRight", "3"},
          {"txtBroderBottom", "4"},
          {"txtBroderColor", "16777215"}},
         ""},
        {"Crop (videoclip, 8, 4, -8, 0)",
         "Crop",
         {{"txtCropLeft", "8"}, {"txtCropTop", "4"}, {"txtCropWidth", "-8"}},
         ""},
        {"Blur (videoclip, 1)", "Blur", {{"txtBlurAmount", "1"}}, ""},
        {"Sharpen (videoclip, -1)", "Sharpen", {{"txtSharpenAmount", "-1"}}, ""},
        {"FadeOut (videoclip, 50, color=255, fps=25.0)",
         "Fade",
         {{"txtFadeFrames", "50"}, {"txtFadeColor", "255"}, {"txtFadeFps", "25.0"}},
         "ptnFadeOut"},
        {"WavSource (\"/w/a b.wav\")", "AudioDub", {{"txtAudioDubWavFile", "/w/a b.wav"}}, ""},
        {"Turn180 (videoclip)", "Rotates", {}, "ptnTurn180"},
        {"FlipVertical (videoclip)", "Flip", {}, "ptnFlipVertical"},
        {"Reverse (videoclip)", "Reverse", {}, ""},
        // A line the script language refuses, as the dialog writes an emptied
        // field, is read by its text.
        {"Crop (videoclip, , 0, 0, 0)", "Crop", {{"txtCropLeft", ""}}, ""},
        {"AddBorders (videoclip, 0, , 0, 0, color=255)",
         "Borders",
         {{"txtBroderTop", ""}, {"txtBroderColor", "255"}},
         ""},
        // Case matters; unknown names select nothing.
        {"crop (videoclip, 8, 0, 0, 0)", "", {}, ""},
        {"Levels (videoclip, 0, 1, 255)", "", {}, ""},
    };
    for (const auto& c : cases) {
        EffectFields f = EffectFields::Defaults();
        // The third argument is the dub-extension flag; false here, so only the fields of the line
        // are checked.
        SetFunction(f, c.line, false);
        EXPECT_EQ(f.node, c.node) << c.line;
        // The expected map is the full default map plus the listed changes, so any field
        // SetFunction alters without being asked also fails.
        QMap<QString, QString> expected = EffectFields::Defaults().text;
        for (auto it = c.texts.begin(); it != c.texts.end(); ++it) expected[it.key()] = it.value();
        EXPECT_EQ(f.text, expected) << c.line;
        const QString option = c.option;
        if (option.startsWith("ptnTurn")) {
            EXPECT_EQ(f.rotate, option);
        } else if (option.startsWith("ptnFlip")) {
            EXPECT_EQ(f.flip, option);
        } else if (option.startsWith("ptnFade")) {
            EXPECT_EQ(f.fade, option);
        }
        // What the page shows writes the same line back.
        if (!f.node.isEmpty()) {
            // Round trip: the page filled from the line must write the same line back, including
            // lines with an emptied field, which EffectLineProblem also reports as editable.
            EXPECT_EQ(BuildEffectLine(f).line, c.line);
            EXPECT_EQ(EffectLineProblem(c.line), "") << c.line;
        }
    }
    // With the flag true, reading a WavSource line also sets audioDubEx, so the dub choice
    // survives editing the line.
    EffectFields dub = EffectFields::Defaults();
    SetFunction(dub, "WavSource (\"/w/a.wav\")", true);
    EXPECT_TRUE(dub.audioDubEx);
}

// A line the dialog would write back as another effect is not edited.
TEST(EffectLine, LinesTheDialogCannotHoldAreNotEditable) {
    // An empty problem means the line can be opened in the dialog. Any other result is the message
    // shown: an unknown argument name, a first argument other than videoclip, a line that is not
    // one plain call, or a syntax error such as a missing ")" or too many arguments.
    const struct {
        const char* line;
        const char* problem;  // empty: editable
    } cases[] = {
        // Other spellings of what the dialog writes.
        {"Crop(videoclip,8,0,0,0)", ""},
        {"Letterbox (videoclip, bottom=4, top=2)", ""},
        {"FadeIn (videoclip, 50)", ""},  // the dialog adds its colour and rate
        {"Blur (VideoClip, 1.5)", ""},
        // Lines of no known kind are the dialog's business (no page).
        {"Levels (videoclip, 0, 1, 255)", ""},
        // What the dialog has no field for, or would change.
        {"Crop (TurnLeft (videoclip), 8, 0, 0, 0)", "the dialog cannot show its argument \"clip\""},
        {"Subtitle (videoclip, \"Hi\", halo_color=5)",
         "the dialog cannot show its argument \"halo_color\""},
        {"Crop (last, 8, 0, 0, 0)", "the dialog cannot show its argument \"clip\""},
        {"Blur (videoclip, 1) ++ videoclip", "it is not a call of Blur"},
        // Lines the script language refuses that are not the dialog's writing.
        {"Crop (videoclip, 8, 0, 0", "\")\" is missing after the arguments of Crop"},
        {"Crop (videoclip, 1, 2, 3, 4, 5)", "Crop takes at most 5 arguments"},
        {"Subtitle (videoclip, \"a, b\", x=, y=2)", "unexpected \",\""},
    };
    for (const auto& c : cases) EXPECT_EQ(EffectLineProblem(c.line), c.problem) << c.line;
}

// ScriptColour swaps the outer bytes of the value. For example 0x0000FF becomes 0xFF0000, which is
// 16711680, while 0x00FF00 keeps its middle byte and stays 65280.
TEST(EffectLine, ColoursAreWrittenAsRedGreenBlue) {
    EXPECT_EQ(ScriptColour(0x000000), "0");
    EXPECT_EQ(ScriptColour(0x0000FF), "16711680");  // pure red, 0x00BBGGRR
    EXPECT_EQ(ScriptColour(0xFF0000), "255");       // pure blue
    EXPECT_EQ(ScriptColour(0xFFFFFF), "16777215");
    EXPECT_EQ(ScriptColour(0x00FF00), "65280");
}

// Saving with the AudioDubEx flag and reading back must return the same files, including one whose
// path holds a quote and a comma, the same four lines with their icons, and the flag itself.
TEST(GetAVSFile, ReadsTheListsBack) {
    TestEnvironment env;
    const QString path = env.path("back.avs");
    const QStringList files = {"/v/a.avi", "/v/the \"best\", really.mp4"};
    const QStringList effects = {"Letterbox (videoclip, 20, 20, x2=8)",
                                 "Crop (videoclip, , 0, 0, 0)", "WavSource (\"/w/x.wav\")",
                                 "Subtitle (videoclip, \"a=b\")"};
    ASSERT_TRUE(SaveAVS(path, files, effects, true));
    const AvsReadBack back = GetAVSFile(path);
    EXPECT_TRUE(back.read);
    EXPECT_EQ(back.files, files);
    ASSERT_EQ(back.effects.size(), 4);
    const int icons[] = {27, 26, 17, 22};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.effects.at(i).line, effects.at(i));
        EXPECT_EQ(back.effects.at(i).icon, icons[i]);
    }
    EXPECT_TRUE(back.audioDubEx);

    // A hand-written script: comments, other spellings, the other dub.
    const AvsReadBack hand = ReadAVSText(
        "# my clips\n"
        "a = DirectShowSource(\"/v/one.avi\")\n"
        "#videoclip = Blur(videoclip, 1)\n"
        "videoclip = a\n"
        "videoclip = FlipVertical(videoclip)\n"
        "audio = WavSource(\"/w/s.wav\")\n"
        "return AudioDub(videoclip, audio)\n");
    EXPECT_EQ(hand.files, QStringList{"/v/one.avi"});
    ASSERT_EQ(hand.effects.size(), 2);
    EXPECT_EQ(hand.effects.at(0).line, "FlipVertical(videoclip)");
    EXPECT_EQ(hand.effects.at(1).line, "WavSource(\"/w/s.wav\")");
    EXPECT_FALSE(hand.audioDubEx);

    // A script that cannot be read reports read as false and gives empty lists instead of failing.
    const AvsReadBack missing = GetAVSFile(env.path("none.avs"));
    EXPECT_FALSE(missing.read);
    EXPECT_TRUE(missing.files.isEmpty());
}

// Words are matched case-sensitively anywhere in the line, and a later match replaces an earlier
// one. So "Crop" inside a subtitle's text wins over Subtitle and gives 26. "Turn" in the same spot
// loses to Subtitle, leaving 22, and a "Fade" in a wav path loses to WavSource, leaving 17. An
// unknown name or a lower-case "crop" gives 0.
TEST(GetIconEffectIdByName, TheLastWordFoundDecides) {
    const struct {
        const char* line;
        int icon;
    } cases[] = {
        {"TurnLeft (videoclip)", 21},
        {"Subtitle (videoclip, \"Crop\")", 26},
        {"Subtitle (videoclip, \"Turn\")", 22},
        {"FlipHorizontal (videoclip)", 24},
        {"AddBorders (videoclip, 0, 0, 0, 0)", 25},
        {"FadeOut (videoclip, 1, color=0, fps=24.0)", 30},
        {"WavSource (\"/w/Fade.wav\")", 17},
        {"Levels (videoclip)", 0},
        {"crop (videoclip, 1, 0, 0, 0)", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GetIconEffectIdByName(c.line), c.icon) << c.line;
}

}  // namespace
