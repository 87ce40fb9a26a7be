#pragma once

#include <QImage>
#include <QWidget>

// The picture surface of the preview players: black, showing the latest
// frame scaled to fit with its aspect kept and centred.
class FrameView : public QWidget {
    Q_OBJECT
public:
    explicit FrameView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void clearImage();
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
