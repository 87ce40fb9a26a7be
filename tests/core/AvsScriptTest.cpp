/*
 * Checks the .avs script reader: ParseAvsScript turns script text into numbered statements plus
 * per-line errors, and ParseAvsExpression parses a single expression. AvsQuote quotes a value so
 * that it parses back, and BindAvsArguments maps a call's arguments onto the parameters that
 * AvsFunctionParameters lists for a function name. ReadAvsScriptFile and IsAvsScriptPath decide
 * which files are read at all. The random cases use fixed seeds, so every run sees the same
 * inputs.
 */
#include "AvsScript.h"
#include "SafeFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(AvsScript, ReadsTheLinesTheCreatorWrites) {
    const AvsScriptText s = ParseAvsScript(
        QStringLiteral("#The files:\r\n"
                       "File1 = Directshowsource(\"/v/a b.avi\")\r\n"
                       "videoclip = File1 ++ File2\r\n"
                       "\r\n"
                       "videoclip = Subtitle (videoclip, \"Hi, there\", x=10, size=24)\r\n"
                       "videoclip = Crop (videoclip, -8, 0, 0, -16)\r\n"
                       "audio = WavSource (\"\"\"/w/say \"hi\".wav\"\"\")\r\n"
                       "return AudioDubEx(videoclip, audio)\r\n"));
    EXPECT_TRUE(s.errors.isEmpty());
    ASSERT_EQ(s.statements.size(), 6);

    const AvsStatement& source = s.statements.at(0);
    EXPECT_EQ(source.lineNumber, 2);
    EXPECT_EQ(source.kind, AvsStatement::Assignment);
    EXPECT_EQ(source.target, "File1");
    EXPECT_EQ(source.expr.kind, AvsExpr::Call);
    EXPECT_EQ(source.expr.arguments.at(0).value.text, "/v/a b.avi");

    const AvsExpr& splice = s.statements.at(1).expr;
    ASSERT_EQ(splice.kind, AvsExpr::Splice);
    EXPECT_EQ(splice.parts.size(), 2u);
    EXPECT_EQ(splice.parts.at(1).text, "File2");

    const AvsStatement& subtitle = s.statements.at(2);
    // exprText keeps the right-hand side as written, space before the parenthesis included, and
    // the comma inside the quoted text does not split the arguments.
    EXPECT_EQ(subtitle.exprText, "Subtitle (videoclip, \"Hi, there\", x=10, size=24)");
    ASSERT_EQ(subtitle.expr.arguments.size(), 4u);
    EXPECT_EQ(subtitle.expr.arguments.at(1).value.text, "Hi, there");
    EXPECT_EQ(subtitle.expr.arguments.at(2).name, "x");
    // A named argument keeps its name apart, and rawText is the value's source text.
    EXPECT_EQ(subtitle.expr.arguments.at(3).rawText, "24");

    const AvsExpr& crop = s.statements.at(3).expr;
    // The minus sign belongs to the number, so -8 is one Number value rather than an operator
    // applied to 8.
    EXPECT_EQ(crop.arguments.at(1).value.text, "-8");
    EXPECT_EQ(crop.arguments.at(4).value.kind, AvsExpr::Number);

    // Inside triple quotes, single double quotes stand as they are and are kept in the text.
    EXPECT_EQ(s.statements.at(4).expr.arguments.at(0).value.text, "/w/say \"hi\".wav");
    EXPECT_EQ(s.statements.at(5).kind, AvsStatement::Return);
    EXPECT_EQ(s.statements.at(5).expr.text, "AudioDubEx");
}

