/*
 * Holds the fixed table of the eleven effect kinds in a function-local static list that is built
 * once, on the first call. It looks kinds up in that table either by key or by a called function
 * name. Each lookup is a linear scan that returns the first match.
 */
#include "EffectKinds.h"

const QList<EffectKind>& EffectKinds() {
    static const QList<EffectKind> kinds = {
        {"Rotates", "froRotates", 21, {"TurnLeft", "TurnRight", "Turn180"}},
        {"SubTitle", "froSubTitle", 22, {"Subtitle"}},
        {"Reverse", "froReverse", 23, {"Reverse"}},
        {"Flip", "froFlip", 24, {"FlipHorizontal", "FlipVertical"}},
        {"Borders", "froAddBorders", 25, {"AddBorders"}},
        {"Crop", "froCrop", 26, {"Crop"}},
        {"Letterbox", "froLetterbox", 27, {"Letterbox"}},
        {"Blur", "froBlur", 28, {"Blur"}},
        {"Sharpen", "froSharpen", 29, {"Sharpen"}},
        {"Fade", "froFade", 30, {"FadeIn", "FadeOut"}},
        {"AudioDub", "froAudioDub", 17, {"WavSource"}},
    };
    return kinds;
}

// The pointer points into the static table, so it stays valid for the life of the program; an
// unknown or empty key gives null.
const EffectKind* EffectKindByKey(const QString& key) {
    for (const EffectKind& kind : EffectKinds())
        if (kind.key == key)
            return &kind;
    return nullptr;
}

const EffectKind* EffectKindOfFunction(const QString& function) {
    for (const EffectKind& kind : EffectKinds())
        if (kind.functions.contains(function))
            return &kind;
    return nullptr;
}

// "Crop (videoclip, 0)" gives "Crop", and "Reverse" with no "(" gives "Reverse".
QString EffectFunctionName(const QString& line) {
    return line.section(QLatin1Char('('), 0, 0).trimmed();
}
