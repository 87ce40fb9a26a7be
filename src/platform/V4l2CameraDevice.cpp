/*
 * Runs one ffmpeg reader process at a time and keeps it in line with two wishes, m_connected and
 * m_wantCapture: Connect, Disconnect, StartCapture, StopCapture and the dialogs change these and
 * call sync(), which keeps, retires or starts the reader. A reader being retired is held in
 * m_ending, and sync() does nothing until that reader's finished handler clears it and calls
 * sync() again, so the next reader opens the device only after the last one has let go. Preview
 * frames arrive as raw RGB24 on the reader's output. readFrames keeps the newest whole frame, and
 * paintEvent draws it fitted to the widget with the recording overlay. Failures are classified
 * from the tail of the reader's error output and reported through CaptureError.
 */
#include "V4l2CameraDevice.h"

#include "CameraDialogs.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace {
// How long a reader may take to finish after "q" before it is killed: a
// capture completes its file first.
constexpr int kPreviewGraceMs = 3000;
constexpr int kCaptureGraceMs = 15000;
// The error output kept for each reader is cut to its last 4000 characters, so the classification
// sees the final messages and a long run does not grow the text without bound.
constexpr qsizetype kErrorTailChars = 4000;

// ShowCompressionDialog converts between a position in this list and CaptureCompression, so the
// order has to follow that type's values.
const QStringList& CompressionNames() {
    static const QStringList names = {
        QStringLiteral("MJPEG (the camera's own JPEG pictures where it sends them)"),
        QStringLiteral("MPEG-4 Part 2 (Xvid compatible)"), QStringLiteral("Uncompressed (YUY2)")};
    return names;
}

// A stored audio rate that is not in this list has no position in it (indexOf gives -1);
// ShowAudioFormatDialog falls back to 44100 for a position outside it.
const QList<int>& AudioRates() {
    static const QList<int> rates = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
    return rates;
}
}  // namespace

