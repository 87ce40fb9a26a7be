#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;

// The hint shown over an empty items grid ("Empty list." and what to do about
// it). Files dropped on it or on its labels are reported like drops on the
// grid. Its owner places it over the grid.
class EmptyListPanel : public QFrame {
    Q_OBJECT
public:
    explicit EmptyListPanel(QWidget* parent = nullptr);

    QLabel* lblEmptylist() const { return m_lblEmptylist; }
    QLabel* lblAddorDrag() const { return m_lblAddorDrag; }

signals:
    // Local paths of a drop, in the order given (folders included).
    void filesDropped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QLabel* m_lblEmptylist;
    QLabel* m_lblAddorDrag;
};
