#pragma once

#include "EffectLine.h"

#include <QList>
#include <QString>
#include <QStringList>

// The script text for the files list (full source paths, top to bottom) and
// the effects list (effect lines, top to bottom), every line ended by CR LF.
// A WavSource line becomes "audio = " + line and makes the script return
// AudioDubEx (with `audioDubEx`) or AudioDub of videoclip and audio.
QString CreateAVS(const QStringList& files, const QStringList& effectLines, bool audioDubEx);

// Writes CreateAVS's text to `path` (WriteTextFile: one more CR LF at the
// end, replaced atomically). Answers whether it was written.
bool SaveAVS(const QString& path, const QStringList& files, const QStringList& effectLines,
             bool audioDubEx);

// What reading a script back finds.
struct AvsReadBack {
    bool read = false;          // false: the file could not be read (nothing found)
    QString error;              // why it could not be read
    QStringList files;          // the source paths, in file order
    QList<EffectLine> effects;  // the effect lines with their icons, in file order
    bool audioDubEx = false;    // the script returns AudioDubEx
};

// Reads a script back (GetAVSFile): every DirectShowSource call's path, every
// "videoclip = " line that is not the splice of the sources as an effect line
// (the text after its "=", blanks removed), and the "audio = " lines as
// audio-dub effects at their place; the return line tells AudioDubEx. Lines
// of any other form are skipped. Never runs or opens what the script names.
// GetAVSFile takes a source path that is relative from the script's folder,
// as the renderer does; ReadAVSText keeps the paths as written.
AvsReadBack GetAVSFile(const QString& path);
AvsReadBack ReadAVSText(const QString& text);

// The icon of a read-back line: the last of "Turn" 21, "Subtitle" 22,
// "Reverse" 23, "Flip" 24, "Borders" 25, "Crop" 26, "Letterbox" 27, "Blur" 28,
// "Sharpen" 29, "Fade" 30, "WavSource" 17 found anywhere in the line (case
// matters); 0 when none is.
int GetIconEffectIdByName(const QString& line);
