/*
 * Turns the effect dialog's fields into one effect line, and reads an effect line back into those
 * fields. Reading first tries the script parser from AvsScript; when the parser refuses the line,
 * it splits the text at its commas instead. EffectLineProblem combines both directions. It starts
 * from the defaults, reads the line into fields with SetFunction, and rebuilds the line with
 * BuildEffectLine. It then compares each argument the line gives with the rebuilt one.
 * ScriptColour converts a colour from the picker's byte order to the number the script uses.
 */
#include "EffectLine.h"

#include "AvsScript.h"
#include "EffectKinds.h"

#include <QRegularExpression>

namespace {
// Every page with arguments starts its call with kOpen and puts kNext before each further
// argument. Rotates, Reverse, Flip and WavSource write their text literally.
const QString kOpen = QStringLiteral(" (videoclip");
const QString kNext = QStringLiteral(", ");

// ", key=" and the value, only when the value is not empty.
QString optional(const QString& key, const QString& value) {
    // optional("x", "10") gives ", x=10", and optional("x", "") gives an empty string, so an empty
    // box leaves the argument out.
    return value.isEmpty() ? QString() : kNext + key + QLatin1Char('=') + value;
}

// An argument's value for a text box: a string without its quotes, anything
// else as written.
QString fieldText(const AvsArgument* argument) {
    // A null argument is a parameter the line did not give, and it reads as an empty box.
    if (!argument)
        return {};
    // A String holds its decoded text without quotes. Any other kind, such as the number "1.5" or
    // a name, is returned exactly as the line spells it.
    return argument->value.kind == AvsExpr::String ? argument->value.text : argument->rawText;
}
}  // namespace

// These are the values the boxes hold when the dialog loads. Each option group starts on its first
// choice, and that choice is also what BuildEffectLine falls back to.
EffectFields EffectFields::Defaults() {
    EffectFields f;
    f.text = {
        {"txtSubTitleText", "Text"},   {"txtSubTitleX", ""},         {"txtSubTitleY", ""},
        {"txtSubTitleFont", ""},       {"txtSubTitleSize", ""},      {"txtSubTitleColor", ""},
        {"txtSubTitleFirstFrame", ""}, {"txtSubTitleLastFrame", ""}, {"txtBroderLeft", "0"},
        {"txtBroderTop", "0"},         {"txtBroderRight", "0"},      {"txtBroderBottom", "0"},
        {"txtBroderColor", ""},        {"txtCropLeft", "0"},         {"txtCropTop", "0"},
        {"txtCropWidth", "0"},         {"txtCropHeight", "0"},       {"txtLetterboxTop", "0"},
        {"txtLetterboxBottom", "0"},   {"txtLetterboxX1", ""},       {"txtLetterboxX2", ""},
        {"txtLetterboxColor", ""},     {"txtBlurAmount", "0"},       {"txtSharpenAmount", "0"},
        {"txtFadeFrames", "100"},      {"txtFadeColor", "0"},        {"txtFadeFps", "24.0"},
        {"txtAudioDubWavFile", ""},
    };
    f.rotate = QStringLiteral("ptnTurnLeft");
    f.flip = QStringLiteral("ptnFlipHorizontal");
    f.fade = QStringLiteral("ptnFadeIn");
    return f;
}

