/*
 * Builds a script that loads the given files with Directshowsource, joins them into videoclip,
 * applies the effect lines and returns the result. It also reads such scripts back into files,
 * effect lines and the dubbing choice. ReadAVSText parses each line with ParseAvsScript and falls
 * back to matching plain text for lines the parser refuses. GetAVSFile adds reading the file and
 * resolving relative source paths, and GetIconEffectIdByName gives each effect line its icon code.
 */
#include "AvsFile.h"

#include "AvsScript.h"
#include "EffectKinds.h"
#include "Helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// The function name is compared exactly, case included.
bool isWavSource(const QString& line) {
    return EffectFunctionName(line) == QLatin1String("WavSource");
}

// The path of the first DirectShowSource call in an expression, if any.
bool sourcePath(const AvsExpr& expr, QString& path) {
    // Searches depth first, through a call's arguments and then its parts. Only a DirectShowSource
    // call, in any case, whose first argument is a string literal gives a path. Such a call with
    // any other first argument ends that branch with nothing.
    if (expr.kind == AvsExpr::Call &&
        expr.text.compare(QLatin1String("DirectShowSource"), Qt::CaseInsensitive) == 0) {
        if (!expr.arguments.empty() && expr.arguments.front().value.kind == AvsExpr::String) {
            path = expr.arguments.front().value.text;
            return true;
        }
        return false;
    }
    for (const AvsArgument& argument : expr.arguments)
        if (sourcePath(argument.value, path))
            return true;
    for (const AvsExpr& part : expr.parts)
        if (sourcePath(part, path))
            return true;
    return false;
}
}  // namespace

QString CreateAVS(const QStringList& files, const QStringList& effectLines, bool audioDubEx) {
    QString s = QStringLiteral("#The files:") + kCrLf;
    QStringList names;
    // Files are named File1, File2 and so on, in order, and joined with "++": two files give
    // "videoclip = File1 ++ File2".
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString name = QStringLiteral("File") + QString::number(i + 1);
        names << name;
        s += name + QStringLiteral(" = Directshowsource(") + AvsQuote(files.at(i)) +
             QLatin1Char(')') + kCrLf;
    }
    s += QStringLiteral("videoclip = ") + names.join(QStringLiteral(" ++ ")) + kCrLf;
    s += kCrLf;
    s += QStringLiteral("#The effects:") + kCrLf;
    bool dubbed = false;
    for (const QString& line : effectLines) {
        // A WavSource line becomes the audio track instead of a video step. Any such line makes
        // the script return AudioDub or AudioDubEx of videoclip and audio.
        if (isWavSource(line)) {
            s += QStringLiteral("audio = ") + line + kCrLf;
            dubbed = true;
        } else {
            s += QStringLiteral("videoclip = ") + line + kCrLf;
        }
    }
    s += kCrLf;
    s += QStringLiteral("#Return the results:") + kCrLf;
    if (dubbed)
        s += audioDubEx ? QStringLiteral("return AudioDubEx(videoclip, audio)")
                        : QStringLiteral("return AudioDub(videoclip, audio)");
    else
        s += QStringLiteral("return videoclip");
    s += kCrLf;
    return s;
}

bool SaveAVS(const QString& path, const QStringList& files, const QStringList& effectLines,
             bool audioDubEx) {
    // WriteTextFile adds one more CR LF after the last line's.
    return WriteTextFile(CreateAVS(files, effectLines, audioDubEx), path);
}

AvsReadBack ReadAVSText(const QString& text) {
    AvsReadBack back;
    // read is true for any text, even text that yields nothing.
    back.read = true;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineEnd);
    for (const QString& line : lines) {
        if (line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const AvsScriptText parsed = ParseAvsScript(line);
        if (!parsed.statements.isEmpty()) {
            // A line in the script language: read by its meaning.
            const AvsStatement& st = parsed.statements.first();
            QString path;
            // A source call anywhere in the statement counts as a file, and it is tested before
            // any effect.
            if (sourcePath(st.expr, path)) {
                back.files << path;
            } else if (st.kind == AvsStatement::Assignment && st.expr.kind == AvsExpr::Call &&
                       (st.target.compare(QLatin1String("videoclip"), Qt::CaseInsensitive) == 0 ||
                        (st.target.compare(QLatin1String("audio"), Qt::CaseInsensitive) == 0 &&
                         isWavSource(st.exprText)))) {
                back.effects << EffectLine{st.exprText, GetIconEffectIdByName(st.exprText)};
            } else if (st.kind == AvsStatement::Return && st.expr.kind == AvsExpr::Call) {
                // When several lines return a call, the last one decides.
                back.audioDubEx =
                    st.expr.text.compare(QLatin1String("AudioDubEx"), Qt::CaseInsensitive) == 0;
            }
            continue;
        }
        // A line with neither statements nor errors, such as a blank line, gives nothing.
        if (parsed.errors.isEmpty())
            continue;
        // A line the language does not take (an effect line with an empty
        // number, say) is read by its text alone.
        const qsizetype source =
            line.indexOf(QLatin1String("Directshowsource("), 0, Qt::CaseInsensitive);
        if (source >= 0) {
            // Skips the 17 characters of "Directshowsource(" and one more, then drops the last
            // two. For the line File1 = Directshowsource("a.avi") the path is a.avi.
            const QString rest = line.mid(source + 18).trimmed();
            back.files << rest.left(std::max<qsizetype>(0, rest.size() - 2));
        } else if (line.contains(QLatin1String("videoclip =")) &&
                   !line.contains(QLatin1String("videoclip = File1"))) {
            // The "videoclip = File1" test leaves out the line that joins the files. The effect is
            // all the text after the first "=".
            const QString effect = line.section(QLatin1Char('='), 1).trimmed();
            back.effects << EffectLine{effect, GetIconEffectIdByName(effect)};
        }
    }
    return back;
}

AvsReadBack GetAVSFile(const QString& path) {
    QString text;
    QString error;
    // On a read failure only error is filled in.
    if (!ReadAvsScriptFile(path, text, &error)) {
        AvsReadBack back;
        back.error = error;
        return back;
    }
    AvsReadBack back = ReadAVSText(text);
    // A source named relative to the script is found as the renderer finds
    // it: from the script's folder.
    const QString folder = QFileInfo(path).absolutePath();
    for (QString& file : back.files) {
        // Relative paths are resolved from the script's folder and cleaned, so "../b.avi" in a
        // script in /s/t gives /s/b.avi.
        if (!file.isEmpty() && QFileInfo(file).isRelative())
            file = QDir::cleanPath(QFileInfo(QDir(folder).filePath(file)).absoluteFilePath());
    }
    return back;
}

int GetIconEffectIdByName(const QString& line) {
    static const struct {
        const char* word;
        int icon;
    } kWords[] = {
        {"Turn", 21},    {"Subtitle", 22}, {"Reverse", 23},   {"Flip", 24},
        {"Borders", 25}, {"Crop", 26},     {"Letterbox", 27}, {"Blur", 28},
        {"Sharpen", 29}, {"Fade", 30},     {"WavSource", 17},
    };
    // Words match as case-sensitive substrings, and a later table entry overrides an earlier one.
    // A line holding both "Blur" and "Fade" gets Fade's code, and a line with no word gets 0.
    int icon = 0;
    for (const auto& w : kWords)
        if (line.contains(QLatin1String(w.word)))
            icon = w.icon;
    return icon;
}
