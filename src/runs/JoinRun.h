#pragma once

#include "Run.h"
#include "Scenario.h"

#include <QDateTime>
#include <QSet>

#include <memory>

class cFileTools;

// The joiner's run: every item is converted with the bridge scenario into an
// MPEG file of the temporary folder ("Bridging"), those files are joined byte
// for byte by cFileTools ("Joining"), and the joined file is converted with
// the destination scenario into one file named by the pattern ("Converting").
// The items, both scenarios, the destination and the pattern are taken when
// the run starts.
//
// An item that cannot be bridged (its source does not open, the engine
// fails, no file comes out) fails on its own: the run goes on with the next
// item, and the join then ends with the missing intermediate's error (-5);
// an intermediate left from an earlier join is removed first, so that it is
// never joined in its place. The final file is written by the engine under a
// temporary name and appears under its own name only when it is whole.
class JoinRun : public Run {
    Q_OBJECT
public:
    enum class Phase { None, Bridging, Joining, Converting };
    Q_ENUM(Phase)

    JoinRun(VideoEngine& engine, RunQuestions& questions, QObject* parent = nullptr);
    ~JoinRun() override;

    // What a join takes when it starts.
    struct Setup {
        std::vector<RunItem> items;
        QString destination;  // D (a "/" is added when missing)
        Scenario bridge;
        Scenario target;
        QString pattern;  // the joined file's name pattern
    };

    // The joiner's block size.
    qint32 bufferSize = kJoinBufferSize;
    // The clock of the pattern's [date] and [time] (tests set it).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    static constexpr qint32 kJoinBufferSize = 1 << 20;

    // Starts the run at Bridging (the caller checked that there are items).
    // `list` (may be null) is the list the items came from: they are held
    // there until the run ends.
    void Join(Setup setup, ItemsListModel* list = nullptr);

    Phase phase() const { return m_phase; }
    int currentItem() const { return m_k; }
    int items() const { return static_cast<int>(m_setup.items.size()); }
    cFileTools* fileTools() const { return m_fileTools.get(); }
    const QString& destination() const { return m_setup.destination; }

    // T: the temporary folder inside D.
    static QString TempFolder(const QString& destination);
    // The intermediate of item k: T + the item's "File Name" + ".mpeg"; an
    // item whose name an earlier item of the join (or the joined file)
    // already took gets "name (2).mpeg", "name (3).mpeg", ..., so that every
    // item is bridged and joined on its own.
    QString IntermediatePath(int k) const;
    QString JoinedFile() const;
    // The result's name: the pattern's tokens "[source_extension]",
    // "[dest_extension]", "[time]" and "[date]" replaced in that order, then
    // all in lower case. `shortDateFormat` is the system's short date format.
    static QString ExpandJoinPattern(const QString& pattern, const QString& formatEntry,
                                     const QDateTime& when, const QString& shortDateFormat);
    // Deletes the files of T this run wrote since it was made (the
    // intermediates it converted, the joined files): whatever else is in the
    // folder (a user's files, intermediates kept at the overwrite question)
    // stays, and so does the folder. The window does it when it closes.
    void DeleteWrittenFiles();

signals:
    void phaseChanged(JoinRun::Phase phase);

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
    // The naming tokens of a tag text for item k.
    QString expand(const QString& text, int k) const;
    void setTags(ConversionJob& job, int k) const;

    Setup m_setup;
    QStringList m_intermediates;  // of items 1 to n
    QSet<QString> m_written;      // the temporary files written, for DeleteWrittenFiles
    std::unique_ptr<cFileTools> m_fileTools;
    Phase m_phase = Phase::None;
    int m_k = 0;
    int m_n = 0;
    double m_joinedSeconds = 0;  // the joined file's length, its parts' sum
    double m_totalLength = 0;
    // The conversion of the phase under way, before each item adds its part.
    ConversionJob m_phaseJob;
    double m_frameAspect = 0;  // the shape every part is shown at, 0: each its own
    double m_partsEnd = 0;     // where the pictures of the parts bridged so far end
};
