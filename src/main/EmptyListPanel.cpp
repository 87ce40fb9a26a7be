/*
 * Shows the grey "Empty list." message, with a hint under it, over an empty items list, and
 * reports files dropped on it through filesDropped. Drag enter and drag move both go through
 * AcceptFileDrag. A drop collects its paths with TakeDroppedPaths, and nothing is emitted when
 * none are found.
 */
#include "EmptyListPanel.h"

#include "ItemsGrid.h"
#include "Twips.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>

EmptyListPanel::EmptyListPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("picEmptyMsg"));
    setAcceptDrops(true);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_TranslucentBackground, false);

    m_lblEmptylist = new QLabel(QStringLiteral("Empty list."), this);
    m_lblEmptylist->setObjectName(QStringLiteral("lblEmptylist"));
    QFont big = m_lblEmptylist->font();
    // The title is 1.6 times the default point size and bold.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_lblEmptylist->setFont(big);
    m_lblEmptylist->setAlignment(Qt::AlignCenter);

    m_lblAddorDrag = new QLabel(QStringLiteral("Add or Drag and Drop files to here."), this);
    m_lblAddorDrag->setObjectName(QStringLiteral("lblAddorDrag"));
    m_lblAddorDrag->setAlignment(Qt::AlignCenter);
    // Wide enough for either of the texts the open list gives it.
    m_lblAddorDrag->setMinimumWidth(m_lblAddorDrag->fontMetrics().horizontalAdvance(QStringLiteral(
                                        "Add or Drag and Drop audio items to here.")) +
                                    8);

    // Only the two labels get the grey text color; the panel's own palette is left unchanged.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(128, 128, 128));
    m_lblEmptylist->setPalette(pal);
    m_lblAddorDrag->setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblEmptylist);
    layout->addWidget(m_lblAddorDrag);
    // The panel is at least TwipsToPixelsX(3000) wide; its height comes from the layout's size
    // hint.
    resize(sizeHint().expandedTo(QSize(TwipsToPixelsX(3000), 0)));
}

void EmptyListPanel::dragEnterEvent(QDragEnterEvent* event) {
    AcceptFileDrag(event);
}

void EmptyListPanel::dragMoveEvent(QDragMoveEvent* event) {
    AcceptFileDrag(event);
}

void EmptyListPanel::dropEvent(QDropEvent* event) {
    const QStringList paths = TakeDroppedPaths(event);
    // A drop that yields no paths emits no signal.
    if (paths.isEmpty())
        return;
    emit filesDropped(paths);
}
