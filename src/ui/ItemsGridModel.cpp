#include "ItemsGridModel.h"

ItemsGridModel::ItemsGridModel(QObject* parent) : QAbstractTableModel(parent) {}

bool ItemsGridModel::valid(int row, int col) const {
    return row >= 1 && row <= Rows() && col >= 1 && col <= kItemColumns;
}

void ItemsGridModel::AddColumn(const Column& column) {
    const int at = Cols();
    beginInsertColumns(QModelIndex(), at, at);
    m_columns.push_back(column);
    endInsertColumns();
}

int ItemsGridModel::ColumnIndex(const QString& key) const {
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

void ItemsGridModel::EnsureRows(int row) {
    if (row <= Rows())
        return;
    beginInsertRows(QModelIndex(), Rows(), row - 1);
    m_rows.resize(static_cast<size_t>(row));
    endInsertRows();
}

void ItemsGridModel::RemoveRow(int row) {
    if (row < 1 || row > Rows())
        return;
    beginRemoveRows(QModelIndex(), row - 1, row - 1);
    m_rows.erase(m_rows.begin() + (row - 1));
    endRemoveRows();
}

void ItemsGridModel::Clear() {
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    endResetModel();
}

void ItemsGridModel::AppendItems(std::vector<ItemRecord>&& items) {
    if (items.empty())
        return;
    beginInsertRows(QModelIndex(), Rows(), Rows() + static_cast<int>(items.size()) - 1);
    if (m_rows.empty())
        m_rows = std::move(items);
    else
        m_rows.insert(m_rows.end(), std::make_move_iterator(items.begin()),
                      std::make_move_iterator(items.end()));
    endInsertRows();
}

QString ItemsGridModel::CellText(int row, int col) const {
    return valid(row, col) ? m_rows[row - 1].cell(col) : QString();
}

void ItemsGridModel::setCellText(int row, int col, const QString& text) {
    if (row < 1 || col < 1 || col > kItemColumns)
        return;
    EnsureRows(row);
    m_rows[row - 1].cell(col) = text;
    CellChanged(row, col);
}

int ItemsGridModel::CellIcon(int row, int col) const {
    return valid(row, col) ? m_rows[row - 1].icon(col) : ItemRecord::kNoIcon;
}

void ItemsGridModel::setCellIcon(int row, int col, int icon) {
    if (row < 1 || col < 1 || col > kItemColumns)
        return;
    EnsureRows(row);
    m_rows[row - 1].icon(col) = icon;
    CellChanged(row, col);
}

int ItemsGridModel::CellTextFormat(int row, int col) const {
    return valid(row, col) ? m_rows[row - 1].format(col) : 0;
}

void ItemsGridModel::setCellTextFormat(int row, int col, int flags) {
    if (!valid(row, col))
        return;
    m_rows[row - 1].format(col) = static_cast<std::uint8_t>(flags);
    CellChanged(row, col);
}

void ItemsGridModel::CellChanged(int row, int col) {
    const QModelIndex i = index(row - 1, col - 1);
    emit dataChanged(i, i);
}

void ItemsGridModel::RowChanged(int row) {
    if (row >= 1 && row <= Rows() && Cols() > 0)
        emit dataChanged(index(row - 1, 0), index(row - 1, Cols() - 1));
}

void ItemsGridModel::ColumnChanged(int col) {
    if (Rows() > 0 && col >= 1 && col <= Cols())
        emit dataChanged(index(0, col - 1), index(Rows() - 1, col - 1));
}

int ItemsGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Rows();
}

int ItemsGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Cols();
}

QVariant ItemsGridModel::data(const QModelIndex& index, int role) const {
    const int row = index.row() + 1;
    const int col = index.column() + 1;
    if (!valid(row, col))
        return {};
    const ItemRecord& r = m_rows[row - 1];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            if (col <= m_iconOnlyColumns)
                return {};
            return r.cell(col);
        case Qt::DecorationRole: {
            const int icon = r.icon(col);
            if (icon >= 0 && icon < m_icons.size())
                return m_icons.at(icon);
            return {};
        }
        case Qt::TextAlignmentRole: {
            int align = m_columns[col - 1].alignment;
            const int fmt = r.format(col);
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

QVariant ItemsGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < Cols())
        return m_columns[section].header;
    return QAbstractTableModel::headerData(section, orientation, role);
}
