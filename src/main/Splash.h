#pragma once

#include <QWidget>

class QLabel;

// The start-up splash (g_frmSplash): a small borderless top-most window with
// the product name, the version and a status line, faded in at start.
class Splash : public QWidget {
    Q_OBJECT
public:
    explicit Splash(QWidget* parent = nullptr);

    // Raises the opacity 0, 10, ... 250 with a pause of more than 5 ms per
    // step (window events keep running), then sets it fully opaque.
    void FadeIn();
    // Writes the status line (only while the display-splash option is on).
    void SetStatus(const QString& text);
    QString Status() const;

    // The display-splash option as start-up sees it (on until the options
    // are read).
    void setShowsStatus(bool shows) { m_showsStatus = shows; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QLabel* m_lblAppTitle;
    QLabel* m_lblVersion;
    QLabel* m_lblStat;
    bool m_showsStatus = true;
};