// An empty or unknown node gives a default EffectLine: an empty line and icon 0. Traced through
// the Crop branch with the defaults, the result is "Crop (videoclip, 0, 0, 0, 0)".
EffectLine BuildEffectLine(const EffectFields& f) {
    const EffectKind* kind = EffectKindByKey(f.node);
    if (!kind)
        return {};
    // A control that is missing from the map reads as an empty string.
    auto v = [&f](const char* control) { return f.value(QLatin1String(control)); };
    const QString& key = kind->key;
    QString line;
    if (key == QLatin1String("Rotates")) {
        // Any rotate value other than ptnTurnRight or ptnTurn180 writes TurnLeft.
        const QString name = f.rotate == QLatin1String("ptnTurnRight") ? QStringLiteral("TurnRight")
                             : f.rotate == QLatin1String("ptnTurn180") ? QStringLiteral("Turn180")
                                                                       : QStringLiteral("TurnLeft");
        line = name + QStringLiteral(" (videoclip)");
    } else if (key == QLatin1String("SubTitle")) {
        // The font is quoted only when it is filled, so optional sees an empty value and leaves
        // font= out.
        const QString font = v("txtSubTitleFont");
        // The text is always written, in quotes, as the second positional argument. With text Hi
        // and X 10 the line is: Subtitle (videoclip, "Hi", x=10).
        line = QStringLiteral("Subtitle") + kOpen + kNext + AvsQuote(v("txtSubTitleText")) +
               optional(QStringLiteral("x"), v("txtSubTitleX")) +
               optional(QStringLiteral("y"), v("txtSubTitleY")) +
               optional(QStringLiteral("font"), font.isEmpty() ? QString() : AvsQuote(font)) +
               optional(QStringLiteral("size"), v("txtSubTitleSize")) +
               optional(QStringLiteral("text_color"), v("txtSubTitleColor")) +
               optional(QStringLiteral("first_frame"), v("txtSubTitleFirstFrame")) +
               optional(QStringLiteral("last_frame"), v("txtSubTitleLastFrame")) + QLatin1Char(')');
    } else if (key == QLatin1String("Reverse")) {
        line = QStringLiteral("Reverse (videoclip)");
    } else if (key == QLatin1String("Flip")) {
        line = (f.flip == QLatin1String("ptnFlipVertical") ? QStringLiteral("FlipVertical")
                                                           : QStringLiteral("FlipHorizontal")) +
               QStringLiteral(" (videoclip)");
    } else if (key == QLatin1String("Borders")) {
        // All four widths are always written positionally. An emptied box leaves nothing between
        // two commas, and splitValues is the only reader that accepts such a line.
        line = QStringLiteral("AddBorders") + kOpen + kNext + v("txtBroderLeft") + kNext +
               v("txtBroderTop") + kNext + v("txtBroderRight") + kNext + v("txtBroderBottom") +
               optional(QStringLiteral("color"), v("txtBroderColor")) + QLatin1Char(')');
    } else if (key == QLatin1String("Crop")) {
        line = QStringLiteral("Crop") + kOpen + kNext + v("txtCropLeft") + kNext + v("txtCropTop") +
               kNext + v("txtCropWidth") + kNext + v("txtCropHeight") + QLatin1Char(')');
    } else if (key == QLatin1String("Letterbox")) {
        line = QStringLiteral("Letterbox") + kOpen + kNext + v("txtLetterboxTop") + kNext +
               v("txtLetterboxBottom") + optional(QStringLiteral("x1"), v("txtLetterboxX1")) +
               optional(QStringLiteral("x2"), v("txtLetterboxX2")) +
               optional(QStringLiteral("color"), v("txtLetterboxColor")) + QLatin1Char(')');
    } else if (key == QLatin1String("Blur")) {
        line = QStringLiteral("Blur") + kOpen + kNext + v("txtBlurAmount") + QLatin1Char(')');
    } else if (key == QLatin1String("Sharpen")) {
        line = QStringLiteral("Sharpen") + kOpen + kNext + v("txtSharpenAmount") + QLatin1Char(')');
    } else if (key == QLatin1String("Fade")) {
        // The frame count is positional, while color= and fps= are always named. With the defaults
        // the line is "FadeIn (videoclip, 100, color=0, fps=24.0)".
        line = (f.fade == QLatin1String("ptnFadeOut") ? QStringLiteral("FadeOut")
                                                      : QStringLiteral("FadeIn")) +
               kOpen + kNext + v("txtFadeFrames") + QStringLiteral(", color=") + v("txtFadeColor") +
               QStringLiteral(", fps=") + v("txtFadeFps") + QLatin1Char(')');
    } else if (key == QLatin1String("AudioDub")) {
        // WavSource takes no clip and has only the quoted file name as its argument.
        line = QStringLiteral("WavSource (") + AvsQuote(v("txtAudioDubWavFile")) + QLatin1Char(')');
    }
    return {line, kind->icon};
}

