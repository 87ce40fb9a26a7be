/*
 * Keeps the grid's items as 1-based rows, with a stable ItemId per row in the parallel vector
 * m_ids, and emits a before and an after signal around every structural change. Every change ends
 * in changedBy, which marks the list unsaved and, except for progress, saves it to its file at
 * once or, inside a Batch, when the outermost Batch ends. Runs place holds on item ids; while a
 * hold names any item, open, close and clear refuse, and remove refuses held rows. A file that
 * fails to read leaves no path, so save writes nothing over it.
 */
#include "ItemsListModel.h"

#include <QDir>

#include <algorithm>
#include <cmath>

ItemsListModel::ItemsListModel(QObject* parent) : QObject(parent) {}

ItemsListModel::~ItemsListModel() = default;

// Answers the 1-based row of the id, or 0 when no row has it. After a remove or swap the hint may
// point elsewhere, but it is checked against m_ids, so a stale hint only costs the full scan.
int ItemsListModel::rowOf(ItemId id) const {
    const int n = count();
    // Runs ask for the same item again and again: look where it was first.
    if (m_rowHint >= 1 && m_rowHint <= n && m_ids[static_cast<size_t>(m_rowHint - 1)] == id)
        return m_rowHint;
    for (int r = 1; r <= n; ++r) {
        if (m_ids[static_cast<size_t>(r - 1)] == id) {
            m_rowHint = r;
            return r;
        }
    }
    return 0;
}

QString ItemsListModel::text(int row, int column) const {
    return validRow(row) ? at(row).text(column) : QString();
}

int ItemsListModel::icon(int row, int column) const {
    return validRow(row) ? at(row).icon(column) : ItemRecord::kNoIcon;
}

bool ItemsListModel::anyMarked() const {
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const ItemRecord& item) { return item.marked(); });
}

// --- changes -------------------------------------------------------------------

void ItemsListModel::append(std::vector<ItemRecord> items) {
    if (items.empty())
        return;
    // Rows are 1-based: a list of 3 rows given 2 items reports rows 4 to 5.
    const int first = count() + 1;
    const int last = count() + static_cast<int>(items.size());
    emit aboutToInsert(first, last);
    if (m_items.empty()) {
        m_items = std::move(items);
    } else {
        m_items.insert(m_items.end(), std::make_move_iterator(items.begin()),
                       std::make_move_iterator(items.end()));
    }
    m_ids.reserve(m_items.size());
    while (m_ids.size() < m_items.size()) m_ids.push_back(m_nextId++);
    emit inserted(first, last);
    changedBy(Change::Structure);
}

void ItemsListModel::append(ItemRecord item) {
    std::vector<ItemRecord> one;
    one.push_back(std::move(item));
    append(std::move(one));
}

// Pads with default records up to `row`, so setText and setIcon on a row past the end grow the
// list; the padding is a structural change and saves.
void ItemsListModel::ensureRows(int row) {
    if (row <= count())
        return;
    append(std::vector<ItemRecord>(static_cast<size_t>(row - count())));
}

QString ItemsListModel::HeldItemsText() {
    return QStringLiteral(
        "A run holds these items until it ends (those it converted, converts and will convert). "
        "They can be removed when the run has ended.");
}

// Gives the text a progress settles to once a run is gone, or a null string when it stays. "42%"
// and a bare "%" (what applyProgress writes for 0) count as percentages and give "Aborted.";
// "4.2%" does not, since only digits may precede the '%'.
QString ItemsListModel::SettledProgress(const QString& text) {
    if (text == QLatin1String(kWaitingText))
        return QStringLiteral("Ready.");
    bool percentage = text.endsWith(QLatin1Char('%'));
    for (qsizetype i = 0; percentage && i + 1 < text.size(); ++i) percentage = text[i].isDigit();
    if (percentage || text == QLatin1String("Preparing...") || text == QLatin1String("Aborting..."))
        return QStringLiteral("Aborted.");
    return QString();
}

// Rows out of range are ignored; the first held valid row decides.
bool ItemsListModel::refuseIfHeld(const QList<int>& rows, QString* why) const {
    if (m_holds.isEmpty())
        return false;
    for (int row : rows) {
        if (validRow(row) && held(idAt(row))) {
            if (why)
                *why = HeldItemsText();
            return true;
        }
    }
    return false;
}

// `first` and `last` are valid 1-based rows, inclusive; both vectors are erased alike so each id
// stays beside its item.
void ItemsListModel::removeRange(int first, int last) {
    emit aboutToRemove(first, last);
    m_items.erase(m_items.begin() + (first - 1), m_items.begin() + last);
    m_ids.erase(m_ids.begin() + (first - 1), m_ids.begin() + last);
    emit removed(first, last);
}