V4l2CameraDevice::V4l2CameraDevice(QWidget* parent, const QString& ffmpegProgram)
    : CameraDevice(parent), m_program(ffmpegProgram) {
    // Click focus lets Escape reach keyPressEvent after the picture is clicked; StartCapture also
    // takes focus itself.
    setFocusPolicy(Qt::ClickFocus);
    // paintEvent fills the whole rectangle with black first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_clockTimer.setInterval(500);
    // Repaints twice a second so the REC time on the overlay advances even when no new frame
    // arrives.
    connect(&m_clockTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// retire() takes the reader off this widget (parent cleared), so destroying the widget neither
// deletes nor kills it; a capture still gets the 15 s grace to complete its file.
V4l2CameraDevice::~V4l2CameraDevice() {
    // A reader still running finishes on its own (a capture completes its
    // file); nothing of it refers to this widget any more.
    if (m_reader) {
        QProcess* reader = m_reader;
        m_reader = nullptr;
        retire(reader, m_readerCapture);
    }
}

bool V4l2CameraDevice::TestCameraOffered() {
    // Only the exact text "1" offers the test camera; any other value, such as "true", does not.
    return qEnvironmentVariable("VIDTROVE_TEST_CAMERA") == QLatin1String("1");
}

QStringList V4l2CameraDevice::Drivers() {
    // The list is read again on every call, while m_index keeps naming a camera by its position in
    // it.
    m_cameras = ListCameras(TestCameraOffered());
    QStringList names;
    for (const CameraInfo& c : m_cameras) names << c.name;
    return names;
}

// Lists the cameras if none are known yet, checks m_index, then asks the camera afresh for its
// modes and inputs (QueryCamera clears both first). On any failure it emits CaptureError and
// returns false, leaving m_connected untouched.
bool V4l2CameraDevice::prepareCamera() {
    if (m_cameras.isEmpty())
        Drivers();
    if (m_index < 0 || m_index >= m_cameras.size()) {
        emit CaptureError(DeviceMissing,
                          QStringLiteral("No camera was found. Connect a camera, check that you "
                                         "may use it, and open this window again."));
        return false;
    }
    CameraInfo& camera = m_cameras[m_index];
    QString why;
    if (!QueryCamera(camera, &why)) {
        // Matching without the first letter catches "Permission" and "permission" alike in the
        // error text.
        const bool denied = why.contains(QLatin1String("ermission"));
        emit CaptureError(denied ? DeviceNotAllowed : DeviceMissing,
                          denied ? QStringLiteral("You may not use the camera %1 (%2): ask to be "
                                                  "made a member of the video group.")
                                       .arg(camera.name, camera.path)
                                 : QStringLiteral("The camera %1 (%2) cannot be opened: %3")
                                       .arg(camera.name, camera.path, why));
        return false;
    }
    if (camera.modes.isEmpty()) {
        emit CaptureError(DeviceLost,
                          QStringLiteral("The camera %1 offers no picture format this program "
                                         "can read.")
                              .arg(camera.name));
        return false;
    }
    // Defaults are taken when nothing was chosen, or when the chosen format and size are no longer
    // among the camera's modes. For example, with YUYV and MJPEG both at 640x480, the MJPEG mode
    // is taken, with the first rate at or below 30.
    if (!m_settingsChosen || currentMode() < 0) {
        m_settings.mode = camera.modes.at(DefaultModeIndex(camera.modes));
        m_settings.rate = DefaultRate(m_settings.mode);
        m_settings.input = 0;
    }
    return true;
}

void V4l2CameraDevice::Connect(int index) {
    // A second Connect while connected is ignored, so changing cameras needs Disconnect first.
    if (m_connected)
        return;
    // Choices made for one camera are kept only when the same camera is connected again.
    if (m_index != index)
        m_settingsChosen = false;
    m_index = index;
    if (!prepareCamera())
        return;
    m_connected = true;
    // The old picture is dropped so the widget shows "Starting the camera..." until the new
    // reader's first frame.
    m_frame = QImage();
    update();
    sync();
}

void V4l2CameraDevice::Disconnect() {
    m_connected = false;
    // Dropping the capture wish too means sync() retires whichever reader runs, with the capture
    // grace if it is a capture.
    m_wantCapture = false;
    m_clockTimer.stop();
    sync();
    m_frame = QImage();
    update();
}

void V4l2CameraDevice::setSettings(const CameraSettings& settings) {
    m_settings = settings;
    m_settingsChosen = true;
}

void V4l2CameraDevice::SetCaptureFile(const QString& path) {
    m_captureFile = path;
}

void V4l2CameraDevice::StartCapture(int previewRate, bool useTimeLimit, int timeLimitSeconds,
                                    bool captureAudio, bool stopOnEscape, bool stopOnClick,
                                    bool previewCapturing, bool overwrite, int maxSizeMB) {
    if (m_wantCapture) {
        emit CaptureError(AlreadyCapturing, QStringLiteral("A capture is already running."));
        return;
    }
    if (!requireConnection())
        return;
    if (m_captureFile.trimmed().isEmpty()) {
        emit CaptureError(NoCaptureFile, QStringLiteral("No capture file was given."));
        return;
    }
    // This check has to come before the probe below, because opening the probe creates the file.
    if (!overwrite && QFileInfo::exists(m_captureFile)) {
        emit CaptureError(FileNotWritable,
                          QStringLiteral("The capture file %1 already exists.").arg(m_captureFile));
        return;
    }
    if (QFileInfo(m_captureFile).isDir()) {
        emit CaptureError(FileNotWritable,
                          QStringLiteral("The capture file %1 cannot be written: it is a folder.")
                              .arg(m_captureFile));
        return;
    }
    // QFile's WriteOnly open creates or empties the file. If the capture then records nothing, the
    // finished handler removes the empty file.
    QFile probe(m_captureFile);
    if (!probe.open(QIODevice::WriteOnly)) {
        emit CaptureError(FileNotWritable,
                          QStringLiteral("The capture file %1 cannot be written: %2")
                              .arg(m_captureFile, probe.errorString()));
        return;
    }
    probe.close();

    m_captureJob = ReaderJob{};
    if (previewCapturing)
        m_captureJob.previewSize = PreviewSizeFor(m_settings.mode.size, size());
    // A preview rate of zero or less becomes 15.
    m_captureJob.previewRate = previewRate > 0 ? previewRate : 15;
    m_captureJob.captureFile = m_captureFile;
    m_captureJob.captureAudio = captureAudio;
    // A limit of zero or less becomes one second; 0 in the job means no limit.
    m_captureJob.timeLimitSeconds = useTimeLimit ? qMax(1, timeLimitSeconds) : 0;
    // For example, 100 MB gives 104,857,600 bytes. The cast to qint64 before multiplying keeps
    // sizes of 2048 MB and more from overflowing int.
    m_captureJob.maxBytes = maxSizeMB > 0 ? qint64(maxSizeMB) * 1024 * 1024 : 0;
    m_stopOnEscape = stopOnEscape;
    m_stopOnClick = stopOnClick;
    m_wantCapture = true;
    // Recording counts as started only when the capture reader's first frame arrives (readFrames);
    // until then the overlay says "Starting the capture...".
    m_captureRecording = false;
    m_captureClock.start();
    m_clockTimer.start();
    // Focus is needed so that an Escape press reaches keyPressEvent while stopOnEscape is set.
    setFocus();
    update();
    sync();
}

void V4l2CameraDevice::StopCapture() {
    if (!m_wantCapture)
        return;
    // sync() then sends the capture reader "q". Its finished handler reports CaptureDone or the
    // error and starts the preview again.
    m_wantCapture = false;
    update();
    sync();
}

// --- the reader --------------------------------------------------------------

void V4l2CameraDevice::sync() {
    // Each finished or start-failure handler clears m_ending and calls sync() again, so the wanted
    // reader starts only once the old one has gone.
    if (m_ending)
        return;  // the device is free again once it has finished
    if (m_reader) {
        // The running reader stays only if the device is still wanted and its kind (preview or
        // capture) matches the wish.
        if (m_connected && m_readerCapture == m_wantCapture)
            return;
        QProcess* reader = m_reader;
        m_reader = nullptr;
        // No new reader starts here: the retired one's finished handler calls sync(), which starts
        // it. For example, while a preview runs, StartCapture retires it, and the preview's end
        // starts the capture reader.
        retire(reader, m_readerCapture);
        return;
    }
    if (m_connected)
        startReader(m_wantCapture);
}

void V4l2CameraDevice::startReader(bool capture) {
    // A capture uses the job StartCapture built. A preview gets a size fitted to the widget and
    // the camera's rate capped at 30.
    ReaderJob job = capture ? m_captureJob : ReaderJob{};
    if (!capture) {
        job.previewSize = PreviewSizeFor(m_settings.mode.size, size());
        job.previewRate = qMin(m_settings.rate, 30.0);
    }
    // The camera is copied so that the handlers below classify failures against the camera as it
    // was when this reader started.
    const CameraInfo camera = m_cameras.at(m_index);
    m_readerJob = job;
    // Leftover bytes of a partial frame from the last reader would shift every frame of this one,
    // so they are dropped.
    m_pending.clear();
    m_errors.clear();
    m_frameSize = job.previewSize;

    auto* reader = new QProcess(this);
    // Shared by the error-output and finished handlers; each holds a copy of the pointer, so the
    // text lives as long as they do.
    auto errors = std::make_shared<QString>();
    reader->setProcessChannelMode(QProcess::SeparateChannels);
    connect(reader, &QProcess::readyReadStandardOutput, this, [this, reader] {
        // Output from a reader that is no longer current is read and thrown away, so it does not
        // pile up while that reader finishes.
        if (reader == m_reader)
            readFrames();
        else
            reader->readAllStandardOutput();
    });
    connect(reader, &QProcess::readyReadStandardError, this, [reader, errors] {
        *errors += QString::fromLocal8Bit(reader->readAllStandardError());
        if (errors->size() > kErrorTailChars)
            *errors = errors->right(kErrorTailChars);
    });
    connect(reader, &QProcess::finished, this, [this, reader, capture, camera, job, errors] {
        *errors += QString::fromLocal8Bit(reader->readAllStandardError());
        // Must be worked out before m_reader is cleared below; a retired reader is one that was
        // asked to end, not one that ended by itself.
        const bool retired = reader != m_reader;
        m_errors = *errors;
        if (reader == m_ending)
            m_ending = nullptr;
        if (reader == m_reader)
            m_reader = nullptr;
        if (capture) {
            // Success needs a normal exit, exit code 0 and a non-empty file.
            const bool ok = reader->exitStatus() == QProcess::NormalExit &&
                            reader->exitCode() == 0 && QFileInfo(job.captureFile).size() > 0;
            if (!retired)  // it ended by itself: the time or size limit, or a failure
                m_wantCapture = false;
            // The overlay and its clock stop only when no capture is wanted any more, whether it
            // was stopped or ended by itself.
            if (!m_wantCapture) {
                m_captureRecording = false;
                m_clockTimer.stop();
            }
            if (ok) {
                emit CaptureDone(job.captureFile);
            } else {
                // A capture that recorded nothing leaves no empty file behind.
                if (QFileInfo(job.captureFile).size() == 0)
                    QFile::remove(job.captureFile);
                const ReaderFailure f = ClassifyReaderFailure(*errors, camera, job);
                emit CaptureError(f.number, f.text);
            }
        } else if (!retired) {
            // The preview ended by itself: the device failed or went away.
            m_connected = false;
            m_frame = QImage();
            const ReaderFailure f = ClassifyReaderFailure(*errors, camera, job);
            emit CaptureError(f.number, f.text);
        }
        // Retired readers are deleted through the connection retire() made, so only the current
        // reader is deleted here.
        if (!retired)
            reader->deleteLater();
        update();
        // After a capture ends, this starts the preview again when the device is still connected.
        sync();
    });
    connect(reader, &QProcess::errorOccurred, this,
            [this, reader, capture](QProcess::ProcessError e) {
                // Only a failed start is handled here; a reader that started reaches the finished
                // handler instead.
                if (e != QProcess::FailedToStart)
                    return;
                if (reader == m_reader)
                    m_reader = nullptr;
                if (reader == m_ending)
                    m_ending = nullptr;
                // Disconnecting keeps sync() from starting the missing program again and again.
                m_connected = false;
                if (capture)
                    m_wantCapture = false;
                m_clockTimer.stop();
                reader->deleteLater();
                update();
                emit CaptureError(ProgramMissing,
                                  QStringLiteral("The ffmpeg program could not be started (%1): %2")
                                      .arg(m_program, reader->errorString()));
            });
    // m_reader is set before start() so that the handlers, including the start-failure one,
    // recognise this reader as the current one.
    m_reader = reader;
    m_readerCapture = capture;
    if (capture)
        m_captureClock.start();
    reader->start(m_program, CameraReaderArguments(camera, m_settings, job));
}

void V4l2CameraDevice::retire(QProcess* reader, bool capture) {
    // sync() waits while m_ending is set. m_ending is a QPointer, so it becomes null on its own
    // once the process object is deleted.
    m_ending = reader;
    // The process object now belongs to itself: it outlives this widget if
    // need be, and goes when the process has ended.
    reader->setParent(nullptr);
    connect(reader, &QProcess::finished, reader, &QObject::deleteLater);
    // The timer is tied to the reader, so it goes away with the reader if that ends first.
    // Otherwise the reader is killed after 3 s for a preview or 15 s for a capture.
    QTimer::singleShot(capture ? kCaptureGraceMs : kPreviewGraceMs, reader, [reader] {
        if (reader->state() != QProcess::NotRunning)
            reader->kill();
    });
    // A reader that has already ended gets no finished signal to wait for, so it is deleted now
    // and the device counts as free.
    if (reader->state() == QProcess::NotRunning) {
        reader->deleteLater();
        m_ending = nullptr;
        return;
    }
    // "q" on its input asks ffmpeg to finish; a capture completes its file before it exits.
    reader->write("q");
}

void V4l2CameraDevice::readFrames() {
    m_pending += m_reader->readAllStandardOutput();
    // RGB24 uses three bytes per pixel. For example, 320x240 makes 230,400 bytes per frame. The
    // cast before multiplying keeps large sizes from overflowing int.
    const qsizetype frameBytes = qsizetype(m_frameSize.width()) * m_frameSize.height() * 3;
    if (frameBytes <= 0 || m_pending.size() < frameBytes)
        return;
    // Only the newest whole frame is shown. For example, with 500,000 bytes pending, two frames
    // are complete: the second, starting at byte 230,400, is shown, and the last 39,200 bytes wait
    // for the next read.
    const qsizetype frames = m_pending.size() / frameBytes;
    const auto* last =
        reinterpret_cast<const uchar*>(m_pending.constData()) + (frames - 1) * frameBytes;
    m_frame = QImage(last, m_frameSize.width(), m_frameSize.height(), m_frameSize.width() * 3,
                     QImage::Format_RGB888)
                  .copy();
    m_pending.remove(0, frames * frameBytes);
    ++m_framesShown;
    // The capture reader's first frame marks the start of recording and restarts the clock.
    if (m_readerCapture && !m_captureRecording) {
        m_captureRecording = true;
        m_captureClock.start();
    }
    update();
    emit previewFrame();
}

// --- the dialogs -------------------------------------------------------------

bool V4l2CameraDevice::requireConnection() {
    if (m_connected)
        return true;
    emit CaptureError(NotConnected,
                      QStringLiteral("No camera is connected: choose a device and click Connect."));
    return false;
}

int V4l2CameraDevice::currentMode() const {
    // Callers must have a valid m_index (after prepareCamera or requireConnection). The match is
    // on pixel format and size only; the rate is not compared.
    const QList<CameraMode>& modes = m_cameras.at(m_index).modes;
    for (int i = 0; i < modes.size(); ++i)
        if (modes[i].pixelFormat == m_settings.mode.pixelFormat &&
            modes[i].size == m_settings.mode.size)
            return i;
    return -1;
}

void V4l2CameraDevice::restartPreview() {
    // The new choice shows in the preview at once; a capture keeps going.
    if (m_reader && !m_readerCapture) {
        QProcess* reader = m_reader;
        m_reader = nullptr;
        retire(reader, false);
    }
    // After a retire this usually waits; the retired reader's finished handler starts the new
    // preview with the new settings.
    sync();
}

void V4l2CameraDevice::ShowFormatDialog() {
    if (!requireConnection())
        return;
    const CameraInfo& camera = m_cameras.at(m_index);
    CameraFormatDialog dialog(camera.modes, currentMode(), m_settings.rate, this);
    if (dialog.exec() != QDialog::Accepted || dialog.modeIndex() < 0)
        return;
    m_settings.mode = camera.modes.at(dialog.modeIndex());
    // A rate of zero or less from the dialog means the mode's default rate.
    m_settings.rate = dialog.rate() > 0 ? dialog.rate() : DefaultRate(m_settings.mode);
    m_settingsChosen = true;
    restartPreview();
}

void V4l2CameraDevice::ShowSourceDialog() {
    if (!requireConnection())
        return;
    const CameraInfo& camera = m_cameras.at(m_index);
    CameraChoiceDialog dialog(QStringLiteral("frmCameraSource"), QStringLiteral("Video Source"),
                              this);
    QComboBox* input = dialog.addChoice(QStringLiteral("cboInput"), QStringLiteral("Input:"),
                                        camera.inputs, m_settings.input);
    dialog.addNote(QStringLiteral("The inputs of %1.").arg(camera.name));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The input is stored by its position in the camera's list of inputs.
    m_settings.input = input->currentIndex();
    m_settingsChosen = true;
    restartPreview();
}

void V4l2CameraDevice::ShowCompressionDialog() {
    // No connection is needed: this only changes the settings the next capture uses.
    CameraChoiceDialog dialog(QStringLiteral("frmCameraCompression"),
                              QStringLiteral("Video Compression"), this);
    QComboBox* codec =
        dialog.addChoice(QStringLiteral("cboCompression"), QStringLiteral("Compression:"),
                         CompressionNames(), int(m_settings.compression));
    dialog.addNote(QStringLiteral("Applies to the next capture."));
    if (dialog.exec() == QDialog::Accepted)
        m_settings.compression = CaptureCompression(codec->currentIndex());
}

void V4l2CameraDevice::ShowAudioFormatDialog() {
    CameraChoiceDialog dialog(QStringLiteral("frmCameraAudioFormat"),
                              QStringLiteral("Audio Format"), this);
    QStringList rates;
    for (int r : AudioRates()) rates << QStringLiteral("%1 Hz").arg(r);
    QComboBox* rate =
        dialog.addChoice(QStringLiteral("cboSampleRate"), QStringLiteral("Sample rate:"), rates,
                         int(AudioRates().indexOf(m_settings.audioRate)));
    QComboBox* channels = dialog.addChoice(
        QStringLiteral("cboChannels"), QStringLiteral("Channels:"),
        {QStringLiteral("Mono"), QStringLiteral("Stereo")}, m_settings.audioChannels == 1 ? 0 : 1);
    dialog.addNote(
        QStringLiteral("The sound comes from the desktop's default input device; "
                       "it is stored as 16-bit PCM."));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // value() gives 44100 for a position outside the list, such as -1 when nothing is selected.
    m_settings.audioRate = AudioRates().value(rate->currentIndex(), 44100);
    m_settings.audioChannels = channels->currentIndex() == 0 ? 1 : 2;
}

// --- the picture -------------------------------------------------------------

void V4l2CameraDevice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!m_frame.isNull()) {
        // For example, a 640x480 frame in an 800x500 widget is drawn 666x500 at x = 67, leaving
        // black bars at the sides.
        const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                           fitted);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_frame);
    } else {
        p.setPen(QColor(160, 160, 160));
        p.drawText(rect(), Qt::AlignCenter,
                   m_connected ? QStringLiteral("Starting the camera...")
                               : QStringLiteral("No camera connected"));
    }
    if (!m_wantCapture)
        return;
    // While capturing: a red mark with the time, and how to stop.
    const int line = fontMetrics().height() + 6;
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, width(), line), QColor(0, 0, 0, 150));
    p.setBrush(QColor(220, 30, 30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(line / 2 + 2, line / 2), line / 4, line / 4);
    p.setPen(Qt::white);
    // For example, 3725 seconds are shown as "REC 1:02:05".
    const qint64 seconds = m_captureRecording ? m_captureClock.elapsed() / 1000 : 0;
    p.drawText(QRect(line + 4, 0, width() - line - 8, line), Qt::AlignVCenter | Qt::AlignLeft,
               m_captureRecording ? QStringLiteral("REC %1:%2:%3")
                                        .arg(seconds / 3600)
                                        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                                        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                                  : QStringLiteral("Starting the capture..."));
    if (m_stopOnClick) {
        p.fillRect(QRect(0, height() - line, width(), line), QColor(0, 0, 0, 150));
        p.drawText(QRect(0, height() - line, width(), line), Qt::AlignCenter,
                   QStringLiteral("Click the picture to stop"));
    }
}

void V4l2CameraDevice::mousePressEvent(QMouseEvent* event) {
    // A click stops the capture only when that capture asked for it; otherwise the click goes to
    // the base class.
    if (m_wantCapture && m_stopOnClick && event->button() == Qt::LeftButton) {
        StopCapture();
        return;
    }
    CameraDevice::mousePressEvent(event);
}

void V4l2CameraDevice::keyPressEvent(QKeyEvent* event) {
    // Escape stops the capture only when the capture asked for it; other keys go to the base
    // class.
    if (m_wantCapture && m_stopOnEscape && event->key() == Qt::Key_Escape) {
        StopCapture();
        return;
    }
    CameraDevice::keyPressEvent(event);
}
