#pragma once

#include "ToolJob.h"

#include <QDateTime>

#include <memory>

class ItemsGrid;
class cFileTools;

// The joiner's run: every item of an items grid is converted with the bridge
// scenario into an MPEG file of the temporary folder ("Bridging"), those
// files are joined byte for byte by cFileTools ("Joining"), and the joined
// file is converted with the destination scenario into one file named by the
// pattern ("Converting").
//
// An item that cannot be bridged (its source does not open, the engine
// fails, no file comes out) fails on its own: the run goes on with the next
// item, and the join then ends with the missing intermediate's error (-5);
// an intermediate left from an earlier join is removed first, so that it is
// never joined in its place. The final file is written by the engine under a
// temporary name and appears under its own name only when it is whole.
class JoinJob : public ToolJob {
    Q_OBJECT
public:
    enum class Phase { None, Bridging, Joining, Converting };
    Q_ENUM(Phase)

    JoinJob(ItemsGrid& grid, VideoEngine& engine, Messages& messages, QObject* parent = nullptr);
    ~JoinJob() override;

    // Taken at Join: the destination folder D (ending in "/"), the two
    // scenarios by name and the file name pattern.
    QString destination;
    QString bridgeScenario;
    QString destinationScenario;
    QString pattern;
    // The destination scenario's format entry ("AVI - Audio-Video
    // Interleave"), read once that scenario is loaded.
    std::function<QString()> destinationFormat;
    // The naming tokens of a tag text for a row.
    std::function<QString(const QString& text, int row)> expandTokens;
    // The joiner's block size.
    qint32 bufferSize = kJoinBufferSize;
    // The clock of the pattern's [date] and [time] (tests set it).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    static constexpr qint32 kJoinBufferSize = 1 << 20;

    // Starts the run at Bridging (the caller checked that there are items).
    void Join();

    Phase phase() const { return m_phase; }
    int currentItem() const { return m_k; }
    int rows() const;
    cFileTools* fileTools() const { return m_fileTools.get(); }

    // T: the temporary folder inside D.
    static QString TempFolder(const QString& destination);
    // The intermediate of a row: T + the row's "File Name" + ".mpeg".
    QString IntermediatePath(int row) const;
    QString JoinedFile() const;
    // The result's name: the pattern's tokens "[source_extension]",
    // "[dest_extension]", "[time]" and "[date]" replaced in that order, then
    // all in lower case. `shortDateFormat` is the system's short date format.
    static QString ExpandJoinPattern(const QString& pattern, const QString& formatEntry,
                                     const QDateTime& when, const QString& shortDateFormat);
    // Deletes every file of T (the folder stays); the window does it when it
    // closes.
    static void EmptyTempFolder(const QString& destination);

signals:
    void phaseChanged(JoinJob::Phase phase);

protected:
    void conversionEnded(bool skipped) override;
    void conversionProgress(double percent) override;
    void abortOther() override;

private:
    void startPhase(Phase phase);
    void bridgeStep();
    void endBridging();
    void runJoin();
    void finalConversion();
    void onJoinProgress(const QString& file, qint32 index, qint32 percent, qint64 position);
    void onJoinDone();
    void onJoinError(qint32 code, const QString& text);
    void setPhase(Phase phase);

    ItemsGrid& m_grid;
    std::unique_ptr<cFileTools> m_fileTools;
    Phase m_phase = Phase::None;
    int m_k = 0;
    int m_n = 0;
    double m_joinedSeconds = 0;  // the joined file's length, its parts' sum
    double m_totalLength = 0;
};