// The held check runs on the rows as given, before they are sorted, deduplicated and stripped of
// invalid rows. Example: rows {7, 2, 3} remove row 7, then rows 2 to 3. Answers true also when no
// valid row was left.
bool ItemsListModel::remove(QList<int> rows, QString* why) {
    if (refuseIfHeld(rows, why))
        return false;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int row) { return !validRow(row); });
    if (rows.isEmpty())
        return true;
    // Backwards, one run of neighbouring rows at a time, so the numbers of the
    // rows still to go stay right.
    int i = static_cast<int>(rows.size()) - 1;
    while (i >= 0) {
        const int last = rows[i];
        int first = last;
        while (i > 0 && rows[i - 1] == first - 1) {
            --i;
            first = rows[i];
        }
        removeRange(first, last);
        --i;
    }
    changedBy(Change::Structure);
    return true;
}

bool ItemsListModel::clear(QString* why) {
    if (anyHeld()) {
        if (why)
            *why = HeldItemsText();
        return false;
    }
    emit aboutToReset();
    m_items.clear();
    // Releases the vectors' memory as well, which a large list may need.
    m_items.shrink_to_fit();
    m_ids.clear();
    m_ids.shrink_to_fit();
    emit wasReset();
    changedBy(Change::Structure);
    return true;
}

void ItemsListModel::swap(int row, int otherRow) {
    if (!validRow(row) || !validRow(otherRow) || row == otherRow)
        return;
    // The ids are swapped with the items, so an id keeps naming the same item.
    std::swap(m_items[static_cast<size_t>(row - 1)], m_items[static_cast<size_t>(otherRow - 1)]);
    std::swap(m_ids[static_cast<size_t>(row - 1)], m_ids[static_cast<size_t>(otherRow - 1)]);
    emit changed(row, 1, kItemColumns);
    emit changed(otherRow, 1, kItemColumns);
    changedBy(Change::Structure);
}

void ItemsListModel::setAllMarks(bool marked) {
    for (ItemRecord& item : m_items) item.mark = marked ? ICON_MARKED : ICON_UNMARKED;
    for (int r = 1; r <= count(); ++r) emit changed(r, COL_INC, COL_INC);
    changedBy(Change::Structure);
}

// The callback edits the record in place; the whole row is then reported changed.
void ItemsListModel::edit(int row, const std::function<void(ItemRecord&)>& change) {
    if (!validRow(row))
        return;
    change(m_items[static_cast<size_t>(row - 1)]);
    emit changed(row, 1, kItemColumns);
    changedBy(Change::Edit);
}

// Only text-field columns are accepted; as a progress change this marks the list unsaved without
// saving it.
void ItemsListModel::setText(int row, int column, const QString& text) {
    if (row < 1 || !ItemRecord::TextField(column))
        return;
    ensureRows(row);
    m_items[static_cast<size_t>(row - 1)].setText(column, text);
    emit changed(row, column, column);
    changedBy(Change::Progress);
}

void ItemsListModel::setIcon(int row, int column, int icon) {
    if (row < 1 || (column != COL_INC && column != COL_TYPE))
        return;
    ensureRows(row);
    m_items[static_cast<size_t>(row - 1)].setIcon(column, icon);
    emit changed(row, column, column);
    changedBy(Change::Progress);
}

// `row` must be valid. With `percent`, a comma counts as a decimal point: "42,5" gives COL_PERCENT
// "0.425" and Progress "43%", while 0.4 rounds to 0 and gives just "%". Text that is no number
// returns without a signal.
void ItemsListModel::applyProgress(int row, const QString& text, bool percent) {
    ItemRecord& item = m_items[static_cast<size_t>(row - 1)];
    // New progress replaces what a list held for an item that was missing.
    item.sourceMissing = false;
    if (percent) {
        bool ok = false;
        const double value =
            QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            return;
        item.percent = QString::number(value / 100.0, 'g', 15);
        // "##": a whole number without leading zeros; 0 prints nothing.
        const double whole = std::round(value);
        item.progress =
            (whole == 0 ? QString() : QString::number(whole, 'f', 0)) + QLatin1Char('%');
    } else {
        item.percent = QStringLiteral("0");
        item.progress = text;
    }
    emit changed(row, COL_PROGRESS, COL_PROGRESS);
    emit changed(row, COL_PERCENT, COL_PERCENT);
    changedBy(Change::Progress);
}

void ItemsListModel::setProgress(int row, const QString& text, bool percent) {
    if (validRow(row))
        applyProgress(row, text, percent);
}

// Answers false when the id is no longer in the list, for instance after its row was removed.
bool ItemsListModel::setProgressOf(ItemId id, const QString& text, bool percent) {
    const int row = rowOf(id);
    if (row == 0)
        return false;
    applyProgress(row, text, percent);
    return true;
}

// Batches nest; only the count is kept.
ItemsListModel::Batch::Batch(ItemsListModel& model) : m_model(model) {
    ++m_model.m_batches;
}

