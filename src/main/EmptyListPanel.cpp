#include "EmptyListPanel.h"

#include "ItemsGrid.h"
#include "Twips.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>

EmptyListPanel::EmptyListPanel(QWidget* grid) : QFrame(grid) {
    setObjectName(QStringLiteral("picEmptyMsg"));
    setAcceptDrops(true);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_TranslucentBackground, false);

    m_lblEmptylist = new QLabel(QStringLiteral("Empty list."), this);
    m_lblEmptylist->setObjectName(QStringLiteral("lblEmptylist"));
    QFont big = m_lblEmptylist->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_lblEmptylist->setFont(big);
    m_lblEmptylist->setAlignment(Qt::AlignCenter);

    m_lblAddorDrag = new QLabel(QStringLiteral("Add or Drag and Drop files to here."), this);
    m_lblAddorDrag->setObjectName(QStringLiteral("lblAddorDrag"));
    m_lblAddorDrag->setAlignment(Qt::AlignCenter);

    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(128, 128, 128));
    m_lblEmptylist->setPalette(pal);
    m_lblAddorDrag->setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblEmptylist);
    layout->addWidget(m_lblAddorDrag);

    if (grid)
        grid->installEventFilter(this);
}

void EmptyListPanel::Recentre() {
    QWidget* host = parentWidget();
    if (!host)
        return;
    adjustSize();
    const QSize size = sizeHint().expandedTo(QSize(TwipsToPixelsX(3000), 0));
    resize(size);
    move((host->width() - size.width()) / 2 + TwipsToPixelsX(200),
         (host->height() - size.height()) / 2);
    raise();
}

void EmptyListPanel::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void EmptyListPanel::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void EmptyListPanel::dropEvent(QDropEvent* event) {
    const QStringList paths = LocalPathsOfDrop(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(paths);
}

bool EmptyListPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        Recentre();
    return QFrame::eventFilter(watched, event);
}

void EmptyListPanel::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    Recentre();
}
