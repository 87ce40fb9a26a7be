#pragma once

#include "ItemRecord.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QPointer>

#include <array>
#include <vector>

class ItemsListModel;

// What a grid shows: its columns (key, header, width, shown) and its cells,
// with 1-based rows and columns in this API (the Qt model underneath is
// 0-based). The cells come from the subclass.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString key;
        QString header;
        int alignment = FMT_LEFT;
        int width = 100;
        bool shown = true;
    };

    explicit GridModel(QObject* parent = nullptr);

    void AddColumn(const Column& column);
    int Cols() const { return static_cast<int>(m_columns.size()); }
    const Column& column(int col) const { return m_columns[static_cast<size_t>(col - 1)]; }
    // The column number of a key, or 0.
    int ColumnIndex(const QString& key) const;

    void setImageList(const QList<QIcon>& icons) { m_icons = icons; }
    const QList<QIcon>& imageList() const { return m_icons; }
    // Columns 1 to `count` show their icon only, never their text (2: the
    // mark and the type of an items grid).
    void setIconOnlyColumns(int count) { m_iconOnlyColumns = count; }

    // --- the cells ---------------------------------------------------------
    virtual int Rows() const = 0;
    virtual QString CellText(int row, int col) const = 0;
    // Setting a cell beyond the last row adds rows up to that row.
    virtual void setCellText(int row, int col, const QString& text) = 0;
    virtual int CellIcon(int row, int col) const = 0;
    virtual void setCellIcon(int row, int col, int icon) = 0;
    virtual int CellTextFormat(int row, int col) const = 0;
    // Adds empty rows up to `row`.
    virtual void EnsureRows(int row) = 0;
    // Removes rows; false (with `why`) when they cannot go now.
    virtual bool RemoveRows(const QList<int>& rows, QString* why = nullptr) = 0;
    virtual bool Clear(QString* why = nullptr) = 0;
    // Exchanges two rows.
    virtual void SwapRows(int row, int otherRow) = 0;

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    // Tells views that cells changed.
    void CellsChanged(int row, int firstCol, int lastCol);

private:
    std::vector<Column> m_columns;
    QList<QIcon> m_icons;
    int m_iconOnlyColumns = 2;
};

// The grid of an items list: shows an ItemsListModel (column n is the item
// field n) and hands every change to it.
class ItemsGridModel : public GridModel {
    Q_OBJECT
public:
    explicit ItemsGridModel(ItemsListModel& items, QObject* parent = nullptr);

    ItemsListModel& items() const { return *m_items; }

    int Rows() const override;
    QString CellText(int row, int col) const override;
    void setCellText(int row, int col, const QString& text) override;
    int CellIcon(int row, int col) const override;
    void setCellIcon(int row, int col, int icon) override;
    int CellTextFormat(int row, int col) const override;
    void EnsureRows(int row) override;
    bool RemoveRows(const QList<int>& rows, QString* why = nullptr) override;
    bool Clear(QString* why = nullptr) override;
    void SwapRows(int row, int otherRow) override;

private:
    ItemsListModel* m_items;
};

// A grid of plain cells of its own (a list that is not an items list: the
// effects creator's effect lines): text and icon per cell.
class CellGridModel : public GridModel {
    Q_OBJECT
public:
    explicit CellGridModel(QObject* parent = nullptr);

    int Rows() const override { return static_cast<int>(m_rows.size()); }
    QString CellText(int row, int col) const override;
    void setCellText(int row, int col, const QString& text) override;
    int CellIcon(int row, int col) const override;
    void setCellIcon(int row, int col, int icon) override;
    int CellTextFormat(int row, int col) const override { return 0; }
    void EnsureRows(int row) override;
    bool RemoveRows(const QList<int>& rows, QString* why = nullptr) override;
    bool Clear(QString* why = nullptr) override;
    void SwapRows(int row, int otherRow) override;

private:
    static constexpr int kCells = 8;
    struct Row {
        std::array<QString, kCells> texts;
        std::array<int, kCells> icons{-1, -1, -1, -1, -1, -1, -1, -1};
    };
    bool valid(int row, int col) const;
    std::vector<Row> m_rows;
};