ItemsListModel::Batch::~Batch() {
    // Only the outermost Batch saves, and only when a non-progress change came while batches were
    // open; std::exchange clears the pending flag.
    if (--m_model.m_batches == 0 && std::exchange(m_model.m_savePending, false))
        m_model.save();
}

void ItemsListModel::changedBy(Change change) {
    m_unsaved = true;
    if (change == Change::Progress)
        return;
    if (m_batches > 0) {
        m_savePending = true;
        return;
    }
    save();
}

// --- the list's file ---------------------------------------------------------

bool ItemsListModel::open(const QString& path, ItemsListContent* content,
                          const ItemsListProgress& progress, QString* why) {
    if (anyHeld()) {
        if (why)
            *why = HeldItemsText();
        return false;
    }
    // The file is read before anything is reset; a failed read still replaces the items (with
    // none) and still answers true.
    ItemsListContent read = ReadItemsList(path, progress);
    // What a run writes while it goes on never outlives it: a list saved by
    // a program that was closed or killed in the middle of a run says that
    // the items under way were stopped and the others were not reached.
    for (ItemRecord& item : read.items) {
        // For an item whose source is missing the grid shows kSourceNotFound, and the list's own
        // progress text sits in heldProgress, so that text is the one settled.
        QString& text = item.sourceMissing ? item.heldProgress : item.progress;
        if (const QString settled = SettledProgress(text); !settled.isNull())
            text = settled;
    }
    emit aboutToReset();
    m_items = std::move(read.items);
    m_ids.clear();
    m_ids.reserve(m_items.size());
    while (m_ids.size() < m_items.size()) m_ids.push_back(m_nextId++);
    // A file that cannot be read is not open: nothing is saved over it.
    m_path = read.error.isEmpty() ? path : QString();
    m_unsaved = false;
    m_saveError.clear();
    m_savePending = false;
    emit wasReset();
    // The caller gets the counts and the error; the items have already moved into the model.
    if (content) {
        read.items.clear();
        *content = std::move(read);
    }
    return true;
}

// Does not save first: progress changes not yet saved are dropped.
bool ItemsListModel::close(QString* why) {
    if (anyHeld()) {
        if (why)
            *why = HeldItemsText();
        return false;
    }
    emit aboutToReset();
    m_items.clear();
    m_ids.clear();
    m_path.clear();
    m_unsaved = false;
    m_saveError.clear();
    m_savePending = false;
    emit wasReset();
    return true;
}

bool ItemsListModel::save() {
    // With no path (nothing open, or a file that failed to read) there is nothing to write, and
    // that counts as saved.
    if (m_path.isEmpty())
        return true;
    QString error;
    if (WriteItemsList(m_items, m_path, &error)) {
        m_unsaved = false;
        m_saveError.clear();
        return true;
    }
    // The list stays unsaved, so a later change or Batch end tries again; the message also goes
    // out through saveFailed.
    m_unsaved = true;
    m_saveError =
        QStringLiteral("The items list %1 could not be saved: %2")
            .arg(QDir::toNativeSeparators(m_path),
                 error.isEmpty() ? QStringLiteral("the file could not be written.") : error);
    emit saveFailed(m_saveError);
    return false;
}

// --- runs ------------------------------------------------------------------------

ItemsListModel::HoldId ItemsListModel::hold(const QList<ItemId>& ids, const QString& holder) {
    // A hold with no ids does not count for anyHeld, so heldChanged fires only when the first hold
    // that names items appears.
    const bool was = anyHeld();
    const HoldId id = m_nextHold++;
    m_holds.append({id, ids, holder});
    if (!was && anyHeld())
        emit heldChanged(true);
    return id;
}

void ItemsListModel::release(HoldId hold) {
    const bool was = anyHeld();
    // An unknown hold id removes nothing and sends no signal.
    m_holds.removeIf([hold](const Hold& h) { return h.id == hold; });
    if (was && !anyHeld())
        emit heldChanged(false);
}

bool ItemsListModel::held(ItemId id) const {
    for (const Hold& h : m_holds) {
        if (h.items.contains(id))
            return true;
    }
    return false;
}

// Gives the holder of the earliest-placed hold that names any of the ids, or nothing when none
// does.
std::optional<QString> ItemsListModel::holderOf(const QList<ItemId>& ids) const {
    for (const Hold& h : m_holds) {
        for (ItemId id : ids) {
            if (h.items.contains(id))
                return h.holder;
        }
    }
    return std::nullopt;
}

QString ItemsListModel::HeldByOtherRunText(const QString& holder) {
    return QStringLiteral(
               "These items are being converted by %1. This run can start when that one "
               "has ended.")
        .arg(holder.isEmpty() ? QStringLiteral("another run") : QStringLiteral("the ") + holder);
}

bool ItemsListModel::anyHeld() const {
    return std::any_of(m_holds.begin(), m_holds.end(),
                       [](const Hold& h) { return !h.items.isEmpty(); });
}
