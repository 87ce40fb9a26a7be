#include "EffectLine.h"

#include "AvsScript.h"
#include "EffectKinds.h"

namespace {
const QString kOpen = QStringLiteral(" (videoclip");
const QString kNext = QStringLiteral(", ");

// ", key=" and the value, only when the value is not empty.
QString optional(const QString& key, const QString& value) {
    return value.isEmpty() ? QString() : kNext + key + QLatin1Char('=') + value;
}

// An argument's value for a text box: a string without its quotes, anything
// else as written.
QString fieldText(const AvsArgument* argument) {
    if (!argument)
        return {};
    return argument->value.kind == AvsExpr::String ? argument->value.text : argument->rawText;
}
}  // namespace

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

EffectLine BuildEffectLine(const EffectFields& f) {
    const EffectKind* kind = EffectKindByKey(f.node);
    if (!kind)
        return {};
    auto v = [&f](const char* control) { return f.value(QLatin1String(control)); };
    const QString& key = kind->key;
    QString line;
    if (key == QLatin1String("Rotates")) {
        const QString name = f.rotate == QLatin1String("ptnTurnRight") ? QStringLiteral("TurnRight")
                             : f.rotate == QLatin1String("ptnTurn180") ? QStringLiteral("Turn180")
                                                                       : QStringLiteral("TurnLeft");
        line = name + QStringLiteral(" (videoclip)");
    } else if (key == QLatin1String("SubTitle")) {
        const QString font = v("txtSubTitleFont");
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
        line = (f.fade == QLatin1String("ptnFadeOut") ? QStringLiteral("FadeOut")
                                                      : QStringLiteral("FadeIn")) +
               kOpen + kNext + v("txtFadeFrames") + QStringLiteral(", color=") + v("txtFadeColor") +
               QStringLiteral(", fps=") + v("txtFadeFps") + QLatin1Char(')');
    } else if (key == QLatin1String("AudioDub")) {
        line = QStringLiteral("WavSource (") + AvsQuote(v("txtAudioDubWavFile")) + QLatin1Char(')');
    }
    return {line, kind->icon};
}

void SetFunction(EffectFields& f, const QString& line, bool audioDubEx) {
    const QString name = EffectFunctionName(line);
    const EffectKind* kind = EffectKindOfFunction(name);
    if (!kind)
        return;
    f.node = kind->key;
    const QString& key = kind->key;
    if (key == QLatin1String("Rotates")) {
        f.rotate = QStringLiteral("ptn") + name;
        return;
    }
    if (key == QLatin1String("Flip")) {
        f.flip = QStringLiteral("ptn") + name;
        return;
    }
    if (key == QLatin1String("Reverse"))
        return;
    if (key == QLatin1String("Fade"))
        f.fade = QStringLiteral("ptn") + name;
    if (key == QLatin1String("AudioDub"))
        f.audioDubEx = audioDubEx;

    // The fields come from the line's arguments; a line that cannot be read
    // as a call leaves them as they are.
    AvsExpr call;
    QMap<QString, const AvsArgument*> a;
    if (!ParseAvsExpression(line, call) || call.kind != AvsExpr::Call ||
        !BindAvsArguments(call, AvsFunctionParameters(name), a))
        return;
    auto set = [&f, &a](const char* control, const char* parameter) {
        if (const AvsArgument* argument = a.value(QLatin1String(parameter)))
            f.text[QLatin1String(control)] = fieldText(argument);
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

QString ScriptColour(qint32 systemColour) {
    const quint32 c = static_cast<quint32>(systemColour) & 0xFFFFFFu;
    const quint32 rgb = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    return QString::number(rgb);
}
