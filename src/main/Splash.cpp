/*
 * Builds a fixed-size, borderless splash window that stays on top, holding the title, the version
 * and a status line, and centres it on the primary screen. Start-up then calls FadeIn, which
 * raises the opacity in small steps and keeps the event loop running between them. It passes
 * progress text through SetStatus, which stops writing once setShowsStatus(false) has been called.
 * A double-click anywhere on the window closes it.
 */
#include "Splash.h"

#include "GradientFill.h"
#include "ImageLists.h"
#include "ProductIdentity.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

Splash::Splash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("g_frmSplash"));
    setWindowTitle(AppTitle());
    SetFormIcon(this, QStringLiteral("AAA"), true);
    // An empty FormBackColor keeps the default palette; otherwise the string is read as a colour
    // number.
    if (!ProductIdentity.FormBackColor.isEmpty()) {
        QPalette p = palette();
        p.setColor(QPalette::Window, ColourFromNumber(ProductIdentity.FormBackColor.toLongLong()));
        setPalette(p);
        setAutoFillBackground(true);
    }
    m_lblAppTitle = new QLabel(AppTitle(), this);
    m_lblAppTitle->setObjectName(QStringLiteral("lblAppTitle"));
    QFont bold = m_lblAppTitle->font();
    bold.setBold(true);
    // The title is 1.6 times the default size, e.g. 9 pt becomes 14.4 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    m_lblAppTitle->setFont(bold);
    m_lblVersion =
        new QLabel(QStringLiteral("Version ") + ProductIdentity.ProductBuildVersion, this);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblStat = new QLabel(QStringLiteral("Loading..."), this);
    m_lblStat->setObjectName(QStringLiteral("lblStat"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 14);
    layout->addWidget(m_lblAppTitle);
    layout->addWidget(m_lblVersion);
    layout->addStretch(1);
    layout->addWidget(m_lblStat);
    // The size is fixed before centring, so rect() below already measures the final 360 by 150
    // window.
    setFixedSize(360, 150);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Splash::FadeIn() {
    // Platforms without window opacity (offscreen, minimal) just wait.
    const QString platform = QGuiApplication::platformName();
    const bool fades =
        platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    // Takes 26 steps (0 to 250), each waiting more than 5 ms, so the fade lasts well over 130 ms.
    for (int alpha = 0; alpha < 256; alpha += 10) {
        if (fades)
            setWindowOpacity(alpha / 255.0);
        QElapsedTimer step;
        step.start();
        while (step.elapsed() <= 5) QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // The last step stops at 250/255, so full opacity is set explicitly.
    if (fades)
        setWindowOpacity(1.0);
}

void Splash::SetStatus(const QString& text) {
    if (!m_showsStatus)
        return;
    m_lblStat->setText(text);
    // repaint paints at once rather than queueing, so the text shows even while the caller blocks
    // the event loop.
    m_lblStat->repaint();
}

QString Splash::Status() const {
    return m_lblStat->text();
}

void Splash::mouseDoubleClickEvent(QMouseEvent*) {
    close();
}
