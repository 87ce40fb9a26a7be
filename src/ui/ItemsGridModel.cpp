/*
 * Presents item lists and plain cell grids to Qt views through one table model. GridModel holds
 * the columns and the icon list, and offers a 1-based cell API. It turns Qt's 0-based data and
 * header requests into calls to the subclass's CellText, CellIcon and CellTextFormat.
 * ItemsGridModel stores no cells: it forwards reads and writes to an ItemsListModel and relays
 * that list's insert, remove, reset and change signals as Qt notifications. CellGridModel keeps
 * its own rows of texts and icons and sends the notifications around each change itself.
 */
#include "ItemsGridModel.h"

#include "ItemsListModel.h"

#include <algorithm>

// --- GridModel -------------------------------------------------------------------

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The new column's 0-based position equals the current count, so with 3 columns it becomes Qt
// column 3, which is column 4 in this API.
void GridModel::AddColumn(const Column& column) {
    const int at = Cols();
    beginInsertColumns(QModelIndex(), at, at);
    m_columns.push_back(column);
    endInsertColumns();
}

// Keys match regardless of case and the first match wins; the result is 1-based so that 0 can mean
// no match.
int GridModel::ColumnIndex(const QString& key) const {
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// Nothing is emitted for a row out of range or when there are no columns; the span is clipped to
// 1..Cols() and sent as one 0-based range, so (3, 0, 99) with 5 columns reports Qt row 2, columns
// 0 to 4.
void GridModel::CellsChanged(int row, int firstCol, int lastCol) {
    if (row < 1 || row > Rows() || Cols() == 0)
        return;
    firstCol = std::max(firstCol, 1);
    lastCol = std::min(lastCol, Cols());
    if (firstCol > lastCol)
        return;
    emit dataChanged(index(row - 1, firstCol - 1), index(row - 1, lastCol - 1));
}

// A table has cells only under the invisible root, so a valid parent has no rows and no columns.
int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Rows();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Cols();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, so it fails the range check below.
    const int row = index.row() + 1;
    const int col = index.column() + 1;
    if (row < 1 || row > Rows() || col < 1 || col > Cols())
        return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // The first m_iconOnlyColumns columns (2 unless set) give no text or tooltip, so only
            // their decoration shows.
            if (col <= m_iconOnlyColumns)
                return {};
            return CellText(row, col);
        case Qt::DecorationRole: {
            const int icon = CellIcon(row, col);
            // The cell's icon is an index into the image list; -1 or an index past its end shows
            // no icon.
            if (icon >= 0 && icon < m_icons.size())
                return m_icons.at(icon);
            return {};
        }
        case Qt::TextAlignmentRole: {
            int align = m_columns[static_cast<size_t>(col - 1)].alignment;
            const int fmt = CellTextFormat(row, col);
            // Any alignment bits in the cell's format replace the column's alignment; values other
            // than centre and right become left, and text is always centred vertically.
            if (fmt & FMT_ALIGN_MASK)
                align = fmt & FMT_ALIGN_MASK;
            const Qt::Alignment h = align == FMT_CENTER  ? Qt::AlignHCenter
                                    : align == FMT_RIGHT ? Qt::AlignRight
                                                         : Qt::AlignLeft;
            return QVariant::fromValue(h | Qt::AlignVCenter);
        }
        default:
            return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < Cols())
        return m_columns[static_cast<size_t>(section)].header;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// --- ItemsGridModel ----------------------------------------------------------------

ItemsGridModel::ItemsGridModel(ItemsListModel& items, QObject* parent)
    : GridModel(parent), m_items(&items) {
    // The list numbers rows from 1, so each range is shifted down by one for Qt; every begin sent
    // here is closed only by the list's matching done signal.
    connect(m_items, &ItemsListModel::aboutToInsert, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first - 1, last - 1); });
    connect(m_items, &ItemsListModel::inserted, this, [this] { endInsertRows(); });
    connect(m_items, &ItemsListModel::aboutToRemove, this,
            [this](int first, int last) { beginRemoveRows(QModelIndex(), first - 1, last - 1); });
    connect(m_items, &ItemsListModel::removed, this, [this] { endRemoveRows(); });
    connect(m_items, &ItemsListModel::aboutToReset, this, [this] { beginResetModel(); });
    connect(m_items, &ItemsListModel::wasReset, this, [this] { endResetModel(); });
    connect(m_items, &ItemsListModel::changed, this,
            [this](int row, int first, int last) { CellsChanged(row, first, last); });
}

