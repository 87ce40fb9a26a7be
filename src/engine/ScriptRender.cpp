/*
 * Turns the text of an effects script into FFmpeg filter graphs and a description of the media the
 * graph makes. Renderer evaluates the parsed statements in order. Each source, effect or splice
 * appends Filter records to one shared list and hands back a Clip whose labels name the pads
 * carrying its picture and sound, while variables keep Clips by lower-case name. Once a clip is
 * returned, graph() drops filters nothing reads, splits pads read more than once and prints the
 * list, either with numbered input pads or with movie/amovie sources for a player. render tries
 * yuv420p first and again yuv444p when any size or offset is odd, and EngineRendersScripts checks
 * that an ffmpeg program lists every filter these graphs use.
 */
#include "ScriptRender.h"

#include "AvsScript.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>
#include <optional>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

// Joins the quoted line and the reason in a line error, so the reason starts on its own line.
const QString kCrLf = QStringLiteral("\r\n");
// Reverse keeps the whole clip in memory: beyond this it is refused.
constexpr double kReverseBytes = 2.0 * 1024 * 1024 * 1024;
// The most of a faulty line an error message quotes.
constexpr qsizetype kShownLineCharacters = 200;

// One filter of the graph. Sources read stream `stream` of input `input`.
struct Filter {
    // Labels of the pads this filter reads, in order; a source filter has none and reads stream
    // `stream` of input `input` instead.
    QStringList in;
    // The filter text printed between the input and output labels; it may hold several filters
    // joined by commas.
    QString body;
    // Pads this filter writes; concat can have two, video first, then audio.
    QStringList out;
    // Index into m_inputs for a source filter, -1 for a filter fed by pads; graph() prints it as
    // "[input:stream]" or turns it into a movie source.
    int input = -1;
    int stream = -1;
    // Chooses amovie rather than movie when the player graph opens the source itself.
    bool audio = false;
};

// A value of the script: a clip with video, audio or both. Labels name the
// graph pads that carry its streams.
struct Clip {
    // Pad labels of the clip's picture and sound, empty when it lacks one; label() makes them
    // start with "v" or "a", which graph() uses to choose split or asplit.
    QString v, a;
    int width = 0, height = 0, fpsNum = 25, fpsDen = 1;
    // Picture length in frames at fpsNum/fpsDen; fade, reverse and subtitle count in these.
    qint64 frames = 0;
    int sampleRate = 0, channels = 0;
    // Length of the sound, used for length only when the clip has no picture.
    double audioSeconds = 0;

    double fps() const { return fpsDen > 0 ? double(fpsNum) / fpsDen : 0; }
    // With a picture the length comes from frames and rate (250 frames at 25/1 give 10 s); a
    // sound-only clip uses audioSeconds.
    double seconds() const { return !v.isEmpty() ? frames / fps() : audioSeconds; }
};

// Six decimals keep filter times to the microsecond: 10 becomes "10.000000".
QString seconds(double s) {
    return QString::number(s, 'f', 6);
}

