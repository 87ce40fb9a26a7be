/*
 * Finds the Video4Linux2 capture devices under /dev and asks each one, through ioctl calls on a
 * short-lived descriptor, which picture formats, sizes, frame rates and inputs it offers, turning
 * each format into ffmpeg's name for it. ListCameras only names the devices. QueryCamera fills in
 * one camera's modes and inputs when it is about to be used, and DefaultModeIndex and DefaultRate
 * pick the starting choice from those modes. With withTestCamera set, a test camera with fixed
 * modes follows the real ones.
 */
#include "V4l2Cameras.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Retries a call that a signal interrupted (EINTR). The enumeration loops stop at the first
// failing call, so an interruption would otherwise end a list early.
int Ioctl(int fd, unsigned long request, void* arg) {
    int r;
    do {
        r = ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
}

// Closes the descriptor when it goes out of scope.
class Fd {
public:
    // O_CLOEXEC keeps the descriptor from being inherited by the ffmpeg processes started later.
    explicit Fd(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Formats without an ffmpeg name give an empty string, and QueryCamera skips them, so a camera
// that offers only such formats ends up with no modes.
QString FfmpegPixelFormat(quint32 fourcc) {
    switch (fourcc) {
        case V4L2_PIX_FMT_MJPEG:
        case V4L2_PIX_FMT_JPEG:
            return QStringLiteral("mjpeg");
        case V4L2_PIX_FMT_YUYV:
            return QStringLiteral("yuyv422");
        case V4L2_PIX_FMT_UYVY:
            return QStringLiteral("uyvy422");
        case V4L2_PIX_FMT_NV12:
            return QStringLiteral("nv12");
        case V4L2_PIX_FMT_YUV420:
            return QStringLiteral("yuv420p");
        case V4L2_PIX_FMT_RGB24:
            return QStringLiteral("rgb24");
        case V4L2_PIX_FMT_BGR24:
            return QStringLiteral("bgr24");
        case V4L2_PIX_FMT_GREY:
            return QStringLiteral("gray");
        case V4L2_PIX_FMT_H264:
            return QStringLiteral("h264");
        default:
            return QString();
    }
}

// DefaultModeIndex prefers modes in these formats.
bool Compressed(const QString& pixelFormat) {
    return pixelFormat == QLatin1String("mjpeg") || pixelFormat == QLatin1String("h264");
}

// A device that gives a size range instead of a list is offered whichever of these sizes lie
// within the range.
const QList<QSize>& CommonSizes() {
    static const QList<QSize> sizes = {{160, 120},  {320, 240},  {640, 480},  {800, 600},
                                       {1024, 768}, {1280, 720}, {1920, 1080}};
    return sizes;
}

// A frame interval is a fraction of a second, so the rate is denominator divided by numerator:
// 1/30 gives 30. For a range, the shortest interval is the fastest rate. For example, 1/60 to 1/5
// gives 60, 30, 25, 15, 10 and 5. An interval with a zero numerator falls back to 30 or 1.
QList<double> Rates(int fd, quint32 fourcc, const QSize& size) {
    QList<double> rates;
    v4l2_frmivalenum ival{};
    ival.pixel_format = fourcc;
    ival.width = quint32(size.width());
    ival.height = quint32(size.height());
    for (ival.index = 0; Ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &ival) == 0; ++ival.index) {
        if (ival.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            if (ival.discrete.numerator > 0)
                rates << double(ival.discrete.denominator) / ival.discrete.numerator;
        } else {
            const v4l2_frmival_stepwise& s = ival.stepwise;
            const double fastest =
                s.min.numerator ? double(s.min.denominator) / s.min.numerator : 30;
            const double slowest =
                s.max.numerator ? double(s.max.denominator) / s.max.numerator : 1;
            for (double r : {fastest, 30.0, 25.0, 15.0, 10.0, 5.0})
                if (r <= fastest && r >= slowest && !rates.contains(r))
                    rates << r;
            // A range is reported once, at index 0, so the enumeration stops here.
            break;
        }
    }
    // A size the device reports no rates for is offered at 30.
    if (rates.isEmpty())
        rates << 30;
    // Fastest first, with repeated rates removed; DefaultRate relies on this order.
    std::sort(rates.begin(), rates.end(), std::greater<double>());
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
    return rates;
}

}  // namespace

QString TestCameraName() {
    return QStringLiteral("Vidtrove Test Camera (test pattern)");
}

QList<CameraInfo> ListCameras(bool withTestCamera) {
    QList<CameraInfo> cameras;
    QList<QPair<int, QString>> nodes;
    const QStringList names =
        QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System);
    for (const QString& name : names) {
        bool ok = false;
        // The text after "video" must be a number. Sorting by that number puts video2 before
        // video10, which sorting by name would not.
        const int number = name.mid(5).toInt(&ok);
        if (ok)
            nodes.append({number, QStringLiteral("/dev/") + name});
    }
    std::sort(nodes.begin(), nodes.end());
    for (const auto& [number, path] : nodes) {
        Fd fd(path);
        if (fd.get() < 0)
            continue;
        v4l2_capability cap{};
        if (Ioctl(fd.get(), VIDIOC_QUERYCAP, &cap) != 0)
            continue;
        // device_caps, when the device provides it, describes this node alone, while capabilities
        // covers the whole device. Nodes that cannot capture video are skipped.
        const quint32 caps =
            (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE))
            continue;
        CameraInfo camera;
        camera.name = QString::fromUtf8(reinterpret_cast<const char*>(cap.card)).trimmed();
        if (camera.name.isEmpty())
            camera.name = path;
        camera.path = path;
        cameras << camera;
    }
    if (withTestCamera) {
        CameraInfo test;
        test.name = TestCameraName();
        test.testCamera = true;
        cameras << test;
    }
    return cameras;
}

