#pragma once

#include "ConversionJob.h"
#include "ItemRecord.h"
#include "ItemsListModel.h"
#include "Run.h"

#include <QSet>

#include <functional>
#include <memory>
#include <vector>

struct Scenario;

// How many items at once "auto" means for a scenario on a machine with
// `cores` cores. Most encoders keep about one core busy (sound, MPEG-1/2/4,
// Windows Media, Flash ...): one item per core. The encoders that spread one
// picture over every core by themselves (H.264, H.265, VP9, AV1) gain little
// from more: one item per two cores, at least one.
int AutoItemsAtOnce(const Scenario& scenario, int cores);

// The conversion run: converts its items one after the other with one engine,
// each as one conversion job made from the run's and the item's own part. Everything it converts is
// taken at Start (the items, the settings, the destination, the naming), so
// edits to the list meanwhile change nothing it does; it writes each item's
// progress back into the list it came from, by item id, holds those items
// against removal until it ends, and saves the list when it ends.
//
// A run may have runners beside it (SetRunners): each converts with an engine
// of its own and takes the next item as soon as it is free. The run stays the
// one the window and the command line see: its signals carry every runner's
// log, items and progress, Abort stops them all, their questions come one at
// a time, and it ends (once) when the last runner has.
//
// Beyond asking before overwriting, a run protects what is on disk: an item
// whose source is not there is skipped (kSourceNotFound), an output is never
// written over a source file of the run, and two items whose outputs would
// share a name get "name (2).ext", ... rather than one replacing the other
// (also when the first was skipped or failed: each keeps the name it took).
class ConversionRun : public Run {
    Q_OBJECT
public:
    // How an item ended: converted, skipped at the overwrite question, failed
    // or aborted.
    enum class ItemOutcome { Converted, Skipped, Failed, Aborted };
    Q_ENUM(ItemOutcome)

    ConversionRun(VideoEngine& engine, RunQuestions& questions, QObject* parent = nullptr);
    ~ConversionRun() override;

    // What a run converts and how.
    struct Setup {
        std::vector<RunItem> items;
        // The destination folder (a "/" is added when missing).
        QString destination;
        // The conversion every item gets (its choices and numbers); each
        // item adds its source, output, range, size limit and tags.
        ConversionJob job;
        // The output file name of an item (its 1-based place in the run).
        std::function<QString(const ItemRecord& item, int index)> outputName;
        // The naming tokens of a tag text (may be empty: texts as they are).
        std::function<QString(const QString& text, const ItemRecord& item, int index)> expandTokens;
    };
    // The setup of a converting scenario: its settings, its file name pattern
    // and its format for the naming tokens.
    static Setup ForScenario(std::vector<RunItem> items, const Scenario& scenario,
                             const QString& destination);
    // Every item of a list as it is now, in list order.
    static std::vector<RunItem> Snapshot(const ItemsListModel& list) { return SnapshotItems(list); }

    // Starts the run at its first item (the destination folder exists).
    // `list` (may be null) is the list the items came from.
    void Start(Setup setup, ItemsListModel* list = nullptr);

    // Engines for runners beside the run's own (none: one item at a time).
    // Only between runs.
    void SetRunners(std::vector<std::unique_ptr<VideoEngine>> engines);
    // How many items convert at once at most.
    int runners() const { return 1 + static_cast<int>(m_lanes.size()); }

    void Abort() override;

    int items() const { return m_setup ? static_cast<int>(m_setup->items.size()) : 0; }
    // The item under way (from 1), or 0.
    int currentIndex() const { return m_current; }
    const RunItem& item(int index) const { return m_setup->items[static_cast<size_t>(index - 1)]; }
    // The output an item took ("name (2).ext" when an earlier item of the
    // run has "name.ext"), or before it started the one the naming gives.
    QString OutputPath(int index) const;
    // What the format could not hold of a converted item's source (tracks
    // left out), whichever runner converted it.
    QStringList ItemNotes(int index) const;

signals:
    // An item ended (with the output file, or what went wrong).
    void itemFinished(int index, ConversionRun::ItemOutcome outcome, const QString& detail);

protected:
    // Every item went through (or the run was aborted): ends the run. A run
    // that goes on with other work (the burner's disc) does that instead.
    virtual void allConverted() { endRun(true); }

    void conversionEnded(bool skipped) override;
    void conversionProgress(double percent) override;
    void conversionError(int code, const QString& message) override;
    void abortOther() override;
    double laterSeconds() const override;
    RunProgress published() const override;
    bool& errorShownFlag() override;
    QString numberedInstead(const QString& taken) override;

private:
    struct Shared;
    void startOn(std::shared_ptr<const Setup> setup, std::shared_ptr<Shared> shared,
                 ItemsListModel* list);
    void NextItem();
    void failBeforeStart(const QString& text, const QString& logText = QString());
    void itemEnded(int index, ItemOutcome outcome, const QString& detail);
    void drawProgress(const QString& text, bool percent);
    void finish();
    // Clash::Number and the file at `path` came while the run went on.
    bool clashesWithAnotherRun(const QString& path) const;
    void conversionAborting() override;
    void laneEnded(ConversionRun* lane, bool aborted);
    bool busy() const { return m_current > 0; }

    std::shared_ptr<const Setup> m_setup;
    // What the runners of one run share: the next item, the sources, the
    // outputs claimed.
    std::shared_ptr<Shared> m_shared;
    // The runners beside this run, and their engines (none in a runner).
    std::vector<std::unique_ptr<VideoEngine>> m_laneEngines;
    std::vector<std::unique_ptr<ConversionRun>> m_lanes;
    ConversionRun* m_lead = nullptr;  // in a runner: the run it works for
    int m_lanesRunning = 0;
    bool m_ownDone = false;  // this run's own runner has no item left
    QString m_claimed;       // the output name the item under way claimed
    int m_current = 0;
    bool m_itemError = false;
    bool m_itemStarted = false;
    QString m_itemErrorText;
};
