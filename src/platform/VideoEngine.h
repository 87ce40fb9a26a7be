#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The video conversion and inspection component: opens one source at a time,
// reports what it holds, and converts it with the current settings. Every
// window that converts or inspects files owns an instance of its own.
//
// Settings are plain values written before Start(). The choices take the list
// position of the scenario editor's like-named list plus 1 (1 = "As Default");
// AudioChannels takes the position itself (0 As Default, 1 Mono, 2 Stereo).
// Writing VideoRate, AudioRate or AudioSample makes the engine fill in its own
// numbers for that choice (VideoBitrate ... VideoQMax, AudioBitrate,
// AudioSampleRate; -1 where the choice sets none).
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

    // --- choices -------------------------------------------------------
    int ConvertTo() const { return m_convertTo; }
    void setConvertTo(int v) { m_convertTo = v; }
    int VideoCodec() const { return m_videoCodec; }
    void setVideoCodec(int v) { m_videoCodec = v; }
    int VideoResolution() const { return m_videoResolution; }
    void setVideoResolution(int v) { m_videoResolution = v; }
    int VideoRate() const { return m_videoRate; }
    virtual void setVideoRate(int v) { m_videoRate = v; }
    int VideoAspect() const { return m_videoAspect; }
    void setVideoAspect(int v) { m_videoAspect = v; }
    int VideoFPS() const { return m_videoFPS; }
    void setVideoFPS(int v) { m_videoFPS = v; }
    int AudioCodec() const { return m_audioCodec; }
    void setAudioCodec(int v) { m_audioCodec = v; }
    int AudioRate() const { return m_audioRate; }
    virtual void setAudioRate(int v) { m_audioRate = v; }
    int AudioSample() const { return m_audioSample; }
    virtual void setAudioSample(int v) { m_audioSample = v; }
    int AudioChannels() const { return m_audioChannels; }
    void setAudioChannels(int v) { m_audioChannels = v; }

    // --- numbers (-1 = not set) ------------------------------------------
    int VideoBitrate() const { return m_videoBitrate; }
    void setVideoBitrate(int v) { m_videoBitrate = v; }
    int VideoMinRate() const { return m_videoMinRate; }
    void setVideoMinRate(int v) { m_videoMinRate = v; }
    int VideoMaxRate() const { return m_videoMaxRate; }
    void setVideoMaxRate(int v) { m_videoMaxRate = v; }
    int VideoBufferSize() const { return m_videoBufferSize; }
    void setVideoBufferSize(int v) { m_videoBufferSize = v; }
    int VideoQMin() const { return m_videoQMin; }
    void setVideoQMin(int v) { m_videoQMin = v; }
    int VideoQMax() const { return m_videoQMax; }
    void setVideoQMax(int v) { m_videoQMax = v; }
    double VideoFPSx() const { return m_videoFPSx; }
    void setVideoFPSx(double v) { m_videoFPSx = v; }
    int AudioBitrate() const { return m_audioBitrate; }
    void setAudioBitrate(int v) { m_audioBitrate = v; }
    int AudioSampleRate() const { return m_audioSampleRate; }
    void setAudioSampleRate(int v) { m_audioSampleRate = v; }
    // For parts that are joined byte for byte afterwards (they stay set
    // until changed): a picture without sound gets a silent track of its
    // length; every part's frame is shown at `FrameAspect` (width over
    // height, 0 for each source's own) with the picture fitted inside; the
    // part's times begin at `TimeOffset` seconds, where the parts before it
    // end, so that the joined file's times run on without a jump.
    bool SilenceWithoutSound() const { return m_silenceWithoutSound; }
    void setSilenceWithoutSound(bool v) { m_silenceWithoutSound = v; }
    double FrameAspect() const { return m_frameAspect; }
    void setFrameAspect(double v) { m_frameAspect = v; }
    double TimeOffset() const { return m_timeOffset; }
    void setTimeOffset(double seconds) { m_timeOffset = seconds; }
    // For a source joined from such parts: its sound is laid on its times
    // (what overlaps at a join is dropped, a gap is filled with silence), so
    // that it stays with the picture in every part.
    bool SoundOnItsTimes() const { return m_soundOnItsTimes; }
    void setSoundOnItsTimes(bool v) { m_soundOnItsTimes = v; }

    // --- per item --------------------------------------------------------
    QString SourceFile() const { return m_sourceFile; }
    void setSourceFile(const QString& v) { m_sourceFile = v; }
    // Reads back empty after an item that produced no output.
    QString DestinationFile() const { return m_destinationFile; }
    void setDestinationFile(const QString& v) { m_destinationFile = v; }
    double ConvertStart() const { return m_convertStart; }
    void setConvertStart(double seconds) { m_convertStart = seconds; }
    double ConvertLength() const { return m_convertLength; }
    void setConvertLength(double seconds) { m_convertLength = seconds; }
    // Megabytes (of 1,048,576 bytes), fractions allowed; 0 = no limit. The
    // output never ends larger.
    double SizeLimitMB() const { return m_sizeLimitMB; }
    void setSizeLimitMB(double v) { m_sizeLimitMB = v; }
    QString TagTitle() const { return m_tagTitle; }
    void setTagTitle(const QString& v) { m_tagTitle = v; }
    QString TagAuthor() const { return m_tagAuthor; }
    void setTagAuthor(const QString& v) { m_tagAuthor = v; }
    QString TagComment() const { return m_tagComment; }
    void setTagComment(const QString& v) { m_tagComment = v; }
    bool WriteTags() const { return m_writeTags; }
    void setWriteTags(bool v) { m_writeTags = v; }
    // Whether the output may replace the file that has its name when the
    // conversion is prepared (the user said so when the item started). A
    // file that has come to its name since (another program wrote it), or
    // any file when this is false, is never replaced: DestinationTaken
    // follows, and the converted file waits for ResolveTaken. Reset by
    // OpenSource.
    bool ReplaceExisting() const { return m_replaceExisting; }
    void setReplaceExisting(bool v) { m_replaceExisting = v; }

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
    // Opens and inspects `path`; 0 when it opened. Resets the range, the size
    // limit and the tags so that nothing carries over from an earlier item.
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
    // empty when it takes everything. Set by Prepare (or Start), cleared by
    // OpenSource; not an error: the item converts all the same.
    QStringList ConvertNotes() const { return m_convertNotes; }
    virtual void Prepare() = 0;
    // Returns at once; the events follow.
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
    int m_convertTo = 1, m_videoCodec = 1, m_videoResolution = 1, m_videoRate = 1;
    int m_videoAspect = 1, m_videoFPS = 1, m_audioCodec = 1, m_audioRate = 1, m_audioSample = 1;
    int m_audioChannels = 0;
    int m_videoBitrate = -1, m_videoMinRate = -1, m_videoMaxRate = -1, m_videoBufferSize = -1;
    int m_videoQMin = -1, m_videoQMax = -1, m_audioBitrate = -1, m_audioSampleRate = -1;
    double m_videoFPSx = -1;
    bool m_silenceWithoutSound = false;
    double m_frameAspect = 0;
    double m_timeOffset = 0;
    bool m_soundOnItsTimes = false;

    QString m_sourceFile, m_destinationFile;
    double m_convertStart = 0, m_convertLength = 0;
    double m_sizeLimitMB = 0;
    QString m_tagTitle, m_tagAuthor, m_tagComment;
    bool m_writeTags = false;
    bool m_replaceExisting = false;

    QString m_totalLength, m_fileInfoText;
    double m_totalSeconds = 0;
    QString m_sourceVideoCodec, m_sourceVideoResolution, m_sourceVideoFPS, m_sourceVideoBitrate;
    QString m_sourceAudioCodec, m_sourceAudioSample, m_sourceAudioBitrate;
    int m_sourceAudioChannels = 0;
    QStringList m_convertNotes;
};
