#pragma once

#include "ToolJob.h"

#include <QList>

class ItemsGrid;

// How the splitter cuts a source: parts of equal length, or parts of a number
// of seconds.
enum class SplitMode { Parts, Seconds };

// The parts of a source of `totalLength` whole seconds for the number typed
// in the mode's box. Parts mode: the part length is the length divided by the
// number, rounded with halves to even; seconds mode: the number itself. The
// parts start at 0, one part length apart, while the start is below the
// length (so a last, shorter part may follow the counted ones). `error` is
// the message to show when nothing can start.
struct SplitPlan {
    qint64 partLength = 0;
    int count = 0;       // N, what the overall caption counts to
    int barMaximum = 0;  // the overall bar's maximum
    QList<qint64> starts;
    QString error;
};
SplitPlan PlanSplit(SplitMode mode, qint64 totalLength, const QString& numberText);
// The message for a number that gives no part (empty, 0 or below).
QString SplitNumberError(SplitMode mode);

// The splitter's run: one row of the items grid, its source opened once, each
// part converted with the scenario's settings into D + part number + "." +
// the format's short name.
class SplitJob : public ToolJob {
    Q_OBJECT
public:
    SplitJob(ItemsGrid& grid, VideoEngine& engine, Messages& messages, QObject* parent = nullptr);

    // Taken at Start: the destination folder (ending in "/") and the
    // scenario by name.
    QString destination;
    QString scenario;
    // The scenario's format entry, read once it is loaded.
    std::function<QString()> destinationFormat;
    std::function<QString(const QString& text, int row)> expandTokens;

    // Splits `row`. Nothing starts (and runEnded follows at once) when the
    // number gives no part, the scenario does not load, the source does not
    // open or is too short.
    void Start(int row, SplitMode mode, const QString& numberText);

    int part() const { return m_p; }
    const SplitPlan& plan() const { return m_plan; }
    // The file of part `p`.
    QString PartPath(int p) const;

protected:
    void conversionEnded(bool skipped) override;
    void conversionProgress(double percent) override;

private:
    void partStep();
    void ConvertTracks();

    ItemsGrid& m_grid;
    SplitPlan m_plan;
    int m_row = 0;
    int m_p = 0;
    qint64 m_s = 0;
    qint64 m_total = 0;
    QString m_source;
    QString m_extension;
};
