#pragma once

#include "ItemRecord.h"
#include "ItemsListModel.h"
#include "Run.h"

#include <QSet>

#include <functional>
#include <vector>

struct Scenario;

// The conversion run: converts its items one after the other with one engine
// whose settings it hands over when it starts. Everything it converts is
// taken at Start (the items, the settings, the destination, the naming), so
// edits to the list meanwhile change nothing it does; it writes each item's
// progress back into the list it came from, by item id, holds those items
// against removal until it ends, and saves the list when it ends.
//
// Beyond asking before overwriting, a run protects what is on disk: an item
// whose source is not there is skipped (kSourceNotFound), an output is never
// written over a source file of the run, and two items whose outputs would
// share a name get "name (2).ext", ... rather than one replacing the other.
class ConversionRun : public Run {
    Q_OBJECT
public:
    // How an item ended: converted, skipped at the overwrite question, failed
    // or aborted.
    enum class ItemOutcome { Converted, Skipped, Failed, Aborted };
    Q_ENUM(ItemOutcome)

    ConversionRun(VideoEngine& engine, Messages& messages, QObject* parent = nullptr);
    ~ConversionRun() override;

    // What a run converts and how.
    struct Setup {
        std::vector<RunItem> items;
        // The destination folder (a "/" is added when missing).
        QString destination;
        // Hands the settings to the engine once, when the run starts.
        std::function<void(VideoEngine&)> settings;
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

    int items() const { return static_cast<int>(m_setup.items.size()); }
    // The item under way (from 1), or 0.
    int currentIndex() const { return m_current; }
    const RunItem& item(int index) const { return m_setup.items[static_cast<size_t>(index - 1)]; }
    // The output an item would be written to, by the run's naming.
    QString OutputPath(int index) const;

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

private:
    void NextItem();
    void failBeforeStart(const QString& text, const QString& logText = QString());
    void drawProgress(const QString& text, bool percent);
    void finish();
    void conversionAborting() override;

    Setup m_setup;
    QSet<QString> m_sources;  // FileIdentity of every source of the run
    QSet<QString> m_written;  // outputs written in this run, case folded
    int m_current = 0;
    bool m_itemError = false;
    bool m_itemStarted = false;
    QString m_itemErrorText;
};
