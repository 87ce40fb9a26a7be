#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;

// The hint shown over an empty items grid ("Empty list." and what to do about
// it). Files dropped on it or on its labels are reported like drops on the
// grid. Placed as a child of the grid, it keeps itself centred on it.
class EmptyListPanel : public QFrame {
    Q_OBJECT
public:
    // `grid` (may be null) is the widget to stay centred on.
    explicit EmptyListPanel(QWidget* grid);

    QLabel* lblEmptylist() const { return m_lblEmptylist; }
    QLabel* lblAddorDrag() const { return m_lblAddorDrag; }

    // Centres the panel on its parent, 200 twips right of the middle.
    void Recentre();

signals:
    // Local paths of a drop, in the order given (folders included).
    void filesDropped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_lblEmptylist;
    QLabel* m_lblAddorDrag;
};