// Every value must survive AvsQuote and parsing as a middle argument: its text comes back
// unchanged, and the next argument still starts where it should, as rawText "2" at index 2 shows.
TEST(AvsScript, QuotedValuesRoundTrip) {
    QStringList values = {
        "plain",
        "say \"hi\"",
        "\"leading",
        "trailing\"",
        "\"\"two\"\"",
        "comma, and ) #",
        "",
        "a\"\"\"b",
        "\"\"\"",
        "\"\"\"\"x",
        "say \"\"\"hi\"\"\"",
        "x\"\"\"\"\"\"y\"\"\"\"",
        "+ \"\"\" + \"\"\"",
    };
    // And texts of quotes, letters, commas and pluses in any order.
    QRandomGenerator random(7);
    // Quotes make up three of the seven letters, so runs of two, three or more quotes turn up
    // often.
    const QString alphabet = QStringLiteral("\"\"\"a, +");
    for (int i = 0; i < 500; ++i) {
        QString value;
        for (int n = int(random.bounded(12)); n > 0; --n)
            value += alphabet.at(int(random.bounded(alphabet.size())));
        values << value;
    }
    for (const QString& value : values) {
        const QString quoted = AvsQuote(value);
        // Triple quotes are used exactly when the value holds a double quote.
        EXPECT_EQ(quoted.startsWith("\"\"\""), value.contains('"')) << value.toStdString();
        AvsExpr expr;
        QString error;
        ASSERT_TRUE(
            ParseAvsExpression("Subtitle (videoclip, " + quoted + ", size=2)", expr, &error))
            << value.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(expr.arguments.at(1).value.kind, AvsExpr::String);
        EXPECT_EQ(expr.arguments.at(1).value.text, value) << quoted.toStdString();
        EXPECT_EQ(expr.arguments.at(2).rawText, "2");
    }
    // "+" joins texts only: clips and numbers are not added.
    AvsExpr expr;
    // Both lines are refused because an operand of + is not a text.
    EXPECT_FALSE(ParseAvsExpression("File1 + File2", expr));
    EXPECT_FALSE(ParseAvsExpression("\"a\" + 1", expr));
}

TEST(AvsScript, LinesOutsideTheSubsetAreNamedByNumber) {
    const AvsScriptText s =
        ParseAvsScript(QStringLiteral("videoclip = Crop (videoclip, , 0, 0, 0)\n"
                                      "ok = Reverse(videoclip)\n"
                                      "videoclip = Levels(videoclip, 0, 1.0, 255 \n"
                                      "x = \"open\n"
                                      "y = a + b\n"
                                      "z = 12abc\n"));
    ASSERT_EQ(s.statements.size(), 1);
    EXPECT_EQ(s.statements.first().lineNumber, 2);
    ASSERT_EQ(s.errors.size(), 5);
    const int lines[] = {1, 3, 4, 5, 6};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.errors.at(i).lineNumber, lines[i]);
        EXPECT_FALSE(s.errors.at(i).message.isEmpty());
    }
    // lineText drops the line ending but keeps the trailing space.
    EXPECT_EQ(s.errors.at(1).lineText, "videoclip = Levels(videoclip, 0, 1.0, 255 ");
}

// Positional arguments fill the parameters in order, and named ones match regardless of case, so
// X2 binds as x2. Parameters given no argument are absent from the map.
TEST(AvsScript, ArgumentsBindByPositionAndName) {
    AvsExpr call;
    ASSERT_TRUE(ParseAvsExpression("letterbox(v, 20, 20, X2=8)", call));
    QMap<QString, const AvsArgument*> bound;
    ASSERT_TRUE(BindAvsArguments(call, AvsFunctionParameters(call.text), bound));
    EXPECT_EQ(bound.value("top")->rawText, "20");
    EXPECT_EQ(bound.value("x2")->rawText, "8");
    EXPECT_FALSE(bound.contains("x1"));

    QString error;
    // The three calls fail for too many positional arguments, a parameter given both by position
    // and by name, and an unknown name. Each error names the function.
    for (const char* bad : {"Crop(v, 1, 2, 3, 4, 5)", "Crop(v, 1, left=2)", "Crop(v, depth=3)"}) {
        ASSERT_TRUE(ParseAvsExpression(bad, call));
        EXPECT_FALSE(BindAvsArguments(call, AvsFunctionParameters(call.text), bound, &error))
            << bad;
        EXPECT_TRUE(error.contains("Crop")) << error.toStdString();
    }
    EXPECT_TRUE(AvsFunctionParameters("Levels").isEmpty());
}