// Only the low 24 bits are kept, so an alpha byte or a negative number's high bits vanish;
// 0xFF0000 prints as "0xff0000".
QString colour(quint32 rgb) {
    return QStringLiteral("0x%1").arg(rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// The name of libavutil's default layout for that channel count (2 gives "stereo", 6 gives "5.1"),
// as aformat and anullsrc take it.
QString channelLayout(int channels) {
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    char name[64] = {};
    av_channel_layout_describe(&layout, name, sizeof name);
    av_channel_layout_uninit(&layout);
    return QString::fromLatin1(name);
}

// The 3x3 kernel of a blur by `amount`: the centre weighs 2^-amount along
// each axis, the neighbours share the rest (negative: sharpening). Integer
// weights over a divisor, as the convolution filter takes them.
QString kernelFilter(double amount) {
    constexpr int kScale = 64;
    // Amount 1 gives a centre of round(64 * 0.5) = 32 and sides of 32; amount -1 gives a centre of
    // 128 and sides of -64.
    const int centre = int(std::lround(kScale * std::pow(2.0, -amount)));
    const int sideTwice = kScale - centre;  // two neighbours
    // Weights times two along each axis keep them whole; the divisor follows.
    const int w[3] = {sideTwice, 2 * centre, sideTwice};
    // The 2D kernel is the outer product of the 1D weights: for amount 1, corners 32*32 = 1024,
    // edges 32*64 = 2048, middle 64*64 = 4096.
    QStringList m;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) m << QString::number(w[y] * w[x]);
    const QString matrix = m.join(QLatin1Char(' '));
    // The 1D weights always sum to 2 * kScale = 128, so the nine products sum to 4 * kScale^2 =
    // 16384; rdiv is its reciprocal and the picture's brightness stays the same.
    const QString divisor = QString::number(1.0 / (4.0 * kScale * kScale), 'g', 12);
    QStringList planes;
    // The same kernel goes on planes 0, 1 and 2 as options "0m", "0rdiv" and so on.
    for (int p = 0; p < 3; ++p)
        planes << QStringLiteral("%1m=%2:%1rdiv=%3").arg(p).arg(matrix, divisor);
    return QStringLiteral("convolution=") + planes.join(QLatin1Char(':'));
}

// Evaluates one script for one pixel format. run() must answer true before result() or graph() is
// called, as both read m_result.
class Renderer {
public:
    // `probed` is a cache shared by render's two passes, so the second pass does not probe the
    // same files again.
    Renderer(const QString& folder, const QString& pixelFormat, QHash<QString, MediaInfo>& probed)
        : m_folder(folder), m_pixelFormat(pixelFormat), m_probed(probed) {}

    // Evaluates every statement; false with the error of the first line that
    // fails.
    bool run(const AvsScriptText& script, QString& error);

    // True once any width, height, offset or border passed to noteGeometry was odd; render then
    // renders again with full chroma resolution.
    bool odd() const { return m_odd; }
    const QStringList& inputs() const { return m_inputs; }
    const Clip& result() const { return *m_result; }
    // player true gives movie/amovie sources and out0/out1 pads; false gives "[input:stream]"
    // references and vout/aout pads.
    QString graph(bool player) const;

private:
    // Keeps the reason for run(), which puts it under the failing line, and answers false so
    // builders can return it at once.
    bool fail(const QString& why) {
        m_why = why;
        return false;
    }
    // One counter for both kinds keeps every pad name unique across the renderer: v1, a2, v3, and
    // so on.
    QString label(bool audio) {
        return (audio ? QStringLiteral("a") : QStringLiteral("v")) + QString::number(++m_labels);
    }
    // Appends a filter from `in` (may be empty) and answers its output.
    QString chain(const QString& in, const QString& body, bool audio) {
        // A filter with no input (an anullsrc) makes its own stream; each call adds exactly one
        // output pad.
        Filter f;
        if (!in.isEmpty())
            f.in << in;
        f.body = body;
        f.out << label(audio);
        m_filters << f;
        return f.out.first();
    }
    // Only parity is checked; any odd value marks the whole script for yuv444p, whichever line it
    // came from.
    void noteGeometry(std::initializer_list<int> values) {
        for (int v : values)
            if (v % 2)
                m_odd = true;
    }

    bool eval(const AvsExpr& expr, Clip& out);
    bool call(const AvsExpr& expr, Clip& out);
    bool source(const QString& function, const AvsArgument* file, bool wav, Clip& out);
    bool splice(const std::vector<AvsExpr>& parts, Clip& out);

    // The effects: each turns the clip of its call into filters. `function`
    // is the name as the table spells it, whatever the script's case.
    using Arguments = QMap<QString, const AvsArgument*>;
    using EffectBuilder = bool (Renderer::*)(const QString& function, const Arguments& a, Clip& c);
    // One row of the effect table: the name as the script language spells it and the builder that
    // handles it.
    struct Effect {
        const char* name;
        EffectBuilder build;
    };
    // The effect named `function` (any case), or null.
    static const Effect* findEffect(const QString& function);
    // Always appends a filter to the picture; call() only reaches the effects with a clip that has
    // video.
    void videoFilter(Clip& c, const QString& body);
    void audioFilter(Clip& c, const QString& body);  // only where the clip has sound
    bool turn(const QString& f, const Arguments& a, Clip& c);
    bool flip(const QString& f, const Arguments& a, Clip& c);
    bool reverse(const QString& f, const Arguments& a, Clip& c);
    bool crop(const QString& f, const Arguments& a, Clip& c);
    bool addBorders(const QString& f, const Arguments& a, Clip& c);
    bool letterbox(const QString& f, const Arguments& a, Clip& c);
    bool blurOrSharpen(const QString& f, const Arguments& a, Clip& c);
    bool fade(const QString& f, const Arguments& a, Clip& c);
    bool subtitle(const QString& f, const Arguments& a, Clip& c);

    // Literal numbers and texts are refused; any other argument is evaluated as a clip.
    bool clipArgument(const QString& function, const AvsArgument* argument, Clip& out);
    // The argument `name`, or null with `out` set to the fallback when it is
    // missing; false when it is missing and has no fallback.
    template <typename T>
    bool given(const QString& function, const QMap<QString, const AvsArgument*>& a,
               const char* name, const std::optional<T>& fallback, T& out,
               const AvsArgument*& argument);
    // Reads a decimal or "$"-prefixed hexadecimal whole number with an optional sign.
    bool integer(const QString& function, const QMap<QString, const AvsArgument*>& a,
                 const char* name, std::optional<qint64> fallback, qint64& out);
    bool number(const QString& function, const QMap<QString, const AvsArgument*>& a,
                const char* name, std::optional<double> fallback, double& out);
    bool text(const QString& function, const QMap<QString, const AvsArgument*>& a, const char* name,
              std::optional<QString> fallback, QString& out);

    QString m_folder;
    QString m_pixelFormat;
    QHash<QString, MediaInfo>& m_probed;
    // A Clip copy shares its pad labels, so a variable named twice reads the same pad twice and
    // graph() splits it.
    QMap<QString, Clip> m_vars;  // by lower-case name
    QList<Filter> m_filters;
    // One entry per source call, even for the same file twice; a filter's `input` indexes it.
    QStringList m_inputs;
    int m_labels = 0;
    bool m_odd = false;
    std::optional<Clip> m_result;
    QString m_why;
};

bool Renderer::run(const AvsScriptText& script, QString& error) {
    // The text is trimmed and cut to kShownLineCharacters, then the message quotes it with the
    // line's number.
    auto lineError = [&error](int line, const QString& text, const QString& why) {
        // A line of a hand-made script can be any length; the message shows
        // enough of it to find it.
        QString shown = text.trimmed();
        if (shown.size() > kShownLineCharacters)
            shown = shown.left(kShownLineCharacters) + QStringLiteral("...");
        error =
            QStringLiteral("Line %1 of the script cannot be rendered: %2").arg(line).arg(shown) +
            kCrLf + why;
        return false;
    };
    // Only the first parse error is reported, and nothing is evaluated when there is one.
    if (!script.errors.isEmpty()) {
        const AvsLineError& e = script.errors.first();
        return lineError(e.lineNumber, e.lineText,
                         QStringLiteral("It is not in the script language this program reads (") +
                             e.message + QStringLiteral(")."));
    }
    // Statements run in order, so a name is only known on lines after its assignment.
    for (const AvsStatement& st : script.statements) {
        Clip value;
        if (!eval(st.expr, value))
            return lineError(st.lineNumber, st.lineText, m_why);
        switch (st.kind) {
            case AvsStatement::Assignment:
                // An assignment stores the clip but does not make it the result.
                m_vars.insert(st.target.toLower(), value);
                break;
            case AvsStatement::Return:
                m_result = value;
                break;
            case AvsStatement::Expression:
                // A bare clip is the script's value unless a later line returns.
                m_result = value;
                // A bare expression is also stored as "last", which later lines can name.
                m_vars.insert(QStringLiteral("last"), value);
                break;
        }
        // After a return no further line is evaluated, even one that would fail.
        if (st.kind == AvsStatement::Return)
            break;
    }
    if (!m_result) {
        error = QStringLiteral(
            "The script returns no clip: it needs a line such as "
            "\"return videoclip\".");
        return false;
    }
    // A returned clip can lack both streams, which a graph could not output.
    if (m_result->v.isEmpty() && m_result->a.isEmpty()) {
        error = QStringLiteral("The clip the script returns has neither video nor audio.");
        return false;
    }
    return true;
}

bool Renderer::eval(const AvsExpr& expr, Clip& out) {
    switch (expr.kind) {
        case AvsExpr::Name: {
            // Names are looked up case-insensitively, matching how assignments store them in lower
            // case.
            const auto it = m_vars.constFind(expr.text.toLower());
            if (it == m_vars.constEnd())
                return fail(
                    QStringLiteral("\"%1\" is not defined on an earlier line.").arg(expr.text));
            out = *it;
            return true;
        }
        case AvsExpr::Splice:
            return splice(expr.parts, out);
        case AvsExpr::Call:
            return call(expr, out);
        // A literal number or text is never a clip value, so it falls through to the error below.
        case AvsExpr::Number:
        case AvsExpr::String:
            break;
    }
    return fail(QStringLiteral("A clip is expected where the line has %1.").arg(expr.text));
}

bool Renderer::clipArgument(const QString& function, const AvsArgument* argument, Clip& out) {
    if (!argument)
        return fail(QStringLiteral("%1 needs a clip as its first argument.").arg(function));
    if (argument->value.kind == AvsExpr::Number || argument->value.kind == AvsExpr::String)
        return fail(QStringLiteral("%1 needs a clip as its first argument, not %2.")
                        .arg(function, argument->rawText));
    return eval(argument->value, out);
}

template <typename T>
bool Renderer::given(const QString& function, const QMap<QString, const AvsArgument*>& a,
                     const char* name, const std::optional<T>& fallback, T& out,
                     const AvsArgument*& argument) {
    // When the argument is present `out` is left alone and the caller parses it; when it is
    // missing, `argument` stays null.
    argument = a.value(QLatin1String(name));
    if (argument)
        return true;
    if (!fallback)
        return fail(QStringLiteral("%1 needs its argument \"%2\".").arg(function, name));
    out = *fallback;
    return true;
}

bool Renderer::integer(const QString& function, const QMap<QString, const AvsArgument*>& a,
                       const char* name, std::optional<qint64> fallback, qint64& out) {
    const AvsArgument* argument = nullptr;
    if (!given(function, a, name, fallback, out, argument))
        return false;
    if (!argument)
        return true;
    bool ok = argument->value.kind == AvsExpr::Number;
    if (ok) {
        // Sign and hex prefix are handled by hand: "-$FF" drops "-", reads "FF" in base 16 as 255,
        // then negates to -255; "+12" gives 12.
        QString digits = argument->value.text;
        const bool negative = digits.startsWith(QLatin1Char('-'));
        if (negative || digits.startsWith(QLatin1Char('+')))
            digits.remove(0, 1);
        out = digits.startsWith(QLatin1Char('$')) ? digits.mid(1).toLongLong(&ok, 16)
                                                  : digits.toLongLong(&ok, 10);
        if (negative)
            out = -out;
    }
    if (!ok)
        return fail(QStringLiteral("%1: \"%2\" must be a whole number, not %3.")
                        .arg(function, name, argument->rawText));
    return true;
}

bool Renderer::number(const QString& function, const QMap<QString, const AvsArgument*>& a,
                      const char* name, std::optional<double> fallback, double& out) {
    const AvsArgument* argument = nullptr;
    if (!given(function, a, name, fallback, out, argument))
        return false;
    if (!argument)
        return true;
    bool ok =
        argument->value.kind == AvsExpr::Number && !argument->value.text.contains(QLatin1Char('$'));
    if (ok)
        out = argument->value.text.toDouble(&ok);
    if (!ok || !std::isfinite(out))
        return fail(QStringLiteral("%1: \"%2\" must be a number, not %3.")
                        .arg(function, name, argument->rawText));
    return true;
}

bool Renderer::text(const QString& function, const QMap<QString, const AvsArgument*>& a,
                    const char* name, std::optional<QString> fallback, QString& out) {
    const AvsArgument* argument = nullptr;
    if (!given(function, a, name, fallback, out, argument))
        return false;
    if (!argument)
        return true;
    // Only a quoted text is taken; a number is not converted to text.
    if (argument->value.kind != AvsExpr::String)
        return fail(QStringLiteral("%1: \"%2\" must be a text in quotes, not %3.")
                        .arg(function, name, argument->rawText));
    out = argument->value.text;
    return true;
}

bool Renderer::call(const AvsExpr& expr, Clip& out) {
    const QString& name = expr.text;
    const QStringList parameters = AvsFunctionParameters(name);
    // An empty parameter list means the function is not one the script language defines here.
    if (parameters.isEmpty())
        return fail(QStringLiteral("%1 is not a function this program can render.").arg(name));
    QMap<QString, const AvsArgument*> a;
    QString why;
    // Arguments are bound to parameter names, so later steps look them up by name whether given by
    // position or name.
    if (!BindAvsArguments(expr, parameters, a, &why))
        return fail(why + QLatin1Char('.'));
    const QString lower = name.toLower();

    // Sources take a file name, not a clip, so they are handled before the clip argument is read.
    if (lower == QLatin1String("directshowsource") || lower == QLatin1String("wavsource"))
        return source(name, a.value(QStringLiteral("filename")),
                      lower == QLatin1String("wavsource"), out);
    if (lower == QLatin1String("audiodub") || lower == QLatin1String("audiodubex")) {
        Clip video, audio;
        if (!clipArgument(name, a.value(QStringLiteral("video")), video) ||
            !clipArgument(name, a.value(QStringLiteral("audio")), audio))
            return false;
        if (video.v.isEmpty())
            return fail(QStringLiteral("%1: the first clip has no video.").arg(name));
        if (audio.a.isEmpty())
            return fail(QStringLiteral("%1: the second clip has no audio.").arg(name));
        // The sound lasts as long as the picture: cut or filled with silence.
        const double length = video.seconds();
        // The result keeps the first clip's picture pads; any sound it had is no longer
        // referenced, and graph() drops filters nobody reads.
        out = video;
        out.a =
            chain(audio.a,
                  QStringLiteral("apad=whole_dur=%1,atrim=duration=%1").arg(seconds(length)), true);
        out.sampleRate = audio.sampleRate;
        out.channels = audio.channels;
        out.audioSeconds = length;
        return true;
    }

    // Every effect takes its clip as the "clip" argument and needs a picture.
    if (!clipArgument(name, a.value(QStringLiteral("clip")), out))
        return false;
    if (out.v.isEmpty())
        return fail(QStringLiteral("%1 needs a clip with video.").arg(name));
    const Effect* effect = findEffect(name);
    if (!effect)
        return fail(QStringLiteral("%1 is not a function this program can render.").arg(name));
    // The table's spelling is passed on, so builders can compare names exactly whatever case the
    // script used.
    return (this->*effect->build)(QLatin1String(effect->name), a, out);
}

bool Renderer::source(const QString& function, const AvsArgument* file, bool wav, Clip& out) {
    if (!file || file->value.kind != AvsExpr::String)
        return fail(QStringLiteral("%1 needs a file name in quotes.").arg(function));
    QString path = file->value.text;
    // A relative name is resolved against the script's folder, not the working directory.
    if (QFileInfo(path).isRelative())
        path = QDir(m_folder).filePath(path);
    // The cleaned absolute path is the cache key, so two spellings of one file are probed once.
    path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (IsAvsScriptPath(path))
        return fail(
            QStringLiteral("%1: \"%2\" is a script itself; only media files can be sources.")
                .arg(function, path));
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("%1: the file \"%2\" does not exist or is not a regular file.")
                        .arg(function, path));
    if (!m_probed.contains(path)) {
        MediaInfo probed;
        QString why;
        if (ProbeMediaFile(path, probed, &why) != 0)
            return fail(QStringLiteral("%1: \"%2\" cannot be read as media (%3).")
                            .arg(function, path, why));
        m_probed.insert(path, probed);
    }
    const MediaInfo& info = m_probed.value(path);
    if (wav && !info.hasAudio)
        return fail(QStringLiteral("%1: \"%2\" holds no sound.").arg(function, path));

    // Each source call adds an input, even when the path is already listed.
    const int input = int(m_inputs.size());
    m_inputs << path;
    // Reset so no field of an earlier value leaks into a clip from this file.
    out = Clip{};
    if (info.hasVideo && !wav) {
        if (info.fpsNum <= 0 || info.width <= 0 || info.height <= 0)
            return fail(QStringLiteral("%1: the frame size or rate of \"%2\" is not known.")
                            .arg(function, path));
        Filter f;
        f.input = input;
        f.stream = info.videoStream;
        // Timestamps start at zero, the picture is converted to the pass's pixel format and marked
        // as having square pixels.
        f.body = QStringLiteral("setpts=PTS-STARTPTS,format=%1,setsar=1").arg(m_pixelFormat);
        f.out << label(false);
        m_filters << f;
        out.v = f.out.first();
        out.width = info.width;
        out.height = info.height;
        out.fpsNum = info.fpsNum;
        out.fpsDen = info.fpsDen;
        const double length =
            info.videoDurationSeconds > 0 ? info.videoDurationSeconds : info.durationSeconds;
        // Rounded to whole frames and at least one: 10.02 s at 25 fps gives 250.5, rounded to 251.
        out.frames = std::max<qint64>(1, std::llround(length * out.fps()));
        noteGeometry({out.width, out.height});
    }
    if (info.hasAudio) {
        Filter f;
        f.input = input;
        f.stream = info.audioStream;
        f.audio = true;
        f.body = QStringLiteral("asetpts=PTS-STARTPTS");
        f.out << label(true);
        m_filters << f;
        out.a = f.out.first();
        // When the probe does not know them, 48000 Hz and two channels are assumed.
        out.sampleRate = info.sampleRate > 0 ? info.sampleRate : 48000;
        out.channels = info.channels > 0 ? info.channels : 2;
        // A clip with a picture records the picture's length as its sound's length; a sound-only
        // clip takes the file's length.
        out.audioSeconds = out.v.isEmpty() ? info.durationSeconds : out.seconds();
    }
    if (out.v.isEmpty() && out.a.isEmpty())
        return fail(
            QStringLiteral("%1: \"%2\" has no stream that can be used.").arg(function, path));
    return true;
}

