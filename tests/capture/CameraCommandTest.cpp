/*
 * Checks the pure functions behind the camera: the ffmpeg argument list of the one reader process
 * that feeds both preview and capture, the fitting of the preview size, and the turning of reader
 * error output into a failure number and message. Argument checks join the list with spaces and
 * look for fragments that must or must not appear, so option order matters only inside a fragment.
 */
#include "CameraCommand.h"
#include "CameraDevice.h"

#include <gtest/gtest.h>

namespace {

// A typical V4L2 camera; its name and device path reappear in the expected argument lines and
// failure texts.
CameraInfo Webcam() {
    CameraInfo c;
    c.name = "USB Camera";
    c.path = "/dev/video0";
    c.inputs = {"Camera 1"};
    return c;
}

// Settings whose mode offers only the given rate, with that rate chosen; the pixel format fills
// both of the mode's first two fields.
CameraSettings Mode(const QString& pixelFormat, QSize size = {640, 480}, double rate = 30) {
    CameraSettings s;
    s.mode = CameraMode{pixelFormat, pixelFormat, size, {rate}};
    s.rate = rate;
    return s;
}

QString Joined(const QStringList& arguments) {
    return arguments.join(' ');
}

}  // namespace

TEST(CameraReaderArguments, OneReaderFeedsTheFileAndThePreview) {
    struct Case {
        const char* what;
        CameraSettings settings;
        ReaderJob job;
        QStringList present;
        QStringList absent;
    };
    // Each job is copied from the one before and changed in one place: capture adds a file and
    // drops the preview to 15 fps, then sound is added, then a 30 s and 1 MiB limit.
    ReaderJob preview;
    preview.previewSize = {368, 276};
    preview.previewRate = 30;
    ReaderJob capture = preview;
    capture.captureFile = "/tmp/-x.avi";
    capture.previewRate = 15;
    ReaderJob withSound = capture;
    withSound.captureAudio = true;
    ReaderJob limited = capture;
    limited.timeLimitSeconds = 30;
    limited.maxBytes = 1048576;
    CameraSettings mpeg4 = Mode("yuyv422");
    // Both modes here are raw formats, so the MPEG-4 and uncompressed cases are decided by the
    // compression setting; without one a raw mode is compressed to MJPEG.
    mpeg4.compression = CaptureCompression::Mpeg4;
    CameraSettings raw = Mode("mjpeg");
    raw.compression = CaptureCompression::Uncompressed;

    const Case cases[] = {
        {"preview only",
         Mode("mjpeg"),
         preview,
         {"-f v4l2", "-input_format mjpeg -video_size 640x480 -framerate 30 -i /dev/video0",
          "-vf fps=30,scale=368:276 -pix_fmt rgb24 -f rawvideo pipe:1"},
         {"-f avi", "pulse"}},
        {"camera JPEG stored as it comes",
         Mode("mjpeg"),
         capture,
         {"-map 0:v -c:v copy -f avi -y file:/tmp/-x.avi", "fps=15,scale=368:276"},
         {"pulse", "-t "}},
        {"raw pictures compressed to MJPEG",
         Mode("yuyv422"),
         capture,
         {"-c:v mjpeg -q:v 3 -pix_fmt yuvj420p"},
         {"-c:v copy"}},
        {"MPEG-4 Part 2", mpeg4, capture, {"-c:v mpeg4 -q:v 3 -vtag XVID"}, {}},
        {"uncompressed", raw, capture, {"-c:v rawvideo -pix_fmt yuyv422"}, {"-c:v copy"}},
        {"with the default sound input",
         Mode("mjpeg"),
         withSound,
         {"-f pulse -sample_rate 44100 -channels 2", "-i default", "-map 0:v -map 1:a",
          "-c:a pcm_s16le"},
         {}},
        {"time and size limits", Mode("mjpeg"), limited, {"-t 30 -fs 1048576 -f avi"}, {}},
    };
    // A failing fragment is reported with the case name and the whole joined line.
    for (const Case& c : cases) {
        const QString line = Joined(CameraReaderArguments(Webcam(), c.settings, c.job));
        for (const QString& p : c.present)
            EXPECT_TRUE(line.contains(p)) << c.what << ": " << qPrintable(line);
        for (const QString& a : c.absent)
            EXPECT_FALSE(line.contains(a)) << c.what << ": " << qPrintable(line);
    }
}

