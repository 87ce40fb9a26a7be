#pragma once

#include "Run.h"
#include "Scenario.h"

#include <QList>

// How the splitter cuts a source: parts of equal length, or parts of a number
// of seconds.
enum class SplitMode { Parts, Seconds };

// The parts of a source of `totalLength` seconds (its exact length) for the
// number typed in the mode's box. Parts mode: the part length is the length
// divided by the number, rounded to whole seconds with halves to even;
// seconds mode: the number itself. The parts start at 0, one part length
// apart, while the start is below the length (so a last, shorter part may
// follow the counted ones); together they are the whole source. A last part
// shorter than a second goes with the part before it. In seconds mode a
// source that gives one part only is too small. `error` is the message to
// show when nothing can start.
struct SplitPlan {
    qint64 partLength = 0;
    int count = 0;       // N, what the overall caption counts to
    int barMaximum = 0;  // the overall bar's maximum
    QList<qint64> starts;
    QList<double> lengths;  // of each part, in seconds
    QString error;
};
SplitPlan PlanSplit(SplitMode mode, double totalLength, const QString& numberText);
// The message for a number that gives no part (empty, 0 or below).
QString SplitNumberError(SplitMode mode);

// The splitter's run: one item, taken when the run starts, its source opened
// once, each part converted with the scenario's settings into D + part number
// + "." + the format's short name.
class SplitRun : public Run {
    Q_OBJECT
public:
    SplitRun(VideoEngine& engine, RunQuestions& questions, QObject* parent = nullptr);

    // What a split takes when it starts.
    struct Setup {
        RunItem item;
        int index = 1;        // the item's row (the naming token [123])
        QString destination;  // D (a "/" is added when missing)
        Scenario scenario;
        SplitMode mode = SplitMode::Parts;
        QString numberText;  // what the mode's box holds
    };

    // Splits the item. Nothing starts (and ended follows at once) when the
    // number gives no part, the source does not open or is too short.
    // `list` (may be null) holds the item until the run ends.
    void Start(Setup setup, ItemsListModel* list = nullptr);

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

    Setup m_setup;
    SplitPlan m_plan;
    int m_p = 0;
    QString m_extension;
};
