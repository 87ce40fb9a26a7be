#pragma once

#include <QChar>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class AudioCdBurner;
class ConversionJob;
class ItemsGrid;
class Messages;
class QWidget;
class VideoEngine;

// What the burner window shows of the list before it opens: the playing time
// of all items against the 80 minutes of a CD.
struct CdDataSize {
    int files = 0;
    double minutes = 0;  // not rounded
    int barValue = 0;    // the minutes rounded, on a bar of 0 to 83
    bool tooBig = false;
    QString text;  // lblDataSize
};
CdDataSize MeasureCdData(const ItemsGrid& grid);

// The speed list of a drive: "7056 KB/s (40x)", ..., then "Max." (65535).
struct CdSpeedEntry {
    QString text;
    int speed = 0;
};
QList<CdSpeedEntry> CdSpeedEntries(AudioCdBurner& burner, QChar drive);
constexpr int kCdMaxSpeed = 65535;

// lblDiskCapacity: the capacity as whole minutes, " Min".
QString CdCapacityText(qint64 capacity);
// lblState: "OK - Ready to be burn." when the state text is empty.
QString CdStateText(const QString& state);

// The audio CD run of the burner window: converts every row of the grid into
// a CD-quality WAV in the temporary folder (the conversion run, with fixed
// engine settings instead of a scenario), then writes the WAVs as the tracks
// of a disc. It advances only in the handlers of the engine's and the
// burner's events and of its owner's calls.
class CdBurnRun : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Converting, Burning };
    Q_ENUM(State)

    CdBurnRun(ItemsGrid& grid, VideoEngine& engine, AudioCdBurner& burner, Messages& messages,
              QObject* parent = nullptr);
    ~CdBurnRun() override;

    // The temporary folder W (ends in "/").
    QString tempFolder;
    QString lastErrorFile;
    // The drive and the speed chosen in the window, read when the run starts
    // and again when the burn starts (a null drive or a speed below 0: none).
    std::function<QChar()> selectedDrive;
    std::function<int()> selectedSpeed;
    // Asked before converting (`atStart`) and before burning: whether the
    // drive can take the disc (the image drive asks for its folder). False
    // stops there.
    std::function<bool(QChar drive, bool atStart)> readyToBurn;

    // The engine settings of a CD-quality WAV.
    static void SetCdAudioSettings(VideoEngine& engine);
    // The WAV of a row, named after its "File Name" column.
    static QString WavName(const QString& fileName);

    // Start: converts every row, then burns. Nothing starts (with the reason
    // told) when no drive or no speed is chosen.
    void Start();
    // Abort while converting: asks "Abort operation?"; on Yes the item under
    // way stops, the WAVs are deleted and nothing is burned. Answers whether
    // the run was aborted.
    bool AskAbort(QWidget* owner = nullptr);

    State state() const { return m_state; }
    ConversionJob& job() const { return *m_job; }
    // Deletes every file in the temporary folder (the folder stays).
    void DeleteTempFiles();

signals:
    void log(const QString& text);
    void totalCaptionChanged(const QString& text);
    void currentCaptionChanged(const QString& text);
    void currentBarChanged(int value, const QString& text);
    void totalBarChanged(int value, int maximum, const QString& text);
    void stateChanged(CdBurnRun::State state);
    // The disc was finished: the owner runs its end-of-job events.
    void discFinished();

private:
    void conversionEnded(bool aborted);
    void StartBurn();
    // Why a burn cannot be started with the drive and speed chosen (empty:
    // it can).
    QString driveProblem() const;
    void setState(State state);
    void OnProgress(qint16 percent, qint16 track);
    void OnStep(const QString& text);
    void OnDone();
    void OnError(int code, const QString& text);

    ItemsGrid& m_grid;
    VideoEngine& m_engine;
    AudioCdBurner& m_burner;
    Messages& m_messages;
    std::unique_ptr<ConversionJob> m_job;
    State m_state = State::Idle;
    // Each row's WAV, as the conversion left it.
    QList<QString> m_wavs;
    QList<bool> m_made;
    QChar m_drive;
    int m_tracks = 0;
    int m_lastTrack = 0;
};
