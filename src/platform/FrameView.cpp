/*
 * Paints the latest frame on a black widget, scaled to fit with its aspect kept and centred. It
 * redraws whenever a frame is set or cleared. The widget takes no mouse input or focus.
 */
#include "FrameView.h"

#include <QPainter>

FrameView::FrameView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrameView"));
    // paintEvent fills the whole area black first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicks and keys belong to the panel underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void FrameView::setImage(const QImage& image) {
    m_image = image;
    update();
}

void FrameView::clearImage() {
    m_image = QImage();
    update();
}

void FrameView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // A frame that already matches the widget's size is drawn pixel for pixel, without scaling.
    if (m_image.size() == size()) {
        painter.drawImage(0, 0, m_image);
        return;
    }
    // Example: a 640x480 frame in an 800x400 widget is drawn at 533x400, starting 133 pixels from
    // the left.
    QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}
