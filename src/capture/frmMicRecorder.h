#pragma once

#include "WaveRecorder.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class MainWindowHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;
class TitleStrip;
struct Services;

// The audio recorder window (g_frmMicRecorder): records sound from an input
// device into a PCM WAV file through its own WaveRecorder, plays the file
// back and adds it to the main items list. Every action is written to the
// log txtResults, which lies out of view; a failed start of recording or
// playing also shows in the status bar.
class frmMicRecorder : public QDialog {
    Q_OBJECT
public:
    frmMicRecorder(Services& services, MainWindowHost& host, QWidget* owner = nullptr);
    ~frmMicRecorder() override;

    // The format record for the lists' choices: PCM, `bits` per sample,
    // `samplesPerSec`, 2 channels for stereo and 1 for mono.
    static WAVEFORMATEX RecordingFormat(int bits, int samplesPerSec, bool stereo);
    // The text box's first destination: the user's Music folder (the home
    // folder when there is none) + "/wave_file.wav".
    static QString DefaultWaveFile();

    // The window's handlers.
    void cmdPath_Click();
    void cmdRecord_Click();
    void cmdStopRec_Click();
    void cmdPauseIn_Click();
    void cmdUnPauseIn_Click();
    void cmdPlay_Click();
    void cmdStop_Click();
    void cmdPauseOut_Click();
    void cmdUnPauseOut_Click();
    void cmdAdd_Click();
    void cmdHelp_Click();

    WaveRecorder* recorder() const { return m_recorder.get(); }
    // The format record computed from the lists as they stand.
    WAVEFORMATEX currentFormat() const;
    QString logText() const;
    QComboBox* cboDevices() const { return m_cboDevices; }
    QLineEdit* txtAudioFile() const { return m_txtAudioFile; }
    QStatusBar* cStatusBar1() const { return m_cStatusBar1; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void Form_Unload();
    // Appends the time, `message` and a line break to the log.
    void Log(const QString& message);
    // Logs a failed start and shows it in the status bar.
    void LogFailure(const QString& message);
    void chkMeterIn_Click();
    void tmSlider_Timer();

    Services& m_services;
    MainWindowHost& m_host;
    std::unique_ptr<WaveRecorder> m_recorder;
    WAVEFORMATEX m_format;
    bool m_unloaded = false;

    TitleStrip* m_picTitle = nullptr;
    QComboBox* m_cboDevices = nullptr;
    QLabel* m_lblNoDevices = nullptr;
    QLineEdit* m_txtAudioFile = nullptr;
    QPushButton* m_cmdPath = nullptr;
    QComboBox* m_cboBitPerSample = nullptr;
    QComboBox* m_cboSamplesPerSec = nullptr;
    QComboBox* m_cboChannels = nullptr;
    QPushButton* m_cmdRecord = nullptr;
    QPushButton* m_cmdStopRec = nullptr;
    QPushButton* m_cmdPauseIn = nullptr;
    QPushButton* m_cmdUnPauseIn = nullptr;
    QProgressBar* m_prgMeter = nullptr;
    QPushButton* m_cmdPlay = nullptr;
    QPushButton* m_cmdStop = nullptr;
    QPushButton* m_cmdPauseOut = nullptr;
    QPushButton* m_cmdUnPauseOut = nullptr;
    QSlider* m_cSlider1 = nullptr;
    QLabel* m_lblCurrentPositionSec = nullptr;
    QLabel* m_lbTotalLengthSec = nullptr;
    QPushButton* m_cmdAdd = nullptr;
    QPushButton* m_cmdExit = nullptr;
    QStatusBar* m_cStatusBar1 = nullptr;
    QPlainTextEdit* m_txtResults = nullptr;
    QCheckBox* m_chkMeterIn = nullptr;
    QCheckBox* m_chkPreScreen = nullptr;
    QCheckBox* m_chkCutSilence = nullptr;
    QTimer m_tmSlider;
};