namespace {
// The arguments of a line as the script language reads them: each bound
// parameter's value for a text box. False (with `why`) when the line is not
// a call of the language or its arguments do not fit the function.
bool parsedValues(const QString& line, const QString& name, QMap<QString, QString>& values,
                  QString* why) {
    // bound maps each parameter name of the function to the argument that fills it, whether the
    // argument was given by position or by name.
    AvsExpr call;
    QMap<QString, const AvsArgument*> bound;
    if (!ParseAvsExpression(line, call, why))
        return false;
    if (call.kind != AvsExpr::Call) {
        if (why)
            *why = QStringLiteral("it is not a call of %1").arg(name);
        return false;
    }
    // Binding fails, with `why`, when the arguments do not fit the parameter list from
    // AvsFunctionParameters.
    if (!BindAvsArguments(call, AvsFunctionParameters(name), bound, why))
        return false;
    // Values are inserted only after binding succeeds, so a failed parse leaves `values`
    // untouched.
    for (auto it = bound.cbegin(); it != bound.cend(); ++it)
        values.insert(it.key(), fieldText(it.value()));
    return true;
}

// The arguments of a line read by its text alone, the way the dialog writes
// them: what lies between the first "(" and the last character, split at
// every comma; "name=value" gives that parameter, the others are positional.
// A value in quotes loses them. Reads the lines the language refuses that the
// dialog itself writes (an emptied number field: "Crop (videoclip, , 0, 0, 0)").
void splitValues(const QString& line, const QString& name, QMap<QString, QString>& values) {
    // For "Crop (videoclip, , 0, 0, 0)", each positional element takes the next name in the
    // function's parameter list. videoclip takes the first name, and the empty element gives the
    // next one an empty value.
    const QString text = line.trimmed();
    const qsizetype open = text.indexOf(QLatin1Char('('));
    // A line with no "(" or no final ")" yields nothing, so every field keeps its value.
    if (open < 0 || !text.endsWith(QLatin1Char(')')))
        return;
    // Drops the "(" and the final ")", and keeps only what lies between them.
    const QString inner = text.mid(open + 1).chopped(1);
    const QStringList parameters = AvsFunctionParameters(name);
    // The "=" must follow the name directly. "x=5" is named, while "x = 5" does not match and
    // counts as positional.
    static const QRegularExpression named(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)=(.*)$"));
    qsizetype next = 0;
    for (const QString& element : inner.split(QLatin1Char(','))) {
        QString parameter;
        QString value = element;
        if (const QRegularExpressionMatch m = named.match(element); m.hasMatch()) {
            // The name is lowercased, so "X=5" fills the "x" field.
            parameter = m.captured(1).toLower();
            value = m.captured(2);
        } else if (next < parameters.size()) {
            parameter = parameters.at(next++);
        } else {
            // When there are more positional elements than parameters, reading stops and keeps
            // what was read up to that point.
            return;
        }
        value = value.trimmed();
        // Triple quotes are removed before single ones, so the text keeps any quote it contains.
        // "Text" in quotes becomes Text.
        if (value.size() >= 6 && value.startsWith(QLatin1String("\"\"\"")) &&
            value.endsWith(QLatin1String("\"\"\"")))
            value = value.mid(3, value.size() - 6);
        else if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
                 value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // A parameter that is given twice keeps the later value.
        values.insert(parameter, value);
    }
}

bool sameValue(const AvsExpr& a, const AvsExpr& b) {
    if (a.kind != b.kind)
        return false;
    if (a.kind == AvsExpr::Name)
        return a.text.compare(b.text, Qt::CaseInsensitive) == 0;
    if (a.kind == AvsExpr::Number || a.kind == AvsExpr::String)
        return a.text == b.text;
    return false;  // calls and splices are never what a field holds
}
}  // namespace