bool QueryCamera(CameraInfo& camera, QString* why) {
    // Both lists are cleared first, so calling this again replaces the modes and inputs instead of
    // adding to them.
    camera.modes.clear();
    camera.inputs.clear();
    if (camera.testCamera) {
        for (const QSize& size : {QSize(320, 240), QSize(640, 480), QSize(1280, 720)})
            camera.modes << CameraMode{
                QStringLiteral("rgb24"), QStringLiteral("RGB 24 bit"), size, {30, 25, 15}};
        camera.inputs << QStringLiteral("Test pattern") << QStringLiteral("Colour bars");
        return true;
    }
    Fd fd(camera.path);
    if (fd.get() < 0) {
        // why may be null; errno still holds the open() failure here.
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    v4l2_fmtdesc desc{};
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (desc.index = 0; Ioctl(fd.get(), VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index) {
        const QString pixelFormat = FfmpegPixelFormat(desc.pixelformat);
        if (pixelFormat.isEmpty())
            continue;
        const QString description =
            QString::fromUtf8(reinterpret_cast<const char*>(desc.description)).trimmed();
        QList<QSize> sizes;
        v4l2_frmsizeenum fs{};
        fs.pixel_format = desc.pixelformat;
        for (fs.index = 0; Ioctl(fd.get(), VIDIOC_ENUM_FRAMESIZES, &fs) == 0; ++fs.index) {
            if (fs.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                sizes << QSize(int(fs.discrete.width), int(fs.discrete.height));
            } else {
                const v4l2_frmsize_stepwise& s = fs.stepwise;
                for (const QSize& c : CommonSizes())
                    if (quint32(c.width()) >= s.min_width && quint32(c.width()) <= s.max_width &&
                        quint32(c.height()) >= s.min_height && quint32(c.height()) <= s.max_height)
                        sizes << c;
                break;
            }
        }
        for (const QSize& size : sizes)
            camera.modes << CameraMode{pixelFormat, description, size,
                                       Rates(fd.get(), desc.pixelformat, size)};
    }
    v4l2_input input{};
    for (input.index = 0; Ioctl(fd.get(), VIDIOC_ENUMINPUT, &input) == 0; ++input.index)
        camera.inputs << QString::fromUtf8(reinterpret_cast<const char*>(input.name)).trimmed();
    // A device that lists no inputs gets one entry, so the input choice always has something to
    // show.
    if (camera.inputs.isEmpty())
        camera.inputs << QStringLiteral("Camera");
    return true;
}

// Takes the first 640x480 mode, or a compressed 640x480 mode after it when the first one is not
// compressed. For example, YUYV at index 0 and MJPEG at index 3, both 640x480, give 3. Without any
// 640x480 mode the result is 0, and for no modes it is -1.
int DefaultModeIndex(const QList<CameraMode>& modes) {
    int best = -1;
    for (int i = 0; i < modes.size(); ++i) {
        if (modes[i].size != QSize(640, 480))
            continue;
        if (best < 0 || (Compressed(modes[i].pixelFormat) && !Compressed(modes[best].pixelFormat)))
            best = i;
    }
    return best >= 0 ? best : (modes.isEmpty() ? -1 : 0);
}

double DefaultRate(const CameraMode& mode) {
    // Rates run fastest first, so this is the fastest rate not above 30, with a hair of slack for
    // rounding: {60, 30, 15} gives 30. When every rate is above 30 the slowest is taken, so {60,
    // 50} gives 50. No rates give 30.
    for (double r : mode.rates)
        if (r <= 30.0001)
            return r;
    return mode.rates.isEmpty() ? 30 : mode.rates.last();
}
