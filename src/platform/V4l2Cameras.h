#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// One picture format a camera offers: a pixel format at one frame size with
// the frame rates it runs at.
struct CameraMode {
    QString pixelFormat;  // ffmpeg's name for it: "mjpeg", "yuyv422", ...
    QString description;  // the device's words for it
    QSize size;
    QList<double> rates;  // frames per second, highest first
};

// A capture device: a Video4Linux2 node, or the test pattern camera.
struct CameraInfo {
    QString name;  // the card name
    QString path;  // "/dev/video0"; empty for the test camera
    bool testCamera = false;
    QList<CameraMode> modes;
    QStringList inputs;  // the device's inputs ("Camera 1")
};

// The Video4Linux2 nodes that capture video, in device order (video0, video1,
// ..., video10), without their modes. With `withTestCamera` the test pattern
// camera follows them.
QList<CameraInfo> ListCameras(bool withTestCamera);

// Fills the camera's modes and inputs from the device; false when the device
// cannot be opened (the text says why).
bool QueryCamera(CameraInfo& camera, QString* why = nullptr);

// The mode a capture uses when the user chose none: 640x480 where offered
// (compressed formats first), else the first mode; its highest rate up to 30.
int DefaultModeIndex(const QList<CameraMode>& modes);
double DefaultRate(const CameraMode& mode);

// The name of the test pattern camera.
QString TestCameraName();
