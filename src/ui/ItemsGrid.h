#pragma once

#include "ItemsGridModel.h"

#include <QTableView>

class ItemsListModel;
class ProgressDelegate;

// The items grid: a view of an items list (ItemsListModel) with 1-based rows
// and columns, several rows selectable at once, and the Progress cells drawn
// over a bar. It holds no items itself: every change goes to the list.
class ItemsGrid : public QTableView {
    Q_OBJECT
public:
    // A grid over a list of its own (an items list with no file).
    explicit ItemsGrid(QWidget* parent = nullptr);
    // A grid over `items`.
    explicit ItemsGrid(ItemsListModel& items, QWidget* parent = nullptr);
    // A grid over cells of another kind (takes the model).
    explicit ItemsGrid(GridModel* model, QWidget* parent = nullptr);

    GridModel* gridModel() const { return m_model; }
    // The items list the grid shows; null for a grid of other cells.
    ItemsListModel* items() const { return m_items; }
    ProgressDelegate* progressDelegate() const { return m_delegate; }

    // Adds the 25 columns of the item record with their keys, headers and
    // widths (the main window's layout).
    void AddItemColumns();
    void AddColumn(const QString& key, const QString& header, int alignment, int width, bool shown);
    int Cols() const { return m_model->Cols(); }
    int ColumnIndex(const QString& key) const { return m_model->ColumnIndex(key); }

    int Rows() const { return m_model->Rows(); }
    // Removes rows; false (with `why`) when they cannot go now (a run holds
    // them).
    bool RemoveRows(const QList<int>& rows, QString* why = nullptr);
    bool RemoveRow(int row, QString* why = nullptr) { return RemoveRows({row}, why); }
    bool Clear(QString* why = nullptr);

    QString CellText(int row, int col) const { return m_model->CellText(row, col); }
    void setCellText(int row, int col, const QString& text) {
        m_model->setCellText(row, col, text);
    }
    int CellIcon(int row, int col) const { return m_model->CellIcon(row, col); }
    void setCellIcon(int row, int col, int icon) { m_model->setCellIcon(row, col, icon); }
    bool CellSelected(int row, int col) const;

    // The current row and column (0 when none).
    int SelectedRow() const;
    int SelectedCol() const;
    // Makes `row` the current row and the only selected one.
    void setSelectedRow(int row);
    void setSelectedCol(int col);
    // Every selected row, ascending.
    QList<int> SelectedRows() const;

    // Turns drawing off and on around bulk changes.
    void setRedraw(bool on);
    bool Redraw() const { return m_redraw; }

    // Exchanges the selected row with the row lMove places below (negative:
    // above): columns 2 to 25, the mark and the type icons; the selection
    // follows the moved item.
    void ReplaceRow(int lMove);

    // Mark queries and changes (the mark is the icon of column 1).
    bool AnyMarked() const;
    void SetAllMarks(bool marked);

    void setRowHeight(int pixels);

signals:
    // Local files were dropped on the grid (folders included; callers filter).
    void filesDropped(const QStringList& paths);
    // A row was double-clicked (1-based row and column).
    void cellDoubleClicked(int row, int col);
    // The right mouse button was released over the grid.
    void rightButtonReleased(const QPoint& globalPos);
    // The current row changed.
    void selectedRowChanged(int row);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setUp();

    GridModel* m_model;
    ItemsListModel* m_items = nullptr;
    ProgressDelegate* m_delegate;
    bool m_redraw = true;
};

// The local paths of a drop, in the order given.
QStringList LocalPathsOfDrop(const class QMimeData* mime);

// Drag enter/move: files (URLs) are welcome, anything else is refused.
void AcceptFileDrag(class QDropEvent* event);

// Drop: accepts it and returns its local paths, or ignores it and returns none.
QStringList TakeDroppedPaths(class QDropEvent* event);
