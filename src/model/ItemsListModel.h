#pragma once

#include "ItemRecord.h"
#include "ItemsListFile.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include <functional>
#include <vector>

// The items of one items list, in list order, and the list's file. It is the
// one place that holds items: the grid shows it, the windows change it only
// through it, and every run works from a copy taken when it starts.
//
// Rows are numbered from 1. Every item also has an id that stays with it
// while rows move (the runs write their progress by id).
//
// Saving: the list's file is written at once after every change of the
// list's structure (items added, removed, moved, marked) and of an item's
// properties (range, tags); progress written by runs reaches the file with
// the next save (a run saves when it ends). A save that fails keeps the items
// here, says why through saveFailed, and leaves unsaved() true until a later
// save succeeds.
//
// Items a run holds (hold) cannot be removed, and the list cannot be emptied
// or replaced by another list's items until the run lets them go: the
// refusing call answers false and says why.
class ItemsListModel : public QObject {
    Q_OBJECT
public:
    using ItemId = quint64;
    using HoldId = quint64;

    explicit ItemsListModel(QObject* parent = nullptr);
    ~ItemsListModel() override;

    // --- the items -----------------------------------------------------------
    int count() const { return static_cast<int>(m_items.size()); }
    const ItemRecord& at(int row) const { return m_items[static_cast<size_t>(row - 1)]; }
    bool validRow(int row) const { return row >= 1 && row <= count(); }
    const std::vector<ItemRecord>& items() const { return m_items; }
    ItemId idAt(int row) const { return m_ids[static_cast<size_t>(row - 1)]; }
    // The row of an item, or 0 when it is no longer in the list.
    int rowOf(ItemId id) const;
    // The text of a cell (empty for a missing row or column).
    QString text(int row, int column) const;
    int icon(int row, int column) const;
    bool anyMarked() const;

    // --- changes ---------------------------------------------------------------
    // Appends items at the end (a structure change).
    void append(std::vector<ItemRecord> items);
    void append(ItemRecord item);
    // Adds empty items up to `row` (a cell written beyond the last row).
    void ensureRows(int row);
    // Removes the rows (any order, duplicates allowed). Refused, with nothing
    // removed, when a run holds one of them.
    bool remove(QList<int> rows, QString* why = nullptr);
    // Removes every item (Remove All); refused while a run holds any.
    bool clear(QString* why = nullptr);
    // Exchanges two items (the move commands).
    void swap(int row, int otherRow);
    // Marks or unmarks every item.
    void setAllMarks(bool marked);
    // Changes one item as the item properties do (saved at once).
    void edit(int row, const std::function<void(ItemRecord&)>& change);
    // Sets one cell (saved with the next save).
    void setText(int row, int column, const QString& text);
    void setIcon(int row, int column, int icon);
    // Writes a row's progress (DrowProgress): with `percent`, `text`
    // is a number of percent (column 25 becomes it divided by 100, Progress
    // its whole number and "%", "%" alone for 0; a text that is no number
    // changes nothing); otherwise column 25 becomes "0" and Progress `text`.
    // Progress reaches the file with the next save.
    void setProgress(int row, const QString& text, bool percent);
    // The same for an item by id; false when it is no longer in the list.
    bool setProgressOf(ItemId id, const QString& text, bool percent);

    // Saves wait while a batch is open and are made once when the last one
    // closes (adding many files writes the list once).
    class Batch {
    public:
        explicit Batch(ItemsListModel& model);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ItemsListModel& m_model;
    };

    // --- the list's file ---------------------------------------------------
    // The open list's file, empty when no list is open (then nothing is saved).
    QString path() const { return m_path; }
    // Replaces the items by the list in `path` and makes it the open list. A
    // file that cannot be read is not opened (its content says why). Refused
    // (false, `why`) while a run holds items of the current list.
    bool open(const QString& path, ItemsListContent* content = nullptr,
              const ItemsListProgress& progress = {}, QString* why = nullptr);
    // Drops the items and closes the list (nothing is saved); refused while a
    // run holds items.
    bool close(QString* why = nullptr);
    // The open list's file moved (a rename).
    void setPath(const QString& path) { m_path = path; }
    // Writes the open list's file now. True when written (or when no list is
    // open); false, with saveFailed, when the write failed.
    bool save();
    // Changes that did not reach the file yet (a failed save, or progress).
    bool unsaved() const { return m_unsaved; }
    // Why the last save failed (empty after a good one).
    QString saveError() const { return m_saveError; }

    // --- runs ------------------------------------------------------------------
    // A run holds its items until it lets them go; answers the hold's id.
    // `holder` names the run ("Video Converter") in refusals.
    HoldId hold(const QList<ItemId>& ids, const QString& holder = QString());
    void release(HoldId hold);
    bool held(ItemId id) const;
    bool anyHeld() const;
    // The name of a run that holds any of `ids` (empty for a run without a
    // name), or nothing when none does. Only one run may hold an item at a
    // time.
    std::optional<QString> holderOf(const QList<ItemId>& ids) const;
    // The refusal's text for a change that would take held items away.
    static QString HeldItemsText();
    // The refusal's text for a run that would start on items `holder` holds
    // (empty: a run without a name).
    static QString HeldByOtherRunText(const QString& holder);
    // A Progress text that only a run under way shows (a percentage,
    // "Preparing...", "Aborting...", kWaitingText) as it reads once no run
    // goes on ("Aborted.", or "Ready." for an item never reached); null for
    // any other text. A list opened applies it to every item.
    static QString SettledProgress(const QString& text);

signals:
    void aboutToInsert(int first, int last);
    void inserted(int first, int last);
    void aboutToRemove(int first, int last);
    void removed(int first, int last);
    void aboutToReset();
    void wasReset();
    // Cells of a row changed (columns firstColumn to lastColumn).
    void changed(int row, int firstColumn, int lastColumn);
    // A run began or ended holding items (anyHeld() changed).
    void heldChanged(bool anyHeld);
    // A save of the list's file failed; the items stay here.
    void saveFailed(const QString& message);

private:
    enum class Change { Structure, Edit, Progress };
    void changedBy(Change change);
    bool refuseIfHeld(const QList<int>& rows, QString* why) const;
    void removeRange(int first, int last);
    void applyProgress(int row, const QString& text, bool percent);

    std::vector<ItemRecord> m_items;
    std::vector<ItemId> m_ids;
    ItemId m_nextId = 1;
    QString m_path;
    bool m_unsaved = false;
    QString m_saveError;
    int m_batches = 0;
    bool m_savePending = false;
    mutable int m_rowHint = 0;
    struct Hold {
        HoldId id;
        QList<ItemId> items;
        QString holder;
    };
    QList<Hold> m_holds;
    HoldId m_nextHold = 1;
};