bool Renderer::splice(const std::vector<AvsExpr>& parts, Clip& out) {
    QList<Clip> clips;
    for (const AvsExpr& part : parts) {
        Clip c;
        if (!eval(part, c))
            return false;
        // Every part must have a picture; sound is optional per part.
        if (c.v.isEmpty())
            return fail(
                QStringLiteral("\"++\" joins clips with video; %1 has none.")
                    .arg(part.kind == AvsExpr::Name ? part.text : QStringLiteral("a clip")));
        clips << c;
    }
    // Every clip takes the first one's frame size and rate, and the first
    // sound's rate and channels (the frame server's splice would refuse
    // clips that differ).
    const Clip& first = clips.first();
    // The first part with sound decides rate and channels; a zero rate means no part has sound and
    // the result is silent.
    int sampleRate = 0, channels = 0;
    for (const Clip& c : clips) {
        if (!c.a.isEmpty()) {
            sampleRate = c.sampleRate;
            channels = c.channels;
            break;
        }
    }
    const bool audio = sampleRate > 0;
    const QString layout = audio ? channelLayout(channels) : QString();

    Filter concat;
    out = first;
    out.frames = 0;
    for (const Clip& c : clips) {
        QStringList video;
        // A part at another rate is converted to the first part's rate.
        if (c.fpsNum != first.fpsNum || c.fpsDen != first.fpsDen)
            video << QStringLiteral("fps=%1/%2").arg(first.fpsNum).arg(first.fpsDen);
        // A part of another size is scaled to fit inside the first part's frame and padded to
        // centre it; yuv420p needs even scaled sizes.
        if (c.width != first.width || c.height != first.height)
            video << QStringLiteral(
                         "scale=%1:%2:force_original_aspect_ratio=decrease%3,pad=%1:%2:"
                         "(ow-iw)/2:(oh-ih)/2,setsar=1")
                         .arg(first.width)
                         .arg(first.height)
                         .arg(m_pixelFormat == QLatin1String("yuv420p")
                                  ? QStringLiteral(":force_divisible_by=2")
                                  : QString());
        const QString v = video.isEmpty() ? c.v : chain(c.v, video.join(QLatin1Char(',')), false);
        // Frames are recounted at the first part's rate when rates differ: 10 s at 30 fps joined
        // after a 25 fps clip gives 250 frames.
        const qint64 frames = c.fpsNum == first.fpsNum && c.fpsDen == first.fpsDen
                                  ? c.frames
                                  : std::max<qint64>(1, std::llround(c.seconds() * first.fps()));
        concat.in << v;
        if (audio) {
            // Each part's sound is fitted to its picture's length, so sound and picture stay in
            // step across the joins.
            const double length = double(frames) / first.fps();
            const QString fit = QStringLiteral(
                                    "aformat=sample_fmts=fltp:sample_rates=%1:channel_layouts=%2,"
                                    "apad=whole_dur=%3,atrim=duration=%3")
                                    .arg(sampleRate)
                                    .arg(layout, seconds(length));
            // A part without sound gets silence of its picture's length, since concat needs a
            // sound pad from every part once a=1.
            const QString a = c.a.isEmpty()
                                  ? chain({},
                                          QStringLiteral("anullsrc=r=%1:cl=%2,atrim=duration=%3")
                                              .arg(sampleRate)
                                              .arg(layout, seconds(length)),
                                          true)
                                  : chain(c.a, fit, true);
            // concat reads its inputs per segment, video then audio, which this loop's order
            // gives.
            concat.in << a;
        }
        out.frames += frames;
    }
    concat.body = QStringLiteral("concat=n=%1:v=1:a=%2").arg(clips.size()).arg(audio ? 1 : 0);
    concat.out << label(false);
    out.v = concat.out.first();
    // Clips without sound in any part leave the joined clip without sound.
    out.a.clear();
    if (audio) {
        concat.out << label(true);
        out.a = concat.out.last();
        out.sampleRate = sampleRate;
        out.channels = channels;
        out.audioSeconds = out.seconds();
    }
    m_filters << concat;
    return true;
}