TEST(CameraReaderArguments, TheTestCameraIsAPatternAtACamerasPace) {
    CameraInfo test;
    test.name = "test";
    test.testCamera = true;
    // The input is set to 1, yet the expected line is the lavfi pattern at the mode's 320x240 and
    // 15 fps, paced in real time by -re.
    CameraSettings s = Mode("rgb24", {320, 240}, 15);
    s.input = 1;
    ReaderJob job;
    job.previewSize = {320, 240};
    const QString line = Joined(CameraReaderArguments(test, s, job));
    EXPECT_TRUE(line.contains("-re -f lavfi -i smptebars=size=320x240:rate=15"))
        << qPrintable(line);
}

TEST(PreviewSizeFor, KeepsTheShapeWithEvenSides) {
    // The expected sizes fit the picture inside the box and round each side down to even: 640x480
    // is limited by height, 332x249 becoming 332x248; 1280x720 is limited by width, giving
    // 368x206. An empty size gives 2x2.
    EXPECT_EQ(PreviewSizeFor({640, 480}, {369, 249}), QSize(332, 248));
    EXPECT_EQ(PreviewSizeFor({1280, 720}, {369, 249}), QSize(368, 206));
    EXPECT_EQ(PreviewSizeFor({}, {369, 249}), QSize(2, 2));
}

TEST(ClassifyReaderFailure, SaysWhatWentWrong) {
    ReaderJob capture;
    capture.captureFile = "/out/cap.avi";
    capture.captureAudio = true;
    ReaderJob preview;
    struct Case {
        QString output;
        ReaderJob job;
        int number;
        QString start;
    };
    // The cases cover a busy device, a refused device, a missing device, an error naming the
    // capture file, a sound input error, any other error line, and empty output, which is taken as
    // the camera stopping.
    const Case cases[] = {
        {"[video4linux2,v4l2 @ 0x1] ioctl(VIDIOC_STREAMON): Device or resource busy\n"
         "/dev/video0: Device or resource busy\n",
         preview, CameraDevice::DeviceBusy, "The camera USB Camera is in use by another program."},
        {"[video4linux2,v4l2 @ 0x1] Cannot open video device /dev/video0: Permission denied\n",
         preview, CameraDevice::DeviceNotAllowed, "You may not use the camera USB Camera"},
        {"[video4linux2,v4l2 @ 0x1] Cannot open video device /dev/video0: No such file or "
         "directory\n",
         capture, CameraDevice::DeviceMissing, "The camera USB Camera (/dev/video0) is not"},
        {"file:/out/cap.avi: Permission denied\n", capture, CameraDevice::FileNotWritable,
         "The capture file /out/cap.avi cannot be written: file:/out/cap.avi: Permission denied"},
        {"default: No such process\n", capture, CameraDevice::SoundUnavailable,
         "The sound input cannot be recorded (default: No such process)."},
        {"[mjpeg @ 0x2] something odd\nError while decoding stream\n", capture,
         CameraDevice::CaptureFailed, "The capture stopped: Error while decoding stream"},
        {"", preview, CameraDevice::DeviceLost, "The camera USB Camera stopped sending pictures"},
    };
    for (const Case& c : cases) {
        // Only the start of each text is compared.
        const ReaderFailure f = ClassifyReaderFailure(c.output, Webcam(), c.job);
        EXPECT_EQ(f.number, c.number) << qPrintable(c.output);
        EXPECT_TRUE(f.text.startsWith(c.start)) << qPrintable(f.text);
    }
}
