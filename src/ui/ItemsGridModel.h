#pragma once

#include "ItemRecord.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>

#include <vector>

// The rows of an items grid. Rows and columns are 1-based in this API (the
// Qt model underneath is 0-based). Any number of columns may be added; the
// item record holds the first 25.
class ItemsGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString key;
        QString header;
        int alignment = FMT_LEFT;
        int width = 100;
        bool shown = true;
    };

    explicit ItemsGridModel(QObject* parent = nullptr);

    void AddColumn(const Column& column);
    int Cols() const { return static_cast<int>(m_columns.size()); }
    const Column& column(int col) const { return m_columns[col - 1]; }
    // The column number of a key, or 0.
    int ColumnIndex(const QString& key) const;

    int Rows() const { return static_cast<int>(m_rows.size()); }
    // Adds empty rows up to `row`.
    void EnsureRows(int row);
    void RemoveRow(int row);
    void Clear();
    void AppendItems(std::vector<ItemRecord>&& items);

    QString CellText(int row, int col) const;
    void setCellText(int row, int col, const QString& text);
    int CellIcon(int row, int col) const;
    void setCellIcon(int row, int col, int icon);
    int CellTextFormat(int row, int col) const;
    void setCellTextFormat(int row, int col, int flags);

    const ItemRecord& item(int row) const { return m_rows[row - 1]; }
    ItemRecord& item(int row) { return m_rows[row - 1]; }
    // Tells views that a cell changed (after direct edits through item()).
    void CellChanged(int row, int col);
    void RowChanged(int row);
    void ColumnChanged(int col);

    void setImageList(const QList<QIcon>& icons) { m_icons = icons; }
    // Columns 1 to `count` show their icon only, never their text (2: the
    // mark and the type of an items grid).
    void setIconOnlyColumns(int count) { m_iconOnlyColumns = count; }
    const QList<QIcon>& imageList() const { return m_icons; }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool valid(int row, int col) const;

    std::vector<Column> m_columns;
    std::vector<ItemRecord> m_rows;
    QList<QIcon> m_icons;
    int m_iconOnlyColumns = 2;
};
