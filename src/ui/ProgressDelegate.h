#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Paints the Progress cells of an items grid: a bar as wide as the row's
// COL_PERCENT fraction, filled with a horizontal gradient from white to the
// application colour, the cell's text over it, and a one-pixel black frame.
// Every other cell is painted as usual.
class ProgressDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ProgressDelegate(QObject* parent = nullptr);

    void setBarColour(const QColor& colour) { m_barColour = colour; }
    QColor barColour() const { return m_barColour; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The drawing of one Progress cell into `cell`, shared with tests.
    static void PaintProgressCell(QPainter* painter, const QRect& cell, double fraction,
                                  const QString& text, int formatFlags, const QColor& barColour,
                                  const QFont& font, const QColor& textColour);

private:
    QColor m_barColour = Qt::black;
};
