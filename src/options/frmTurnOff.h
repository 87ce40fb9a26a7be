#pragma once

#include <QDialog>

class MainWindowHost;
class QLabel;
class QPushButton;
class QTimer;
struct Services;

// The turn-off countdown: a small top-most window that counts the seconds
// down and then asks the system to power off (through Services::powerOff),
// closing itself and the main window. "Cancel" stops it and nothing else
// happens.
class frmTurnOff : public QDialog {
    Q_OBJECT
public:
    // `host` is the main window closed after the request (may be null).
    // `tickMs` is the length of one counted second (tests shorten it).
    explicit frmTurnOff(Services& services, MainWindowHost* host = nullptr,
                        QWidget* parent = nullptr, int tickMs = 1000);
    ~frmTurnOff() override;

    // Starts counting down from lNumOfSec; the first tick runs at once, so
    // the label shows lNumOfSec now and the request follows lNumOfSec ticks
    // later, at the tick that shows 0.
    void StartShutDown(qint32 lNumOfSec);
    // Requests the power-off (once), shows a refusal to the user, then closes
    // this window and the main window.
    void ShutDown();

    // The seconds still to count.
    qint32 lNumOfSecToShutDown = 0;

    bool isCounting() const;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void Timer1_Timer();
    void cmdTurnOffNow_Click();
    void cmdCancel_Click();

    Services& m_services;
    MainWindowHost* m_host;
    QTimer* m_timer1;
    QLabel* m_lblStatus;
    QLabel* m_lblSecToShutDown;
    QLabel* m_lblSeconds;
    QLabel* m_lblApplInfo;
    QPushButton* m_cmdTurnOffNow;
    QPushButton* m_cmdCancel;
    bool m_requested = false;
};
