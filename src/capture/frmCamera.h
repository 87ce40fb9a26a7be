#pragma once

#include <QDialog>

class CameraDevice;
class MainWindowHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TitleStrip;
struct Services;

// The camera capture window (g_frmCamera): records video, with or without
// sound, from a capture device into an AVI file through the CameraDevice that
// is its preview area, and adds the file to the main items list. Loading it
// connects the first device. The destination is a per-user setting
// ("Camera", "CaptureFile").
class frmCamera : public QDialog {
    Q_OBJECT
public:
    frmCamera(Services& services, MainWindowHost& host, QWidget* owner = nullptr);
    ~frmCamera() override;

    // The destination when none was stored: the user's Videos folder (the
    // home folder when there is none) + "/capture.avi".
    static QString DefaultCaptureFile();

    // The window's handlers.
    void ConnectDevice();
    void DisconnectDevice();
    void SelectFile();
    void cmdCapture_Click();
    void cmdAdd_Click();
    void cmdHelp_Click();

    CameraDevice* cVidCam1() const { return m_cVidCam1; }
    QComboBox* cboDrivers() const { return m_cboDrivers; }
    QLineEdit* txtFile() const { return m_txtFile; }
    QCheckBox* chkIncludeAudio() const { return m_chkIncludeAudio; }
    bool connected() const { return m_connected; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void Form_Unload();
    void CaptureError(int number, const QString& text);
    // Capture is offered while no capture runs.
    void updateCaptureButton();

    Services& m_services;
    MainWindowHost& m_host;
    bool m_loading = true;
    bool m_connected = false;
    bool m_unloaded = false;
    bool m_addWhenCaptured = false;
    QString m_lastDestination;

    TitleStrip* m_picTitle = nullptr;
    QComboBox* m_cboDrivers = nullptr;
    QLabel* m_lblConnect = nullptr;
    QLabel* m_lblDisconnect = nullptr;
    QLineEdit* m_txtFile = nullptr;
    QLabel* m_lblSelectFile = nullptr;
    QPushButton* m_cmdFormat = nullptr;
    QPushButton* m_cmdSource = nullptr;
    QPushButton* m_cmdCompression = nullptr;
    QPushButton* m_cmdAudioFormat = nullptr;
    QPushButton* m_cmdCapture = nullptr;
    QCheckBox* m_chkIncludeAudio = nullptr;
    CameraDevice* m_cVidCam1 = nullptr;
    QPushButton* m_cmdAdd = nullptr;
    QPushButton* m_cmdExit = nullptr;
};
