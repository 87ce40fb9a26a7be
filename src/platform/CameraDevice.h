#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

// The video capture component: lists the capture devices, shows the live
// picture of the connected one in its own area (it is the preview widget),
// offers the device's set-up dialogs, and records it, with sound when asked,
// into an AVI file until the user clicks the picture. Every call is made on
// the user-interface thread, and the events arrive there.
class CameraDevice : public QWidget {
    Q_OBJECT
public:
    // CaptureError numbers.
    enum ErrorNumber {
        NotConnected = 1,
        DeviceBusy = 2,
        FileNotWritable = 3,
        NoCaptureFile = 4,
        DeviceLost = 5,
        CaptureFailed = 6,
        SoundUnavailable = 7,
        ProgramMissing = 8,
        DeviceNotAllowed = 9,
        AlreadyCapturing = 10,
        DeviceMissing = 11,
    };

    using QWidget::QWidget;
    ~CameraDevice() override = default;

    // The names of the capture devices, in device order (the same order
    // Connect's index counts in).
    virtual QStringList Drivers() = 0;
    // Connects the device and shows its live picture. Failures arrive as
    // CaptureError.
    virtual void Connect(int index) = 0;
    // Stops the picture and lets go of the device; a capture under way is
    // ended and its file completed. Harmless when nothing is connected.
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;

    // The connected device's dialogs: its picture formats (sizes and rates),
    // its inputs, the AVI's video compression, and the sound's format. What
    // is chosen applies to the next capture (the picture formats and inputs
    // show at once in the preview).
    virtual void ShowFormatDialog() = 0;
    virtual void ShowSourceDialog() = 0;
    virtual void ShowCompressionDialog() = 0;
    virtual void ShowAudioFormatDialog() = 0;

    // The file the next capture writes.
    virtual void SetCaptureFile(const QString& path) = 0;
    // Records into the capture file until the capture is stopped:
    //   previewRate        frames per second of the preview while capturing
    //   useTimeLimit       stop by itself after timeLimitSeconds
    //   captureAudio       record the desktop's default sound input as well
    //   stopOnEscape       the Escape key over the picture stops
    //   stopOnClick        a mouse click on the picture stops
    //   previewCapturing   show the picture while capturing
    //   overwrite          replace an existing file (else CaptureError)
    //   maxSizeMB          stop by itself at this file size (-1: no limit)
    // Returns at once; CaptureDone follows a capture that started.
    virtual void StartCapture(int previewRate, bool useTimeLimit, int timeLimitSeconds,
                              bool captureAudio, bool stopOnEscape, bool stopOnClick,
                              bool previewCapturing, bool overwrite, int maxSizeMB) = 0;
    // Ends the capture under way (as a click on the picture does).
    virtual void StopCapture() = 0;
    virtual bool IsCapturing() const = 0;

signals:
    void CaptureError(int number, const QString& text);
    // The capture ended and its file is complete.
    void CaptureDone(const QString& path);
};