// Applies one to eight random inserts, removals or byte overwrites to a valid script, 3000 times.
// The parse must finish, and every line number it reports must be positive.
TEST(AvsScript, SurvivesMangledScripts) {
    const QByteArray good =
        "File1 = Directshowsource(\"\"\"/v/a \"b\".avi\"\"\")\r\nvideoclip = File1 ++ File2\r\n"
        "videoclip = Subtitle (videoclip, \"Hi, there\", x=-1, size=$FF, font=\"A\")\r\n"
        "audio = WavSource (\"/w.wav\")\r\nreturn AudioDubEx(videoclip, audio)\r\n";
    QRandomGenerator random(14);
    const QByteArray alphabet = "\"(),=+-$.#_ aZ09\r\n\\";
    for (int round = 0; round < 3000; ++round) {
        QByteArray text = good;
        const int edits = 1 + int(random.bounded(8));
        for (int e = 0; e < edits; ++e) {
            const int at = int(random.bounded(text.size() + 1));
            switch (random.bounded(3)) {
                case 0:
                    text.insert(at, alphabet.at(int(random.bounded(alphabet.size()))));
                    break;
                case 1:
                    text.remove(at, 1 + int(random.bounded(6)));
                    break;
                default:
                    if (at < text.size())
                        text[at] = char(random.bounded(256));
                    break;
            }
        }
        const AvsScriptText parsed = ParseAvsScript(QString::fromUtf8(text));
        for (const AvsLineError& e : parsed.errors) EXPECT_GT(e.lineNumber, 0);
        for (const AvsStatement& st : parsed.statements) EXPECT_GT(st.lineNumber, 0);
    }
}

TEST(AvsScript, NestingIsBoundedAndNamedByLine) {
    auto nested = [](int depth) {
        return QString("Blur (").repeated(depth) + "x" + QString(", 1)").repeated(depth);
    };
    const struct {
        int depth;
        bool ok;
    } cases[] = {
        {1, true}, {AvsMaxCallNesting, true}, {AvsMaxCallNesting + 1, false}, {8000, false}};
    for (const auto& c : cases) {
        const QString line = "videoclip = " + nested(c.depth);
        const AvsScriptText s = ParseAvsScript("#\r\n" + line + "\r\nreturn videoclip\r\n");
        ASSERT_EQ(s.errors.isEmpty(), c.ok) << c.depth;
        EXPECT_EQ(s.statements.size(), c.ok ? 2 : 1);
        if (!c.ok) {
            EXPECT_EQ(s.errors.first().lineNumber, 2);
            EXPECT_EQ(s.errors.first().lineText, line);
            EXPECT_EQ(s.errors.first().message, "calls are nested more than 64 deep");
        }
        AvsExpr expr;
        EXPECT_EQ(ParseAvsExpression(nested(c.depth), expr), c.ok);
    }
}

// Only regular files of at most FileLimits::Script bytes are read. A file one byte over, a folder
// and a named pipe are all refused, and the path check ignores the case of the extension.
TEST(AvsScript, ReadsOnlyBoundedRegularFiles) {
    QTemporaryDir dir;
    const QString script = dir.filePath("a.avs");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("return videoclip\r\n");
    f.close();
    QString text, error;
    EXPECT_TRUE(ReadAvsScriptFile(script, text, &error));
    EXPECT_EQ(text, "return videoclip\r\n");
    QFile big(dir.filePath("big.avs"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(FileLimits::Script + 1, '#'));
    big.close();
    EXPECT_FALSE(ReadAvsScriptFile(big.fileName(), text, &error));
    EXPECT_FALSE(ReadAvsScriptFile(dir.path(), text, &error));
    const QString fifo = dir.filePath("pipe.avs");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(ReadAvsScriptFile(fifo, text, &error));
    EXPECT_TRUE(IsAvsScriptPath("/x/A.AVS"));
    EXPECT_FALSE(IsAvsScriptPath("/x/a.avi"));
}

}  // namespace
