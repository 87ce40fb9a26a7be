#pragma once

#include <QFrame>

// A small framed box that shows a colour as its background and reports
// clicks: the options dialog's "Application Color" and "Font Color" boxes.
class ColourBox : public QFrame {
    Q_OBJECT
public:
    explicit ColourBox(QWidget* parent = nullptr);

    // The colour as the program stores it (0x00BBGGRR or a system colour).
    qint32 colour() const { return m_colour; }
    void setColour(qint32 colour);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qint32 m_colour = 0;
};
