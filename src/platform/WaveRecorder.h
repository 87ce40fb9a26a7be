#pragma once

#include <QObject>
#include <QString>

// A PCM wave format, field for field as WAV files and the recorder take it.
struct WAVEFORMATEX {
    int wFormatTag = 1;  // 1 = PCM
    int nChannels = 2;
    int nSamplesPerSec = 44100;
    int nAvgBytesPerSec = 176400;
    int nBlockAlign = 4;
    int wBitsPerSample = 16;
    int cbSize = 0;
};

// One sound device as GetDeviceCaps describes it.
struct WaveDeviceCaps {
    QString szPname;         // the name a user knows it by
    QString szDeviceName;    // the sound server's own name for it
    int nSamplesPerSec = 0;  // the device's own sample rate
    int nChannels = 0;       // the device's own channel count
};

// What GetWaveFileInfo learns from a sound file.
struct WaveFileInfo {
    WAVEFORMATEX format;
    QString fileName;       // without folder
    QString filePath;       // the folder, ending in "/"
    int lengthSeconds = 0;  // rounded to whole seconds
};

// The sound recorder and player: records from an input device into a PCM
// WAV file and plays sound files back, reporting by events. Every call is made
// on the user-interface thread, and the events arrive there.
//
// The done events follow every recording and every playing that started,
// however it ended (Stop, the end of the file, a lost device); they arrive
// after the call that ended it has returned.
class WaveRecorder : public QObject {
    Q_OBJECT
public:
    // Device kinds.
    enum { OutputDevices = 1, InputDevices = 2 };
    // Result codes (0 = success); ErrorText gives the words.
    enum ErrorCode {
        NoError = 0,
        ServerUnreachable = 1,
        NoSuchDevice = 2,
        FileNotWritable = 3,
        FormatNotSupported = 4,
        AlreadyRecording = 5,
        FileNotReadable = 6,
        AlreadyPlaying = 7,
        StreamRefused = 8,
    };

    using QObject::QObject;
    ~WaveRecorder() override = default;

    // The devices of a kind, in a fixed order: the desktop's default device
    // first, then the others as the sound server lists them.
    virtual int DeviceCount(int kind) = 0;
    // Fills `caps` for the 0-based device `index` of `kind`; false (and
    // `caps` left alone) when there is no such device.
    virtual bool GetDeviceCaps(int index, WaveDeviceCaps& caps, int kind) = 0;

    // While on, MeterLevel reports the input level during recording, at most
    // about twenty times a second.
    bool MeterIn() const { return m_meterIn; }
    virtual void setMeterIn(bool on) { m_meterIn = on; }
    // When on, the silence at the end of a recording is cut off when it
    // stops: every frame after the last one whose level on the meter's scale
    // (0 to 120) reaches CutSilenceValue.
    bool CutSilence() const { return m_cutSilence; }
    void setCutSilence(bool on) { m_cutSilence = on; }
    int CutSilenceValue() const { return m_cutSilenceValue; }
    void setCutSilenceValue(int level) { m_cutSilenceValue = level; }

    // Plays what is recorded, as it is recorded, to the output `device` too
    // (recordings in `format`). Returns 0 or an error code.
    virtual int PreScreenOpen(const WAVEFORMATEX& format, int device) = 0;
    virtual void PreScreenClose() = 0;

    // Starts recording from the input `device` into a new PCM WAV file at
    // `path` (an existing file is replaced). `bufferBytes` is the size of one
    // recorded buffer: the file's header is brought up to date after every
    // buffer, so a recording that is cut off (even by a killed program) stays
    // readable up to its last buffer. Returns 0 or an error code.
    virtual int RecordStart(int device, const QString& path, const WAVEFORMATEX& format,
                            int bufferBytes) = 0;
    // While paused nothing is written: the file has no gap for the pause.
    virtual void RecordPause() = 0;
    virtual void RecordUnPause() = 0;
    virtual bool IsRecordPaused() const = 0;
    virtual bool IsRecording() const = 0;
    // Ends the recording and completes the file; harmless when not recording.
    virtual void RecordStop() = 0;

    // Reads the format and length of a sound file; 0 or an error code.
    virtual int GetWaveFileInfo(const QString& path, WaveFileInfo& info) = 0;

    // Plays a sound file to the output `device` (an index beyond the list
    // means the default output). `bufferBytes` is the size of the playing
    // buffer in the file's own format, at least 50 ms. Returns 0 or an error
    // code. Playing counts as playing while paused.
    virtual int WavePlayStart(const QString& path, int device, int bufferBytes) = 0;
    virtual void WavePlayPause() = 0;
    virtual void WavePlayUnPause() = 0;
    virtual bool IsPlaying() const = 0;
    // Stops playing; 0 (also when nothing was playing) or an error code.
    virtual int WavePlayStop() = 0;
    // The position of the file playing or last played: 0 to 100, seconds.
    virtual int PlayPositionPercent() = 0;
    virtual double PlayPositionSeconds() = 0;

    // "H:MM:SS".
    static QString SecondsToText(double seconds);
    // The words for a result code; the code of the last failure also carries
    // what the system said about it.
    virtual QString ErrorText(int code) const;
    // Stops everything and lets go of the sound server.
    virtual void CloseDevices() = 0;

signals:
    // The input level, 0 (silence, -60 dB or less) to 120 (full scale).
    void MeterLevel(int level);
    void DoneRecord();
    void DonePlay();

protected:
    // Remembers the detail of a failure for ErrorText and returns `code`.
    int fail(int code, const QString& detail = QString());

    bool m_meterIn = false;
    bool m_cutSilence = false;
    int m_cutSilenceValue = 20;
    int m_lastErrorCode = 0;
    QString m_lastErrorDetail;
};