void Renderer::videoFilter(Clip& c, const QString& body) {
    c.v = chain(c.v, body, false);
}

void Renderer::audioFilter(Clip& c, const QString& body) {
    if (!c.a.isEmpty())
        c.a = chain(c.a, body, true);
}

// A linear search with case-insensitive comparison; the pointer is into a static table, so its
// name stays valid.
const Renderer::Effect* Renderer::findEffect(const QString& function) {
    static const Effect kEffects[] = {
        {"TurnLeft", &Renderer::turn},
        {"TurnRight", &Renderer::turn},
        {"Turn180", &Renderer::turn},
        {"FlipHorizontal", &Renderer::flip},
        {"FlipVertical", &Renderer::flip},
        {"Reverse", &Renderer::reverse},
        {"Crop", &Renderer::crop},
        {"AddBorders", &Renderer::addBorders},
        {"Letterbox", &Renderer::letterbox},
        {"Blur", &Renderer::blurOrSharpen},
        {"Sharpen", &Renderer::blurOrSharpen},
        {"FadeIn", &Renderer::fade},
        {"FadeOut", &Renderer::fade},
        {"Subtitle", &Renderer::subtitle},
    };
    for (const Effect& e : kEffects)
        if (function.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

// A half turn keeps the frame size; a quarter turn with transpose swaps width and height below.
bool Renderer::turn(const QString& f, const Arguments&, Clip& c) {
    if (f == QLatin1String("Turn180")) {
        videoFilter(c, QStringLiteral("hflip,vflip"));
        return true;
    }
    videoFilter(c, f == QLatin1String("TurnLeft") ? QStringLiteral("transpose=cclock")
                                                  : QStringLiteral("transpose=clock"));
    std::swap(c.width, c.height);
    return true;
}

bool Renderer::flip(const QString& f, const Arguments&, Clip& c) {
    videoFilter(c, f == QLatin1String("FlipHorizontal") ? QStringLiteral("hflip")
                                                        : QStringLiteral("vflip"));
    return true;
}

bool Renderer::reverse(const QString&, const Arguments&, Clip& c) {
    // An estimate at 1.5 bytes per pixel for yuv420p and 3 for yuv444p: 1500 frames of 1920x1080
    // in yuv420p need about 4.67e9 bytes and are refused.
    const double bytes = double(c.frames) * c.width * c.height *
                         (m_pixelFormat == QLatin1String("yuv420p") ? 1.5 : 3.0);
    if (bytes > kReverseBytes)
        return fail(QStringLiteral("Reverse keeps the whole clip in memory, and %1 frames of "
                                   "%2x%3 need more than %4 GB.")
                        .arg(c.frames)
                        .arg(c.width)
                        .arg(c.height)
                        .arg(kReverseBytes / 1024 / 1024 / 1024));
    videoFilter(c, QStringLiteral("reverse"));
    // Sound, if any, is reversed along with the picture.
    audioFilter(c, QStringLiteral("areverse"));
    return true;
}

bool Renderer::crop(const QString& f, const Arguments& a, Clip& c) {
    qint64 left, top, width, height;
    if (!integer(f, a, "left", {}, left) || !integer(f, a, "top", {}, top) ||
        !integer(f, a, "width", {}, width) || !integer(f, a, "height", {}, height))
        return false;
    // Zero keeps the picture to its edge; a negative size counts from the
    // right or bottom edge.
    const qint64 w = width > 0 ? width : c.width - left + width;
    const qint64 h = height > 0 ? height : c.height - top + height;
    // The area must lie wholly within the current picture; no part of it is filled.
    if (left < 0 || top < 0 || w <= 0 || h <= 0 || left + w > c.width || top + h > c.height)
        return fail(QStringLiteral("Crop: the area %1x%2 at %3,%4 does not lie within the "
                                   "%5x%6 picture.")
                        .arg(w)
                        .arg(h)
                        .arg(left)
                        .arg(top)
                        .arg(c.width)
                        .arg(c.height));
    noteGeometry({int(left), int(top), int(w), int(h)});
    // exact=1 keeps odd offsets and sizes as given rather than rounding them to the chroma grid.
    videoFilter(c, QStringLiteral("crop=%1:%2:%3:%4:exact=1").arg(w).arg(h).arg(left).arg(top));
    c.width = int(w);
    c.height = int(h);
    return true;
}

bool Renderer::addBorders(const QString& f, const Arguments& a, Clip& c) {
    qint64 left, top, right, bottom, rgb;
    if (!integer(f, a, "left", {}, left) || !integer(f, a, "top", {}, top) ||
        !integer(f, a, "right", {}, right) || !integer(f, a, "bottom", {}, bottom) ||
        !integer(f, a, "color", 0, rgb))
        return false;
    if (left < 0 || top < 0 || right < 0 || bottom < 0 || left + right > 16384 ||
        top + bottom > 16384)
        return fail(QStringLiteral("AddBorders: the borders must be 0 to 16384 pixels wide."));
    // No border at all adds no filter.
    if (left + top + right + bottom == 0)
        return true;
    noteGeometry({int(left), int(top), int(right), int(bottom)});
    // pad takes the new total size and places the picture at left, top.
    c.width += int(left + right);
    c.height += int(top + bottom);
    videoFilter(c, QStringLiteral("pad=%1:%2:%3:%4:color=%5")
                       .arg(c.width)
                       .arg(c.height)
                       .arg(left)
                       .arg(top)
                       .arg(colour(quint32(rgb))));
    return true;
}

// Bars are drawn over the picture; its size does not change.
bool Renderer::letterbox(const QString& f, const Arguments& a, Clip& c) {
    qint64 top, bottom, x1, x2, rgb;
    if (!integer(f, a, "top", {}, top) || !integer(f, a, "bottom", {}, bottom) ||
        !integer(f, a, "x1", 0, x1) || !integer(f, a, "x2", 0, x2) ||
        !integer(f, a, "color", 0, rgb))
        return false;
    if (top < 0 || bottom < 0 || x1 < 0 || x2 < 0 || top + bottom > c.height || x1 + x2 > c.width)
        return fail(QStringLiteral("Letterbox: the bars do not fit the %1x%2 picture.")
                        .arg(c.width)
                        .arg(c.height));
    noteGeometry({int(top), int(bottom), int(x1), int(x2)});
    QStringList boxes;
    const QString fill = QStringLiteral("drawbox=x=%1:y=%2:w=%3:h=%4:color=%5:t=fill");
    const QString col = colour(quint32(rgb));
    if (top > 0)
        boxes << fill.arg(0).arg(0).arg(c.width).arg(top).arg(col);
    // Bottom and right bars start at the far edge minus their thickness; x1 covers the left side
    // and x2 the right.
    if (bottom > 0)
        boxes << fill.arg(0).arg(c.height - bottom).arg(c.width).arg(bottom).arg(col);
    if (x1 > 0)
        boxes << fill.arg(0).arg(0).arg(x1).arg(c.height).arg(col);
    if (x2 > 0)
        boxes << fill.arg(c.width - x2).arg(0).arg(x2).arg(c.height).arg(col);
    if (!boxes.isEmpty())
        videoFilter(c, boxes.join(QLatin1Char(',')));
    return true;
}

bool Renderer::blurOrSharpen(const QString& f, const Arguments& a, Clip& c) {
    const bool blur = f == QLatin1String("Blur");
    double amount;
    if (!number(f, a, "amount", {}, amount))
        return false;
    // Blur goes from -1 to 1.58 and Sharpen from -1.58 to 1; a negative blur sharpens.
    const double low = blur ? -1.0 : -1.58, high = blur ? 1.58 : 1.0;
    if (amount < low || amount > high)
        return fail(QStringLiteral("%1: the amount must be from %2 to %3, not %4.")
                        .arg(f)
                        .arg(low)
                        .arg(high)
                        .arg(a.value(QStringLiteral("amount"))->rawText));
    if (amount != 0)
        videoFilter(c, kernelFilter(blur ? amount : -amount));
    return true;
}

bool Renderer::fade(const QString& f, const Arguments& a, Clip& c) {
    const bool in = f == QLatin1String("FadeIn");
    qint64 frames, rgb;
    double fps;
    if (!integer(f, a, "num_frames", {}, frames) || !integer(f, a, "color", 0, rgb) ||
        !number(f, a, "fps", 24.0, fps))
        return false;
    if (frames < 0)
        return fail(QStringLiteral("%1: the number of frames cannot be negative.").arg(f));
    // A fade longer than the clip covers the whole clip; zero frames adds no filter.
    frames = std::min(frames, c.frames);
    if (frames == 0)
        return true;
    // For a fade out of 25 frames in a 250-frame clip at 25 fps, the picture starts fading at
    // frame 225 and the sound at 9 s for 1 s.
    const qint64 start = in ? 0 : c.frames - frames;
    videoFilter(c, QStringLiteral("fade=t=%1:s=%2:n=%3:c=%4")
                       .arg(in ? QStringLiteral("in") : QStringLiteral("out"))
                       .arg(start)
                       .arg(frames)
                       .arg(colour(quint32(rgb))));
    audioFilter(c, QStringLiteral("afade=t=%1:st=%2:d=%3")
                       .arg(in ? QStringLiteral("in") : QStringLiteral("out"),
                            seconds(double(start) / c.fps()), seconds(double(frames) / c.fps())));
    return true;
}

bool Renderer::subtitle(const QString& f, const Arguments& a, Clip& c) {
    QString words, font;
    qint64 size, rgb, halo, x, y, firstFrame, lastFrame;
    // Defaults: Arial at 18, yellow text, black halo, x 8, y equal to the size, and the whole clip
    // from frame 0 to its last frame.
    if (!text(f, a, "text", {}, words) || !text(f, a, "font", QStringLiteral("Arial"), font) ||
        !integer(f, a, "size", 18, size) || !integer(f, a, "text_color", 0xFFFF00, rgb) ||
        !integer(f, a, "halo_color", 0, halo) || !integer(f, a, "x", 8, x) ||
        !integer(f, a, "y", size, y) || !integer(f, a, "first_frame", 0, firstFrame) ||
        !integer(f, a, "last_frame", c.frames - 1, lastFrame))
        return false;
    if (size <= 0 || size > 4096)
        return fail(QStringLiteral("Subtitle: the size must be from 1 to 4096."));
    // (x, y) is the left end of the text's base line; -1 centres it.
    const QString left = x == -1 ? QStringLiteral("(w-text_w)/2") : QString::number(x);
    const QString base = y == -1 ? QStringLiteral("(h+max_glyph_a)/2") : QString::number(y);
    // expansion=none prints the text as written; y is a base line, so the tallest glyph's ascent
    // is taken off to get drawtext's top.
    QString body = QStringLiteral(
                       "drawtext=expansion=none:text=%1:font=%2:fontsize=%3:"
                       "fontcolor=%4:borderw=1:bordercolor=%5:x=%6:y=%7-max_glyph_a")
                       .arg(FilterGraphValue(words), FilterGraphValue(font))
                       .arg(size)
                       .arg(colour(quint32(rgb)), colour(quint32(halo)), left, base);
    // The frame range is only added when it is narrower than the whole clip; n counts frames from
    // 0.
    if (firstFrame > 0 || lastFrame < c.frames - 1)
        body += QStringLiteral(":enable=") +
                FilterGraphValue(QStringLiteral("between(n,%1,%2)").arg(firstFrame).arg(lastFrame));
    videoFilter(c, body);
    return true;
}

QString Renderer::graph(bool player) const {
    // Works on a copy, so graph() can be called for both kinds of graph from the same renderer.
    QList<Filter> filters = m_filters;
    const Clip& r = *m_result;
    // The result's pads.
    QString videoOut, audioOut;
    // With player set, the pads take FFmpeg's lavfi names out0 and out1, sound being out0 when
    // there is no picture.
    if (!r.v.isEmpty())
        videoOut = player ? QStringLiteral("out0") : QStringLiteral("vout");
    if (!r.a.isEmpty())
        audioOut = player ? (r.v.isEmpty() ? QStringLiteral("out0") : QStringLiteral("out1"))
                          : QStringLiteral("aout");
    // A null or anull pass-through gives the result a fixed output pad name, whatever label it
    // had.
    if (!r.v.isEmpty())
        filters << Filter{{r.v}, QStringLiteral("null"), {videoOut}};
    if (!r.a.isEmpty())
        filters << Filter{{r.a}, QStringLiteral("anull"), {audioOut}};

    // Filters whose outputs nothing reads go (sources of unused lines, the
    // sound a dub replaced), until none is left.
    auto uses = [&filters] {
        QHash<QString, int> n;
        for (const Filter& f : filters)
            for (const QString& in : f.in) ++n[in];
        return n;
    };
    // Repeats because dropping a filter can leave the filters that fed it with nothing reading
    // them.
    for (bool removed = true; removed;) {
        removed = false;
        const QHash<QString, int> n = uses();
        for (qsizetype i = filters.size() - 1; i >= 0; --i) {
            const Filter& f = filters.at(i);
            // The filters that write the final pads are never dropped.
            if (f.out.contains(videoOut) || f.out.contains(audioOut))
                continue;
            bool used = false;
            for (const QString& out : f.out) used = used || n.value(out) > 0;
            if (!used) {
                filters.removeAt(i);
                removed = true;
            }
        }
    }

    // A pad read more than once is split; each reader takes its own copy.
    QHash<QString, int> n = uses();
    QList<Filter> splits;
    QHash<QString, int> taken;
    for (Filter& f : filters) {
        // A pad v3 read by two filters becomes v3s1 and v3s2 for its readers, and a "split=2"
        // filter writes both below.
        for (QString& in : f.in) {
            if (n.value(in) > 1)
                in = in + QStringLiteral("s") + QString::number(++taken[in]);
        }
    }
    for (auto it = n.constBegin(); it != n.constEnd(); ++it) {
        if (it.value() < 2)
            continue;
        Filter s;
        s.in << it.key();
        // The label's first letter tells picture from sound: "a" pads get asplit.
        s.body = (it.key().startsWith(QLatin1Char('a')) ? QStringLiteral("asplit=")
                                                        : QStringLiteral("split=")) +
                 QString::number(it.value());
        for (int k = 1; k <= it.value(); ++k)
            s.out << it.key() + QStringLiteral("s") + QString::number(k);
        splits << s;
    }
    // Pads of a filter with several outputs that nothing reads end in a sink.
    QList<Filter> sinks;
    // Single-output filters nobody reads are gone already; a filter with several outputs stays
    // once one is read, so its unread outputs need a sink.
    for (const Filter& f : filters) {
        if (f.out.size() < 2)
            continue;
        for (const QString& out : f.out)
            if (n.value(out) == 0 && out != videoOut && out != audioOut)
                sinks << Filter{{out},
                                out.startsWith(QLatin1Char('a')) ? QStringLiteral("anullsink")
                                                                 : QStringLiteral("nullsink"),
                                {}};
    }
    filters += splits;
    filters += sinks;

    QStringList text;
    for (const Filter& f : filters) {
        QString s;
        QString body = f.body;
        // The normal graph prefixes a source with "[input:stream]"; the player graph opens the
        // file itself, with "file:" so the path is read only as a file name.
        if (f.input >= 0) {
            if (player)
                body = (f.audio ? QStringLiteral("amovie=") : QStringLiteral("movie=")) +
                       FilterGraphValue(QStringLiteral("file:") + m_inputs.at(f.input)) +
                       QStringLiteral(":s=%1,").arg(f.stream) + body;
            else
                s += QStringLiteral("[%1:%2]").arg(f.input).arg(f.stream);
        }
        for (const QString& in : f.in) s += QLatin1Char('[') + in + QLatin1Char(']');
        s += body;
        for (const QString& out : f.out) s += QLatin1Char('[') + out + QLatin1Char(']');
        text << s;
    }
    // Chains are separated by ";", the graph syntax for independent chains.
    return text.join(QLatin1Char(';'));
}

ScriptGraph render(const QString& text, const QString& folder) {
    ScriptGraph g;
    const AvsScriptText script = ParseAvsScript(text);
    QHash<QString, MediaInfo> probed;
    // Odd crops, borders or frame sizes need full chroma resolution.
    std::optional<Renderer> r;
    // yuv420p first; only when a size or offset is odd is the script evaluated again in yuv444p,
    // reusing the probed files.
    for (const char* format : {"yuv420p", "yuv444p"}) {
        r.emplace(folder, QLatin1String(format), probed);
        // An error from either pass ends the render with run's message in g.error.
        if (!r->run(script, g.error))
            return g;
        if (!r->odd())
            break;
    }
    const Clip& c = r->result();
    g.inputs = r->inputs();
    g.filterGraph = r->graph(false);
    g.playerGraph = r->graph(true);
    g.hasVideo = !c.v.isEmpty();
    g.hasAudio = !c.a.isEmpty();
    MediaInfo& i = g.info;
    i.formatName = QStringLiteral("avs");
    i.durationSeconds = c.seconds();
    if (g.hasVideo) {
        i.hasVideo = true;
        // The rendered media numbers its streams as picture 0 and sound 1, or sound 0 when there
        // is no picture.
        i.videoStream = 0;
        // The script is described as raw video with square pixels and 16-bit PCM sound.
        i.videoCodec = QStringLiteral("rawvideo");
        i.width = c.width;
        i.height = c.height;
        i.sarNum = 1;
        i.sarDen = 1;
        i.fpsNum = c.fpsNum;
        i.fpsDen = c.fpsDen;
        i.videoDurationSeconds = c.seconds();
    }
    if (g.hasAudio) {
        i.hasAudio = true;
        i.audioStream = g.hasVideo ? 1 : 0;
        i.audioCodec = QStringLiteral("pcm_s16le");
        i.sampleRate = c.sampleRate;
        i.channels = c.channels;
    }
    g.ok = true;
    return g;
}

}  // namespace

// Two levels of escaping: "a,b" becomes "'a,b'" and then "\'a\,b\'", so the graph parser passes
// the quoted value to the option parser intact.
QString FilterGraphValue(const QString& value) {
    // The option value in single quotes (a quote itself closes them, is
    // escaped and reopens them), then every character the graph parser reads
    // escaped with a backslash.
    QString quoted = QLatin1Char('\'') +
                     QString(value).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                     QLatin1Char('\'');
    QString out;
    out.reserve(quoted.size() * 2);
    for (QChar ch : quoted) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('\'') || ch == QLatin1Char('[') ||
            ch == QLatin1Char(']') || ch == QLatin1Char(',') || ch == QLatin1Char(';'))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

// Relative source names in the text are resolved against `folder`.
ScriptGraph RenderAvsText(const QString& text, const QString& folder) {
    return render(text, folder);
}

// A script's sources are resolved against the folder the script is in; a read failure returns a
// graph with only its error set.
ScriptGraph RenderAvsScript(const QString& scriptPath) {
    QString text, error;
    if (!ReadAvsScriptFile(scriptPath, text, &error)) {
        ScriptGraph g;
        g.error = error;
        return g;
    }
    return render(text, QFileInfo(scriptPath).absolutePath());
}

bool EngineRendersScripts(const QString& ffmpegProgram) {
    QProcess ffmpeg;
    ffmpeg.start(ffmpegProgram, {QStringLiteral("-hide_banner"), QStringLiteral("-filters")});
    // A program that does not finish within 10 s or crashes counts as unable to render.
    if (!ffmpeg.waitForFinished(10000) || ffmpeg.exitStatus() != QProcess::NormalExit)
        return false;
    // " T.C drawtext  V->V  Draw text ..." : the name is the second word.
    QStringList names;
    const QStringList lines =
        QString::fromUtf8(ffmpeg.readAllStandardOutput()).split(QLatin1Char('\n'));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& line : lines) {
        // Lines with more than two words give their second word; heading lines add words that are
        // never looked up, which does no harm.
        const QStringList words = line.trimmed().split(blanks);
        if (words.size() > 2)
            names << words.at(1);
    }
    static const char* const kUsed[] = {
        "afade",    "aformat",   "amovie", "anull",   "anullsink", "anullsrc",    "apad",
        "areverse", "asetpts",   "asplit", "atrim",   "concat",    "convolution", "crop",
        "drawbox",  "drawtext",  "fade",   "format",  "fps",       "hflip",       "movie",
        "null",     "nullsink",  "pad",    "reverse", "scale",     "setpts",      "setsar",
        "split",    "transpose", "vflip",
    };
    // Every filter a rendered graph can contain must be listed, or scripts are not rendered with
    // this program.
    for (const char* used : kUsed)
        if (!names.contains(QLatin1String(used)))
            return false;
    return true;
}
