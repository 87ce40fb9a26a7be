#pragma once

#include "CdBurnRun.h"
#include "JobWindow.h"

#include <memory>

class AudioCdBurner;
class EndEvents;
class MainWindowHost;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class VideoEngine;

// The audio CD burner window (g_frmVideoCDBurner): converts every item of the
// main window's list into a CD-quality WAV in the temporary folder "tmpcd/"
// of the destination, then writes the WAVs to a disc (or a disc image) as one
// track each. The main window fills the data size display (SetDataSize)
// before it shows the window.
class frmVideoCDBurner : public JobWindow {
    Q_OBJECT
public:
    frmVideoCDBurner(Services& services, MainWindowHost& host, QWidget* owner = nullptr);
    ~frmVideoCDBurner() override;

    // lblDataSize and prgSize from the list's playing time.
    void SetDataSize(const CdDataSize& size);

    QComboBox* cboDrv() const { return m_cboDrv; }
    QComboBox* cboSpeed() const { return m_cboSpeed; }
    QLabel* lblState() const { return m_lblState; }
    QLabel* lblDataSize() const { return m_lblDataSize; }
    QProgressBar* prgSize() const { return m_prgSize; }
    CdBurnRun* run() const { return m_run.get(); }
    AudioCdBurner* burner() const { return m_burner.get(); }
    // The temporary folder W.
    QString tempFolder() const;

    // The window's handlers.
    void cboDrv_Click();
    void cmdOpenCD_Click();
    void cmdClose_Click();
    void BrowseWithExplorer();
    void cmdStart_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The CD tray opens when the disc is done.
    void folderEvent(const QString& destination) override;

private:
    QChar selectedDrive() const;
    int selectedSpeed() const;
    bool readyToBurn(QChar drive, bool atStart);
    void stateChanged(CdBurnRun::State state);

    std::unique_ptr<AudioCdBurner> m_burner;
    std::unique_ptr<CdBurnRun> m_run;

    QComboBox* m_cboDrv = nullptr;
    QLabel* m_lblBrowse = nullptr;
    QComboBox* m_cboSpeed = nullptr;
    QPushButton* m_cmdOpenCD = nullptr;
    QPushButton* m_cmdClose = nullptr;
    QLabel* m_lblDiskSize = nullptr;
    QLabel* m_lblDiskCapacity = nullptr;
    QLabel* m_lblState = nullptr;
    QLabel* m_lblDataSize = nullptr;
    QProgressBar* m_prgSize = nullptr;
};
