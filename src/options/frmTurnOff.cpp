/*
 * Runs the shutdown countdown window. StartShutDown sets the count and starts a repeating timer,
 * and each Timer1_Timer tick shows the count and lowers it. The tick that finds zero calls
 * ShutDown. ShutDown sends one power-off request through the services, reports a refused request
 * to the user, and ends the dialog as Accepted before asking the host to close the main window.
 * Cancel, Escape and the close box stop the timer and end the dialog as Rejected, with no request.
 */
#include "frmTurnOff.h"

#include "MainWindowHost.h"
#include "Messages.h"
#include "PowerOff.h"
#include "ProductIdentity.h"
#include "Services.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

frmTurnOff::frmTurnOff(Services& services, MainWindowHost* host, QWidget* parent, int tickMs)
    : QDialog(parent), m_services(services), m_host(host) {
    setObjectName(QStringLiteral("frmTurnOff"));
    setWindowTitle(QStringLiteral("Turn Off Computer"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // The window appears above the others without taking keyboard focus from the window the user
    // is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(true);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setTimerType(Qt::PreciseTimer);
    // One tick stands for one counted second, so a shorter tickMs only speeds the countdown up.
    m_timer1->setInterval(tickMs);
    connect(m_timer1, &QTimer::timeout, this, &frmTurnOff::Timer1_Timer);

    m_lblStatus = new QLabel(QStringLiteral("Computer will shutdown in"), this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblSecToShutDown = new QLabel(QStringLiteral("100"), this);
    m_lblSecToShutDown->setObjectName(QStringLiteral("lblSecToShutDown"));
    m_lblSecToShutDown->setAlignment(Qt::AlignCenter);
    QFont big = m_lblSecToShutDown->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 2.0);
    m_lblSecToShutDown->setFont(big);
    m_lblSeconds = new QLabel(QStringLiteral("Seconds"), this);
    m_lblSeconds->setObjectName(QStringLiteral("lblSeconds"));
    m_lblApplInfo = new QLabel(AppTitle(), this);
    m_lblApplInfo->setObjectName(QStringLiteral("lblApplInfo"));
    QFont small = m_lblApplInfo->font();
    small.setPointSizeF(6.75);
    m_lblApplInfo->setFont(small);
    m_lblApplInfo->setEnabled(false);

    m_cmdTurnOffNow = new QPushButton(QStringLiteral("Shutdown Now"), this);
    m_cmdTurnOffNow->setObjectName(QStringLiteral("cmdTurnOffNow"));
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setDefault(true);
    m_cmdCancel->setFocus();  // a stray key press must not power off
    connect(m_cmdTurnOffNow, &QPushButton::clicked, this, &frmTurnOff::cmdTurnOffNow_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmTurnOff::cmdCancel_Click);

    auto* count = new QHBoxLayout;
    count->addStretch(1);
    count->addWidget(m_lblStatus);
    count->addWidget(m_lblSecToShutDown);
    count->addWidget(m_lblSeconds);
    count->addStretch(1);
    // Reserves room for four digits, so the row keeps its width as the number gets shorter.
    m_lblSecToShutDown->setMinimumWidth(
        m_lblSecToShutDown->fontMetrics().horizontalAdvance(QStringLiteral("0000")));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdTurnOffNow);
    buttons->addWidget(m_cmdCancel);
    buttons->addStretch(1);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 6);
    v->addLayout(count);
    v->addSpacing(12);
    v->addLayout(buttons);
    v->addSpacing(4);
    v->addWidget(m_lblApplInfo, 0, Qt::AlignRight);
    // Fixes the dialog at the layout's size hint, to match the fixed-size window hint set above.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

frmTurnOff::~frmTurnOff() = default;

bool frmTurnOff::isCounting() const {
    return m_timer1->isActive();
}

void frmTurnOff::StartShutDown(qint32 lNumOfSec) {
    lNumOfSecToShutDown = lNumOfSec;
    m_lblSecToShutDown->setText(QString::number(lNumOfSecToShutDown));
    // The timer is started before the first tick runs by hand. A count of 0 or less therefore
    // stops it and shuts down at once, and isCounting then reports false.
    m_timer1->start();
    Timer1_Timer();
}

void frmTurnOff::Timer1_Timer() {
    // The label shows the value before it is lowered. Starting from 3, the ticks show 3, 2, 1 and
    // then 0, and the tick that shows 0 makes the request.
    m_lblSecToShutDown->setText(QString::number(lNumOfSecToShutDown));
    // A negative count is treated like zero.
    if (lNumOfSecToShutDown > 0) {
        --lNumOfSecToShutDown;
        return;
    }
    m_timer1->stop();
    ShutDown();
}

void frmTurnOff::cmdTurnOffNow_Click() {
    m_timer1->stop();
    lNumOfSecToShutDown = 0;
    m_lblSecToShutDown->setText(QStringLiteral("0"));
    ShutDown();
}

void frmTurnOff::cmdCancel_Click() {
    m_timer1->stop();
    // Ends the dialog as Rejected, so exec returns without any power-off request having been made.
    done(QDialog::Rejected);
}

void frmTurnOff::reject() {
    // Escape and the close box cancel like the button.
    cmdCancel_Click();
}

void frmTurnOff::ShutDown() {
    m_timer1->stop();
    // Guards against a second request, for example when Shutdown Now is pressed after the
    // countdown has already reached zero.
    if (m_requested)
        return;
    m_requested = true;
    if (m_services.powerOff) {
        const PowerOff::Result result = m_services.powerOff->RequestPowerOff();
        // A refused request is only reported, but the dialog still closes as Accepted and the main
        // window is still closed.
        if (!result.Accepted && m_services.messages)
            m_services.messages->Information(result.Message, QString(), this);
    }
    done(QDialog::Accepted);
    // The main window closes once the countdown's caller has returned to the
    // event loop, so no window is torn down under a running handler.
    if (m_host)
        m_host->CloseMainWindow();
}

void frmTurnOff::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen and above every other window.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    raise();
}