int ItemsGridModel::Rows() const {
    return m_items->count();
}

QString ItemsGridModel::CellText(int row, int col) const {
    return m_items->text(row, col);
}

void ItemsGridModel::setCellText(int row, int col, const QString& text) {
    m_items->setText(row, col, text);
}

int ItemsGridModel::CellIcon(int row, int col) const {
    return m_items->icon(row, col);
}

void ItemsGridModel::setCellIcon(int row, int col, int icon) {
    m_items->setIcon(row, col, icon);
}

int ItemsGridModel::CellTextFormat(int row, int col) const {
    // Only the progress cell of an existing row has a format; every other cell gives 0, so data()
    // uses the column's alignment.
    return col == COL_PROGRESS && m_items->validRow(row) ? kProgressFormat : 0;
}

void ItemsGridModel::EnsureRows(int row) {
    m_items->ensureRows(row);
}

bool ItemsGridModel::RemoveRows(const QList<int>& rows, QString* why) {
    return m_items->remove(rows, why);
}

bool ItemsGridModel::Clear(QString* why) {
    return m_items->clear(why);
}

void ItemsGridModel::SwapRows(int row, int otherRow) {
    m_items->swap(row, otherRow);
}

// --- CellGridModel -------------------------------------------------------------------

CellGridModel::CellGridModel(QObject* parent) : GridModel(parent) {}

bool CellGridModel::valid(int row, int col) const {
    // Columns are checked against the fixed kCells, not against Cols().
    return row >= 1 && row <= Rows() && col >= 1 && col <= kCells;
}

QString CellGridModel::CellText(int row, int col) const {
    return valid(row, col) ? m_rows[static_cast<size_t>(row - 1)].texts[col - 1] : QString();
}

void CellGridModel::setCellText(int row, int col, const QString& text) {
    if (row < 1 || col < 1 || col > kCells)
        return;
    // Writing past the last row first grows the grid, so setting row 5 of a 3-row grid adds rows 4
    // and 5, both empty.
    EnsureRows(row);
    m_rows[static_cast<size_t>(row - 1)].texts[col - 1] = text;
    CellsChanged(row, col, col);
}

int CellGridModel::CellIcon(int row, int col) const {
    return valid(row, col) ? m_rows[static_cast<size_t>(row - 1)].icons[col - 1] : -1;
}

void CellGridModel::setCellIcon(int row, int col, int icon) {
    if (row < 1 || col < 1 || col > kCells)
        return;
    EnsureRows(row);
    m_rows[static_cast<size_t>(row - 1)].icons[col - 1] = icon;
    CellsChanged(row, col, col);
}

void CellGridModel::EnsureRows(int row) {
    if (row <= Rows())
        return;
    // The first new Qt row is the old count, so growing from 3 to 5 rows inserts Qt rows 3 to 4.
    beginInsertRows(QModelIndex(), Rows(), row - 1);
    m_rows.resize(static_cast<size_t>(row));
    endInsertRows();
}

bool CellGridModel::RemoveRows(const QList<int>& rows, QString*) {
    // Sorting and dropping duplicates, then removing from the highest row down, keeps earlier
    // removals from shifting rows still to go: {2, 5, 2} removes 5 and then 2.
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        const int row = *it;
        if (row < 1 || row > Rows())
            continue;
        beginRemoveRows(QModelIndex(), row - 1, row - 1);
        m_rows.erase(m_rows.begin() + (row - 1));
        endRemoveRows();
    }
    return true;
}

bool CellGridModel::Clear(QString*) {
    // An empty grid returns at once, without a reset notification.
    if (m_rows.empty())
        return true;
    beginResetModel();
    m_rows.clear();
    endResetModel();
    return true;
}

void CellGridModel::SwapRows(int row, int otherRow) {
    if (row < 1 || row > Rows() || otherRow < 1 || otherRow > Rows() || row == otherRow)
        return;
    std::swap(m_rows[static_cast<size_t>(row - 1)], m_rows[static_cast<size_t>(otherRow - 1)]);
    // A swap changes only the contents of the rows, so both whole rows are reported as changed
    // rather than as moved.
    CellsChanged(row, 1, Cols());
    CellsChanged(otherRow, 1, Cols());
}
