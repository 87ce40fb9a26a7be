#pragma once

#include "MediaProbe.h"

#include <QString>
#include <QStringList>

// An effects script turned into an FFmpeg filter graph. The engine renders the
// scripts the effects creator writes (and hand-written ones in the same
// subset) itself: the sources are probed, the splice and every effect become
// filters, and the result is described like any media file.
//
// Two forms of the same graph are made: one for converting, which reads the
// sources as the ffmpeg program's inputs ("[0:1]" is input 0, stream 1) and
// ends in the pads [vout] and [aout]; and one for playing, which reads them
// through movie sources and ends in [out0] (video) and [out1] (audio), as
// FFmpeg's lavfi input device takes it.
struct ScriptGraph {
    bool ok = false;
    // Why the script cannot be rendered; names the line and its text when a
    // line is at fault. Lines are ended by CR LF.
    QString error;

    QStringList inputs;   // absolute paths of the media files read, in input order
    QString filterGraph;  // for -filter_complex
    QString playerGraph;  // for -f lavfi
    bool hasVideo = false, hasAudio = false;
    // What the script makes: frame size, rate, length and streams as a probe
    // tells them of a file (video codec "rawvideo", audio "pcm_s16le": what a
    // frame server hands over).
    MediaInfo info;
};

// Reads and renders the script file (a regular file of bounded size). Relative
// source paths are taken from the script's folder. Scripts are never run:
// only the sources they name are opened, as media, and a source that is
// itself a script is refused.
ScriptGraph RenderAvsScript(const QString& scriptPath);

// The same for a script's text; `folder` resolves relative paths.
ScriptGraph RenderAvsText(const QString& text, const QString& folder);

// A value as one option of a filter in a filter graph: quoted and escaped so
// that no character of it (quotes, ":", ",", ";", brackets, backslashes,
// blanks at the ends) changes the graph.
QString FilterGraphValue(const QString& value);

// Whether the ffmpeg program has every filter the rendered scripts use (the
// installation step records the answer as the frame server's key).
bool EngineRendersScripts(const QString& ffmpegProgram = QStringLiteral("ffmpeg"));