// A function name of no known kind returns at once, leaving node and every field as they were.
void SetFunction(EffectFields& f, const QString& line, bool audioDubEx) {
    const QString name = EffectFunctionName(line);
    const EffectKind* kind = EffectKindOfFunction(name);
    if (!kind)
        return;
    // The node is set before the fields are read, so even a line whose arguments cannot be read
    // selects its page.
    f.node = kind->key;
    const QString& key = kind->key;
    if (key == QLatin1String("Rotates")) {
        // The option control name is "ptn" plus the function name, so TurnRight selects
        // ptnTurnRight. Rotates, Flip and Reverse have no text boxes, which is why they return
        // here.
        f.rotate = QStringLiteral("ptn") + name;
        return;
    }
    if (key == QLatin1String("Flip")) {
        f.flip = QStringLiteral("ptn") + name;
        return;
    }
    if (key == QLatin1String("Reverse"))
        return;
    // Fade sets its option and then carries on, because it also has text boxes to fill.
    if (key == QLatin1String("Fade"))
        f.fade = QStringLiteral("ptn") + name;
    // The AudioDubEx box follows the caller's flag, since a WavSource line does not say it.
    if (key == QLatin1String("AudioDub"))
        f.audioDubEx = audioDubEx;

    // The fields come from the line's arguments, read by the language or, for
    // a line it refuses, by the text; fields the line does not mention keep
    // their values.
    QMap<QString, QString> a;
    // A line the language refuses is read again by its text alone.
    if (!parsedValues(line, name, a, nullptr)) {
        a.clear();
        splitValues(line, name, a);
    }
    // Only parameters the line gives overwrite a box. A Letterbox line without x1 leaves
    // txtLetterboxX1 as it was.
    auto set = [&f, &a](const char* control, const char* parameter) {
        const auto it = a.constFind(QLatin1String(parameter));
        if (it != a.cend())
            f.text[QLatin1String(control)] = it.value();
    };
    if (key == QLatin1String("SubTitle")) {
        set("txtSubTitleText", "text");
        set("txtSubTitleX", "x");
        set("txtSubTitleY", "y");
        set("txtSubTitleFont", "font");
        set("txtSubTitleSize", "size");
        set("txtSubTitleColor", "text_color");
        set("txtSubTitleFirstFrame", "first_frame");
        set("txtSubTitleLastFrame", "last_frame");
    } else if (key == QLatin1String("Borders")) {
        set("txtBroderLeft", "left");
        set("txtBroderTop", "top");
        set("txtBroderRight", "right");
        set("txtBroderBottom", "bottom");
        set("txtBroderColor", "color");
    } else if (key == QLatin1String("Crop")) {
        set("txtCropLeft", "left");
        set("txtCropTop", "top");
        set("txtCropWidth", "width");
        set("txtCropHeight", "height");
    } else if (key == QLatin1String("Letterbox")) {
        set("txtLetterboxTop", "top");
        set("txtLetterboxBottom", "bottom");
        set("txtLetterboxX1", "x1");
        set("txtLetterboxX2", "x2");
        set("txtLetterboxColor", "color");
    } else if (key == QLatin1String("Blur")) {
        set("txtBlurAmount", "amount");
    } else if (key == QLatin1String("Sharpen")) {
        set("txtSharpenAmount", "amount");
    } else if (key == QLatin1String("Fade")) {
        set("txtFadeFrames", "num_frames");
        set("txtFadeColor", "color");
        set("txtFadeFps", "fps");
    } else if (key == QLatin1String("AudioDub")) {
        set("txtAudioDubWavFile", "filename");
    }
}

// A line of no known kind gives an empty string, because the dialog shows no page for it and
// leaves it alone.
QString EffectLineProblem(const QString& line) {
    const QString name = EffectFunctionName(line);
    if (!EffectKindOfFunction(name))
        return QString();
    // Starting from the defaults, rather than from what the dialog shows, means the rebuilt line
    // depends only on this line.
    EffectFields fields = EffectFields::Defaults();
    SetFunction(fields, line, false);
    const QString again = BuildEffectLine(fields).line;
    // A line written exactly as the dialog writes it is editable as it stands.
    if (again == line)
        return QString();
    // Written differently from the dialog's way: editable when every argument
    // the line gives comes back with the same value (the dialog may add the
    // arguments it always writes).
    QMap<QString, const AvsArgument*> given;
    AvsExpr call;
    QString why;
    // A line the language refuses, and that the dialog does not write the same way, returns the
    // parser's reason.
    if (!ParseAvsExpression(line, call, &why))
        return why;
    if (call.kind != AvsExpr::Call)
        return QStringLiteral("it is not a call of %1").arg(name);
    if (!BindAvsArguments(call, AvsFunctionParameters(name), given, &why))
        return why;
    QMap<QString, const AvsArgument*> written;
    AvsExpr callAgain;
    // The rebuilt line must itself parse and bind, or the dialog could not write this effect back.
    if (!ParseAvsExpression(again, callAgain) ||
        !BindAvsArguments(callAgain, AvsFunctionParameters(name), written))
        return QStringLiteral("the dialog cannot write it back");
    // Every argument the line gives must come back with the same value, while arguments that only
    // the rebuilt line has are allowed. For "Blur (other, 1)", the first parameter comes back as
    // videoclip, which differs from other, so that parameter's name is reported.
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        const AvsArgument* other = written.value(it.key());
        if (!other || !sameValue(it.value()->value, other->value))
            return QStringLiteral("the dialog cannot show its argument \"%1\"").arg(it.key());
    }
    return QString();
}

// Bytes above the low three are dropped and the red and blue bytes are swapped. For example,
// 0x000000FF gives rgb 0xFF0000, which is written as "16711680".
QString ScriptColour(qint32 systemColour) {
    const quint32 c = static_cast<quint32>(systemColour) & 0xFFFFFFu;
    const quint32 rgb = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    return QString::number(rgb);
}
