#pragma once

#include "ConversionRun.h"

#include <QChar>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class AudioCdBurner;
class ItemsListModel;

// What the burner window shows of the list before it opens: the playing time
// of all items against the 80 minutes of a CD.
struct CdDataSize {
    int files = 0;
    double minutes = 0;  // not rounded
    int barValue = 0;    // the minutes rounded, on a bar of 0 to 83
    bool tooBig = false;
    QString text;  // lblDataSize
};
CdDataSize MeasureCdData(const ItemsListModel& items);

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

// The audio CD run of the burner window: converts every item of the list, as
// it is when the run starts, into a CD-quality WAV in the temporary folder
// (the conversion run, with fixed engine settings instead of a scenario), then
// writes the WAVs as the tracks of a disc. The items stay held in their list
// until the disc is done. It advances only in the handlers of the engine's and
// the burner's events and of its owner's calls.
class CdBurnRun : public ConversionRun {
    Q_OBJECT
public:
    enum class State { Idle, Converting, Burning };
    Q_ENUM(State)

    CdBurnRun(VideoEngine& engine, AudioCdBurner& burner, RunQuestions& questions,
              QObject* parent = nullptr);
    ~CdBurnRun() override;

    // Asked before converting (`atStart`) and before burning: whether the
    // drive can take the disc (the image drive asks for its folder). False
    // stops there.
    std::function<bool(QChar drive, bool atStart)> readyToBurn;

    // The conversion to a CD-quality WAV.
    static ConversionJob CdAudioJob();
    // The WAV of an item, named after its "File Name" column.
    static QString WavName(const QString& fileName);

    // What the window chose when the run starts, kept for the whole run: the
    // drive and the speed (a null drive or a speed below 0: none), and the
    // temporary folder W.
    struct Choice {
        QChar drive;
        int speed = -1;
        QString tempFolder;
    };
    // Start: converts every item of `list` into W, then burns on the chosen
    // drive at the chosen speed. Nothing starts (with the reason told) when
    // no drive or no speed is chosen.
    void Start(ItemsListModel& list, const Choice& choice);
    // The temporary folder of the run (ends in "/") and its drive.
    QString tempFolder() const { return m_choice.tempFolder; }
    QChar drive() const { return m_choice.drive; }
    // Abort while converting: asks "Abort operation?"; on Yes the item under
    // way stops, the WAVs are deleted and nothing is burned. Answers whether
    // the run was aborted. While the disc is written there is nothing to
    // abort.
    bool AskAbort();

    State state() const { return m_state; }
    // Deletes the WAVs this run converted since it was made (the folder
    // stays, and so does every other file in it: a user's files, WAVs kept at
    // the overwrite question).
    void DeleteTempFiles();

signals:
    void stateChanged(CdBurnRun::State state);

protected:
    void allConverted() override;

private:
    void StartBurn();
    // Why a burn cannot be started with the drive and speed chosen (empty:
    // it can).
    QString driveProblem() const;
    void setState(State state);
    void ended(bool error);
    void OnProgress(qint16 percent, qint16 track);
    void OnStep(const QString& text);
    void OnDone();
    void OnError(int code, const QString& text);

    AudioCdBurner& m_burner;
    State m_state = State::Idle;
    // Each item's WAV, as the conversion left it.
    QList<QString> m_wavs;
    QList<bool> m_made;
    QSet<QString> m_written;  // the WAVs converted, for DeleteTempFiles
    Choice m_choice;
    int m_tracks = 0;
    int m_lastTrack = 0;
};
