#pragma once

#include "ConversionJob.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The video conversion and inspection component: opens one source at a time,
// reports what it holds, and converts it as one conversion job says
// (ConversionJob.h). Every window that converts or inspects files owns an
// instance of its own; an engine keeps nothing of one item for the next.
//
// Events are Qt signals delivered on the thread that owns the engine (the
// user-interface thread): ConvertProgress while converting, ConvertError on a
// failure, and ConvertDone after every item that Start() began, errors and
// aborts included. The error codes are the implementation's (FfmpegEngine.h
// lists them); callers ignore code 6.
class VideoEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~VideoEngine() override = default;

    // The output of the last conversion; empty after an item that produced
    // no output.
    QString DestinationFile() const { return m_destinationFile; }

    // The answer for an output whose name was taken while it converted.
    enum class Taken { Replace, Skip };
    // Replace: the output takes the name after all (ConvertDone follows, the
    // output in DestinationFile); Skip: it is deleted (ConvertDone follows with
    // no output). Does nothing when no output waits.
    virtual void ResolveTaken(Taken answer) {}
    // Or the output takes another name (a numbered one), replacing a file
    // there only with `replace` and only while it is the one there now; when
    // that name is taken too, DestinationTaken follows again.
    virtual void ResolveTakenAs(const QString& path, bool replace) {}

    // --- the opened source -------------------------------------------------
    // Opens and inspects `path`; 0 when it opened.
    virtual int OpenSource(const QString& path) = 0;
    // Why the last OpenSource failed, in words (for an effects script: the
    // line at fault); empty when it opened or nothing is known.
    virtual QString OpenError() const { return {}; }
    // The source's length in whole seconds, as text.
    QString TotalLength() const { return m_totalLength; }
    // The same, exactly (seconds); 0 when not known.
    double TotalSeconds() const { return m_totalSeconds; }
    QString FileInfoText() const { return m_fileInfoText; }
    QString SourceVideoCodec() const { return m_sourceVideoCodec; }
    QString SourceVideoResolution() const { return m_sourceVideoResolution; }
    QString SourceVideoFPS() const { return m_sourceVideoFPS; }
    QString SourceVideoBitrate() const { return m_sourceVideoBitrate; }
    QString SourceAudioCodec() const { return m_sourceAudioCodec; }
    QString SourceAudioSample() const { return m_sourceAudioSample; }
    QString SourceAudioBitrate() const { return m_sourceAudioBitrate; }
    int SourceAudioChannels() const { return m_sourceAudioChannels; }

    // --- converting --------------------------------------------------------
    // What the conversion prepared last leaves out of its source that the
    // user may miss (tracks the format cannot hold), one sentence each;
    // empty when it takes everything. Set by Prepare, cleared by OpenSource;
    // not an error: the item converts all the same.
    QStringList ConvertNotes() const { return m_convertNotes; }
    // Plans the conversion of `job` (its source is opened when it is not the
    // one opened last); what cannot work is told when it starts.
    virtual void Prepare(const ConversionJob& job) = 0;
    // Starts the conversion prepared last. Returns at once; the events
    // follow.
    virtual void Start() = 0;
    // Stops the conversion under way; ConvertDone follows.
    virtual void Abort() = 0;
    // Ends any work; called once, when the owning window closes for good.
    virtual void Shutdown() = 0;

signals:
    void ConvertProgress(double percent, double position, double fps);
    void ConvertError(int code, const QString& message);
    void ConvertDone();
    // The finished output's name was taken meanwhile; it waits for
    // ResolveTaken.
    void DestinationTaken(const QString& path);

protected:
    QString m_destinationFile;
    QString m_totalLength, m_fileInfoText;
    double m_totalSeconds = 0;
    QString m_sourceVideoCodec, m_sourceVideoResolution, m_sourceVideoFPS, m_sourceVideoBitrate;
    QString m_sourceAudioCodec, m_sourceAudioSample, m_sourceAudioBitrate;
    int m_sourceAudioChannels = 0;
    QStringList m_convertNotes;
};
