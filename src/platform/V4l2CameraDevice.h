#pragma once

#include "CameraCommand.h"
#include "CameraDevice.h"
#include "V4l2Cameras.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QTimer>

// The capture component on Video4Linux2 through the ffmpeg program.
//
// One ffmpeg process at a time reads the device. While previewing it only
// hands scaled RGB frames to this widget through a pipe; to capture, it is
// asked to finish ("q") and a new one opens the device that writes the AVI
// file (with the desktop's default sound input when asked) and hands the same
// preview frames. When the capture ends the file is completed and the preview
// process starts again. A process that is ending is left to finish on its own
// even when this widget goes away, so a capture file is always completed.
//
// With VIDTROVE_TEST_CAMERA=1 a test pattern camera (ffmpeg's testsrc2 at a
// camera's pace) follows the real devices and takes the same path.
class V4l2CameraDevice : public CameraDevice {
    Q_OBJECT
public:
    explicit V4l2CameraDevice(QWidget* parent = nullptr,
                              const QString& ffmpegProgram = QStringLiteral("ffmpeg"));
    ~V4l2CameraDevice() override;

    QStringList Drivers() override;
    void Connect(int index) override;
    void Disconnect() override;
    bool IsConnected() const override { return m_connected; }
    void ShowFormatDialog() override;
    void ShowSourceDialog() override;
    void ShowCompressionDialog() override;
    void ShowAudioFormatDialog() override;
    void SetCaptureFile(const QString& path) override;
    void StartCapture(int previewRate, bool useTimeLimit, int timeLimitSeconds, bool captureAudio,
                      bool stopOnEscape, bool stopOnClick, bool previewCapturing, bool overwrite,
                      int maxSizeMB) override;
    void StopCapture() override;
    bool IsCapturing() const override { return m_wantCapture; }

    // True when VIDTROVE_TEST_CAMERA is 1.
    static bool TestCameraOffered();

    // The settings the next capture uses, and their change (tests, dialogs).
    CameraSettings settings() const { return m_settings; }
    void setSettings(const CameraSettings& settings);
    // The last preview picture and how many have been shown.
    QImage previewImage() const { return m_frame; }
    int framesShown() const { return m_framesShown; }
    // True once the capture process is writing (its first picture arrived).
    bool captureRecording() const { return m_captureRecording; }

signals:
    // A preview picture was shown.
    void previewFrame();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Starts, stops or replaces the reader so that it does what is wanted.
    void sync();
    void startReader(bool capture);
    // Asks the reader to finish; it lives on until it has.
    void retire(QProcess* reader, bool capture);
    void readFrames();
    bool prepareCamera();
    // False (and CaptureError) when no camera is connected.
    bool requireConnection();
    // The chosen mode's place among the connected camera's, or -1.
    int currentMode() const;
    // Starts the preview again with the current choices.
    void restartPreview();

    QString m_program;
    QList<CameraInfo> m_cameras;
    int m_index = -1;
    bool m_connected = false;
    CameraSettings m_settings;
    bool m_settingsChosen = false;

    QString m_captureFile;
    ReaderJob m_captureJob;
    bool m_wantCapture = false;
    bool m_stopOnEscape = false;
    bool m_stopOnClick = true;
    bool m_captureRecording = false;

    QProcess* m_reader = nullptr;
    bool m_readerCapture = false;
    ReaderJob m_readerJob;
    QPointer<QProcess> m_ending;
    QByteArray m_pending;
    QString m_errors;

    QImage m_frame;
    QSize m_frameSize;
    int m_framesShown = 0;
    QElapsedTimer m_captureClock;
    QTimer m_clockTimer;
};
