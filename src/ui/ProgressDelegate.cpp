/*
 * Draws the Progress column of a grid as a gradient bar under the cell's text. paint() leaves
 * other columns, and models that are not a GridModel, to the default delegate. It reads the
 * fraction from the row's percent cell, paints the selection background, and then calls
 * PaintProgressCell with the cell's text, format and colours.
 */
#include "ProgressDelegate.h"

#include "GradientFill.h"
#include "ItemRecord.h"
#include "ItemsGridModel.h"

#include <QApplication>
#include <QPainter>

ProgressDelegate::ProgressDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ProgressDelegate::PaintProgressCell(QPainter* painter, const QRect& cell, double fraction,
                                         const QString& text, int formatFlags,
                                         const QColor& barColour, const QFont& font,
                                         const QColor& textColour) {
    // Inset 2 pixels left, top and right, 1 at the bottom.
    const QRect r = cell.adjusted(2, 2, -2, -1);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    fraction = qBound(0.0, fraction, 1.0);
    // The bar width is truncated: a 100-pixel inner rectangle at 0.456 gives a bar 45 pixels wide,
    // and 0 draws no bar.
    const int barWidth = static_cast<int>(fraction * r.width());
    if (barWidth > 0)
        GradientFill(*painter, QRect(r.left(), r.top(), barWidth, r.height()), Qt::white, barColour,
                     0);

    // The painter is saved and restored so the font, pen and brush set here do not leak into later
    // cells.
    painter->save();
    painter->setFont(font);
    painter->setPen(textColour);
    const int align = formatFlags & FMT_ALIGN_MASK;
    const Qt::Alignment h = align == FMT_CENTER  ? Qt::AlignHCenter
                            : align == FMT_RIGHT ? Qt::AlignRight
                                                 : Qt::AlignLeft;
    QString shown = text;
    // Line breaks become spaces for single-line cells; either ellipsis flag elides at the right to
    // fit the inset width.
    if (formatFlags & FMT_SINGLE_LINE)
        shown.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    if (formatFlags & (FMT_END_ELLIPSIS | FMT_WORD_ELLIPSIS))
        shown = painter->fontMetrics().elidedText(shown, Qt::ElideRight, r.width());
    painter->drawText(r, static_cast<int>(h | Qt::AlignVCenter), shown);

    // The frame's right and bottom edges lie on the rectangle's last pixels.
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    painter->restore();
}

void ProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    if (index.column() + 1 != COL_PROGRESS) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const auto* model = qobject_cast<const GridModel*>(index.model());
    if (!model) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const int row = index.row() + 1;
    bool ok = false;
    // The percent text is read as a fraction of 1, so "0.25" fills a quarter of the bar; text that
    // does not parse gives an empty bar, and values outside 0..1 are clamped when the cell is
    // painted.
    double fraction = model->CellText(row, COL_PERCENT).toDouble(&ok);
    if (!ok)
        fraction = 0;
    // The row's selection background first, so a selected row reads as one.
    QStyleOptionViewItem opt = option;
    // Text and icon are cleared so that drawPrimitive paints only the background (selection or
    // hover) before the bar goes on top.
    initStyleOption(&opt, index);
    opt.text.clear();
    opt.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    // The text uses the highlighted-text colour on selected rows so it stays readable on the
    // selection background.
    const QColor textColour = (option.state & QStyle::State_Selected)
                                  ? option.palette.color(QPalette::HighlightedText)
                                  : option.palette.color(QPalette::Text);
    PaintProgressCell(painter, option.rect, fraction, model->CellText(row, COL_PROGRESS),
                      model->CellTextFormat(row, COL_PROGRESS), m_barColour, option.font,
                      textColour);
}
