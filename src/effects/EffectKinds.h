#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The eleven effect kinds of the effects creator: the key that names the
// effects menu item, the node of the effect dialog's kinds tree and its
// caption; the dialog page; the icon (an index of ImageLists::imgEffectsMenu);
// the function names an effect line of that kind calls.
struct EffectKind {
    QString key;
    QString page;
    int icon = 0;
    QStringList functions;
};

// In menu and tree order: Rotates, SubTitle, Reverse, Flip, Borders, Crop,
// Letterbox, Blur, Sharpen, Fade, AudioDub.
const QList<EffectKind>& EffectKinds();

// The kind with this key, or null.
const EffectKind* EffectKindByKey(const QString& key);

// The kind whose function names hold `function` (case matters), or null.
const EffectKind* EffectKindOfFunction(const QString& function);

// The function name of an effect line: the text before its first "(",
// blanks at both ends removed (the whole line when it has no "(").
QString EffectFunctionName(const QString& line);
