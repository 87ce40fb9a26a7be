#pragma once

#include <QMap>
#include <QString>

// What the effect dialog holds: the kind whose page is shown, every text box
// by its control name, the option chosen on the pages with options and the
// AudioDubEx box. Defaults() is the dialog as it loads.
struct EffectFields {
    QString node;  // the kind key of the page shown ("Crop"); empty: no page
    QMap<QString, QString> text;
    QString rotate;  // ptnTurnLeft, ptnTurnRight or ptnTurn180
    QString flip;    // ptnFlipHorizontal or ptnFlipVertical
    QString fade;    // ptnFadeIn or ptnFadeOut
    bool audioDubEx = false;

    static EffectFields Defaults();
    QString value(const QString& control) const { return text.value(control); }
};

// One written effect: the line and the kind's icon.
struct EffectLine {
    QString line;
    int icon = 0;
};

// The effect line of the page shown, as the writing rules build it: one blank
// before "(", ", " between arguments, optional arguments only when filled,
// texts in quotes (triple quotes when they hold a quote). An empty line for
// no page.
EffectLine BuildEffectLine(const EffectFields& fields);

// Reads an effect line back into the dialog's fields: selects the kind of
// its function name (compared exactly) and fills that page's fields from the
// line's arguments (read by the script language, or by splitting the text
// at its commas where the language refuses the line); fields the line does
// not mention keep their values. A name of no kind selects no page and sets
// nothing. The AudioDubEx box of a WavSource line follows `audioDubEx` (the
// creator's g_bAudioDubEx).
void SetFunction(EffectFields& fields, const QString& line, bool audioDubEx);

// Why the effect dialog cannot edit a line of a known kind: its fields would
// not hold what the line says, so OK would write another effect (a line the
// language refuses that is not the dialog's own writing, an argument the
// dialog has no field for, a clip other than videoclip). Empty when it can,
// and for a line of no known kind (the dialog shows no page and keeps it).
QString EffectLineProblem(const QString& line);

// A colour as the script writes it: the decimal of 0xRRGGBB, from the
// system colour value 0x00BBGGRR.
QString ScriptColour(qint32 systemColour);
