/*
 * Builds the audio recorder dialog by hand at fixed positions and owns one WaveRecorder: the one
 * the Services factory makes, else a PulseWaveRecorder. Each button becomes one call on that
 * recorder, and each call writes a timestamped line to the hidden log. Construction runs
 * buildControls, which creates every widget and wires the signals, and then Form_Load, which fills
 * in the defaults and the device list. Form_Unload is reached from closeEvent or the destructor,
 * and its stop-and-close sequence runs only once. The format is read from the three lists again at
 * each Record press, and a 100 ms timer polls the playback position while a file plays.
 */
#include "frmMicRecorder.h"

#include "CaptureFiles.h"
#include "GradientFill.h"
#include "ImageLists.h"
#include "MainWindowHost.h"
#include "Messages.h"
#include "Options.h"
#include "PulseWaveRecorder.h"
#include "Services.h"
#include "Shell.h"
#include "TitleStrip.h"
#include "WidgetHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTime>

#include <cmath>

namespace {
// The window has a fixed client size. kInner is the width left between the two 12-pixel margins,
// 460 − 24 = 436 pixels, and most rows of controls span it.
constexpr int kWidth = 460;
constexpr int kHeight = 452;
constexpr int kLeft = 12;
constexpr int kInner = kWidth - 2 * kLeft;

// Draws the Record button's icon at run time: an antialiased red disc with a darker rim on a
// transparent 24×24 pixmap.
QIcon RecordIcon() {
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(140, 0, 0));
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QRectF(4.5, 4.5, 15, 15));
    return QIcon(picture);
}

// The system's time with seconds, without a time zone.
QString TimeNow() {
    // Starts from the locale's long time format, which carries seconds. Each 't' (the time-zone
    // letter in Qt's format strings) is removed, and the space it leaves is trimmed.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale().toString(QTime::currentTime(), format.trimmed());
}
}  // namespace

// Worked example of the derived fields: 16 bits stereo at 44100 gives nBlockAlign 2 × 16 / 8 = 4
// bytes per sample frame and nAvgBytesPerSec 44100 × 4 = 176400. For 8-bit mono the integer
// division gives a block align of 1.
WAVEFORMATEX frmMicRecorder::RecordingFormat(int bits, int samplesPerSec, bool stereo) {
    WAVEFORMATEX f;
    f.wFormatTag = 1;
    f.nChannels = stereo ? 2 : 1;
    f.nSamplesPerSec = samplesPerSec;
    f.wBitsPerSample = bits;
    f.nBlockAlign = f.nChannels * f.wBitsPerSample / 8;
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    f.cbSize = 0;
    return f;
}

// Form_Load writes this value into txtAudioFile, replacing the placeholder path that buildControls
// sets.
QString frmMicRecorder::DefaultWaveFile() {
    return FileInUserFolder(QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
                            QStringLiteral("wave_file.wav"));
}

// The order of steps matters. The recorder must exist before buildControls, which connects its
// MeterLevel, DoneRecord and DonePlay signals, and the controls must exist before Form_Load fills
// them. WA_DeleteOnClose makes a close delete the window, so the destructor follows closeEvent,
// and m_unloaded turns that second Form_Unload into a no-op.
frmMicRecorder::frmMicRecorder(Services& services, MainWindowHost& host, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_services(services),
      m_host(host) {
    setObjectName(QStringLiteral("g_frmMicRecorder"));
    setWindowTitle(QStringLiteral("Audio Recorder"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetFormIcon(this, QStringLiteral("AAA"), true);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    // When the Services factory is set it decides which recorder is used; otherwise a
    // PulseWaveRecorder is built here.
    m_recorder = m_services.createWaveRecorder ? m_services.createWaveRecorder()
                                               : std::make_unique<PulseWaveRecorder>();
    buildControls();
    setFixedSize(kWidth, kHeight);
    // Centres the window on the primary screen's usable area. With no screen, the position is left
    // to the window system.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Form_Load();
}

// Covers destruction that happens without a close event. If a close already ran, Form_Unload
// returns at once.
frmMicRecorder::~frmMicRecorder() {
    Form_Unload();
}

void frmMicRecorder::buildControls() {
    m_picTitle = new TitleStrip(QStringLiteral("AudioRecorder"),
                                QStringLiteral("Record audio from any audio device to a standard "
                                               "PCM wav files."),
                                true, this);
    m_picTitle->setGeometry(0, 0, kWidth, 58);

    // Small makers for the repeated widgets. Each creates its widget with the dialog as parent, so
    // Qt deletes it with the window.
    auto label = [this](const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setGeometry(x, y, w, 18);
        return l;
    };
    auto combo = [this](const char* name, const QStringList& items, int x, int y, int w) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        c->setGeometry(x, y, w, 24);
        return c;
    };
    auto button = [this](const QString& text, const char* name, int x, int y, int w, int h) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, w, h);
        return b;
    };

    label(QStringLiteral("Devices:"), kLeft, 66, kInner);
    // The no-devices label takes the same rectangle as the list, and Form_Load shows either one or
    // the other.
    m_cboDevices = combo("cboDevices", {}, kLeft, 84, kInner);
    m_lblNoDevices = new QLabel(this);
    m_lblNoDevices->setObjectName(QStringLiteral("lblNoDevices"));
    m_lblNoDevices->setGeometry(kLeft, 84, kInner, 24);
    m_lblNoDevices->setWordWrap(true);
    m_lblNoDevices->hide();

    label(QStringLiteral("Destination Wave File:"), kLeft, 114, kInner);
    // Placeholder only: Form_Load replaces this text with DefaultWaveFile().
    m_txtAudioFile = new QLineEdit(QStringLiteral("C:\\wave_file.wav"), this);
    m_txtAudioFile->setObjectName(QStringLiteral("txtAudioFile"));
    m_txtAudioFile->setGeometry(kLeft, 132, kInner - 34, 24);
    m_cmdPath = button(QStringLiteral("..."), "cmdPath", kLeft + kInner - 28, 132, 28, 24);

    // Three equal columns with two 10-pixel gaps: (436 − 20) / 3 = 138 pixels each, starting at x
    // 12, 160 and 308.
    const int column = (kInner - 20) / 3;
    label(QStringLiteral("Bits per sample:"), kLeft, 164, column);
    // currentFormat parses these item texts with toInt, so every item must be a plain integer.
    m_cboBitPerSample =
        combo("cboBitPerSample", {QStringLiteral("8"), QStringLiteral("16")}, kLeft, 182, column);
    label(QStringLiteral("Samples per second:"), kLeft + column + 10, 164, column);
    m_cboSamplesPerSec = combo("cboSamplesPerSec",
                               {QStringLiteral("8000"), QStringLiteral("11025"),
                                QStringLiteral("22050"), QStringLiteral("44100")},
                               kLeft + column + 10, 182, column);
    label(QStringLiteral("Channels:"), kLeft + 2 * (column + 10), 164, column);
    // currentFormat compares the current text with "Stereo" exactly. Any other text for that item
    // would make every recording mono.
    m_cboChannels = combo("cboChannels", {QStringLiteral("Mono"), QStringLiteral("Stereo")},
                          kLeft + 2 * (column + 10), 182, column);

    QFont bold = font();
    bold.setBold(true);
    label(QStringLiteral("Recorder:"), kLeft, 216, kInner)->setFont(bold);
    m_cmdRecord = button(QString(), "cmdRecord", kLeft, 236, 36, 28);
    m_cmdRecord->setIcon(RecordIcon());
    m_cmdRecord->setToolTip(QStringLiteral("Record"));
    m_cmdStopRec = button(QString(), "cmdStopRec", kLeft + 40, 236, 36, 28);
    m_cmdStopRec->setIcon(ImageLists::imgPlayer(2));
    m_cmdStopRec->setToolTip(QStringLiteral("Stop"));
    m_cmdPauseIn = button(QStringLiteral("Pause Record"), "cmdPauseIn", kLeft + 90, 236, 110, 28);
    m_cmdUnPauseIn =
        button(QStringLiteral("Unpause Record"), "cmdUnPauseIn", kLeft + 206, 236, 110, 28);
    // Level meter. The recorder's MeterLevel signal feeds setValue directly, and QProgressBar
    // leaves its value unchanged when it is given a number outside 0..120.
    m_prgMeter = new QProgressBar(this);
    m_prgMeter->setObjectName(QStringLiteral("prgMeter"));
    m_prgMeter->setRange(0, 120);
    m_prgMeter->setValue(0);
    m_prgMeter->setTextVisible(false);
    m_prgMeter->setGeometry(kLeft, 270, kInner, 14);

    label(QStringLiteral("Player:"), kLeft, 294, kInner)->setFont(bold);
    m_cmdPlay = button(QString(), "cmdPlay", kLeft, 314, 36, 28);
    m_cmdPlay->setIcon(ImageLists::imgPlayer(0));
    m_cmdPlay->setToolTip(QStringLiteral("Play"));
    m_cmdStop = button(QString(), "cmdStop", kLeft + 40, 314, 36, 28);
    m_cmdStop->setIcon(ImageLists::imgPlayer(2));
    m_cmdStop->setToolTip(QStringLiteral("Stop"));
    m_cmdPauseOut = button(QStringLiteral("Pause Play"), "cmdPauseOut", kLeft + 90, 314, 110, 28);
    m_cmdUnPauseOut =
        button(QStringLiteral("Unpause Play"), "cmdUnPauseOut", kLeft + 206, 314, 110, 28);
    // Shows the playback position in percent. Only tmSlider_Timer and cmdStop_Click write to it,
    // and none of its signals are connected.
    m_cSlider1 = new QSlider(Qt::Horizontal, this);
    m_cSlider1->setObjectName(QStringLiteral("cSlider1"));
    m_cSlider1->setRange(0, 100);
    m_cSlider1->setGeometry(kLeft, 348, kInner - 130, 22);
    m_lblCurrentPositionSec = new QLabel(QStringLiteral("0:00:00"), this);
    m_lblCurrentPositionSec->setObjectName(QStringLiteral("lblCurrentPositionSec"));
    m_lblCurrentPositionSec->setGeometry(kLeft + kInner - 122, 350, 56, 18);
    m_lblCurrentPositionSec->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label(QStringLiteral("/"), kLeft + kInner - 62, 350, 8);
    m_lbTotalLengthSec = new QLabel(QStringLiteral("0:00:00"), this);
    m_lbTotalLengthSec->setObjectName(QStringLiteral("lbTotalLengthSec"));
    m_lbTotalLengthSec->setGeometry(kLeft + kInner - 52, 350, 52, 18);

    // Exit goes through close(), so it takes the same Form_Unload path as the title bar's close
    // button.
    m_cmdExit = button(QStringLiteral("Exit"), "cmdExit", kLeft + kInner - 90, 384, 90, 28);
    m_cmdAdd = button(QStringLiteral("Add"), "cmdAdd", kLeft + kInner - 186, 384, 90, 28);
    m_cmdAdd->setFont(bold);

    // Sits in the bottom 24 pixels of the fixed window. Only LogFailure shows messages in it, and
    // a successful start clears them.
    m_cStatusBar1 = new QStatusBar(this);
    m_cStatusBar1->setObjectName(QStringLiteral("cStatusBar1"));
    m_cStatusBar1->setSizeGripEnabled(false);
    m_cStatusBar1->setGeometry(0, kHeight - 24, kWidth, 24);
    // A message wider than the window is cut at its edge: the whole text is
    // the bar's tooltip.
    connect(m_cStatusBar1, &QStatusBar::messageChanged, m_cStatusBar1, &QWidget::setToolTip);
    // The log lies below the status bar, out of view.
    m_txtResults = new QPlainTextEdit(this);
    m_txtResults->setObjectName(QStringLiteral("txtResults"));
    m_txtResults->setReadOnly(true);
    m_txtResults->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Placed at y = kHeight + 4, below the fixed size, so it is never visible. logText reads its
    // contents back.
    m_txtResults->setGeometry(0, kHeight + 4, kWidth, 120);

    // Options held but not shown.
    m_chkMeterIn = new QCheckBox(QStringLiteral("Display meter"), this);
    m_chkMeterIn->setObjectName(QStringLiteral("chkMeterIn"));
    m_chkPreScreen = new QCheckBox(
        QStringLiteral("Play the recorded audio buffers to a diferent sound device (for "
                       "pre-screen)"),
        this);
    m_chkPreScreen->setObjectName(QStringLiteral("chkPreScreen"));
    m_chkCutSilence = new QCheckBox(
        QStringLiteral("Cut the silence section from the end of recorded audio file"), this);
    m_chkCutSilence->setObjectName(QStringLiteral("chkCutSilence"));
    // Hidden, yet still read. Form_Load checks chkMeterIn, while chkPreScreen and chkCutSilence
    // keep their unchecked state. So on the shown paths cmdRecord_Click takes the PreScreenClose
    // branch and leaves cut-silence unset.
    for (QCheckBox* hidden : {m_chkMeterIn, m_chkPreScreen, m_chkCutSilence}) hidden->hide();

    // Position updates every 100 ms while a file plays. A successful cmdPlay_Click starts the
    // timer, and cmdStop_Click and Form_Unload stop it.
    m_tmSlider.setInterval(100);

    connect(m_picTitle->cmdHelp(), &QPushButton::clicked, this, &frmMicRecorder::cmdHelp_Click);
    connect(m_cmdPath, &QPushButton::clicked, this, &frmMicRecorder::cmdPath_Click);
    connect(m_cmdRecord, &QPushButton::clicked, this, &frmMicRecorder::cmdRecord_Click);
    connect(m_cmdStopRec, &QPushButton::clicked, this, &frmMicRecorder::cmdStopRec_Click);
    connect(m_cmdPauseIn, &QPushButton::clicked, this, &frmMicRecorder::cmdPauseIn_Click);
    connect(m_cmdUnPauseIn, &QPushButton::clicked, this, &frmMicRecorder::cmdUnPauseIn_Click);
    connect(m_cmdPlay, &QPushButton::clicked, this, &frmMicRecorder::cmdPlay_Click);
    connect(m_cmdStop, &QPushButton::clicked, this, &frmMicRecorder::cmdStop_Click);
    connect(m_cmdPauseOut, &QPushButton::clicked, this, &frmMicRecorder::cmdPauseOut_Click);
    connect(m_cmdUnPauseOut, &QPushButton::clicked, this, &frmMicRecorder::cmdUnPauseOut_Click);
    connect(m_cmdAdd, &QPushButton::clicked, this, &frmMicRecorder::cmdAdd_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmMicRecorder::close);
    // Connected to toggled before Form_Load runs, so Form_Load's setChecked(true) already triggers
    // it: metering is turned on and the first log line is written.
    connect(m_chkMeterIn, &QCheckBox::toggled, this, &frmMicRecorder::chkMeterIn_Click);
    connect(&m_tmSlider, &QTimer::timeout, this, &frmMicRecorder::tmSlider_Timer);
    connect(m_recorder.get(), &WaveRecorder::MeterLevel, m_prgMeter, &QProgressBar::setValue);
    // Resets the meter when a recording ends, so the last level does not stay on screen.
    connect(m_recorder.get(), &WaveRecorder::DoneRecord, this, [this] {
        m_prgMeter->setValue(0);
        Log(QStringLiteral(": DoneRecord Event."));
    });
    connect(m_recorder.get(), &WaveRecorder::DonePlay, this,
            [this] { Log(QStringLiteral(": DonePlay Event.")); });
}

void frmMicRecorder::Form_Load() {
    ApplyFormView(this);
    // The meter in the title colour on the window's background.
    QPalette meter = m_prgMeter->palette();
    meter.setColor(QPalette::Highlight, ColourFromNumber(g_Options.View.picColor));
    m_prgMeter->setPalette(meter);

    // Defaults are 16 bits, 44100 Hz and stereo. m_format is computed from them here, but
    // cmdRecord_Click reads it again from whatever the lists show at that moment.
    m_cboBitPerSample->setCurrentIndex(1);
    m_cboSamplesPerSec->setCurrentIndex(3);
    m_cboChannels->setCurrentIndex(1);
    m_chkMeterIn->setChecked(true);
    m_format = currentFormat();
    m_txtAudioFile->setText(DefaultWaveFile());

    // Each item reads index, device name and channel count, e.g. "0 - Mic - 2". The combo's
    // current index is passed to RecordStart as the device number, so the list order must match
    // the recorder's own numbering.
    const int count = m_recorder->DeviceCount(WaveRecorder::InputDevices);
    for (int i = 0; i < count; ++i) {
        WaveDeviceCaps caps;
        m_recorder->GetDeviceCaps(i, caps, WaveRecorder::InputDevices);
        m_cboDevices->addItem(QString::number(i) + QStringLiteral(" - ") + caps.szPname +
                              QStringLiteral(" - ") + QString::number(caps.nChannels));
    }
    if (m_cboDevices->count() > 0) {
        m_cboDevices->setCurrentIndex(0);
    } else {
        // Said in the list's place, so that Record is not pressed in vain.
        m_cboDevices->hide();
        // One line fits the list's place; the advice is in the tooltip.
        m_lblNoDevices->setText(QStringLiteral("No audio input device was found."));
        m_lblNoDevices->setToolTip(
            QStringLiteral("Connect a microphone, check that the sound server is running and "
                           "its sound settings, then open this window again."));
        m_lblNoDevices->show();
    }
}

// Both closeEvent and the destructor call this, and the flag keeps the recorder from being stopped
// and closed twice. Playback is stopped first, then recording, and only then are the devices
// closed.
void frmMicRecorder::Form_Unload() {
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_tmSlider.stop();
    m_recorder->WavePlayStop();
    m_recorder->RecordStop();
    m_recorder->CloseDevices();
}

void frmMicRecorder::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

// The values come straight from the item texts. For example, "16", "44100" and "Stereo" give
// RecordingFormat(16, 44100, true).
WAVEFORMATEX frmMicRecorder::currentFormat() const {
    return RecordingFormat(m_cboBitPerSample->currentText().toInt(),
                           m_cboSamplesPerSec->currentText().toInt(),
                           m_cboChannels->currentText() == QLatin1String("Stereo"));
}

// Moving the cursor to the end first keeps each entry after the last one, wherever the cursor was
// left. Moving it again afterwards leaves the view on the newest line.
void frmMicRecorder::Log(const QString& message) {
    m_txtResults->moveCursor(QTextCursor::End);
    m_txtResults->insertPlainText(TimeNow() + message + QLatin1Char('\n'));
    m_txtResults->moveCursor(QTextCursor::End);
}

// Every message passed here starts with ": ", and mid(2) drops those two characters for the status
// bar. For example, ": Error Play Start:x" shows as "Error Play Start:x", while the log keeps the
// full text.
void frmMicRecorder::LogFailure(const QString& message) {
    Log(message);
    m_cStatusBar1->showMessage(message.mid(2));
}

QString frmMicRecorder::logText() const {
    return m_txtResults->toPlainText();
}

// Passes the hidden box's state to the recorder at once. cmdRecord_Click sets it again at every
// start while the box is checked.
void frmMicRecorder::chkMeterIn_Click() {
    const bool on = m_chkMeterIn->isChecked();
    m_recorder->setMeterIn(on);
    Log(on ? QStringLiteral(": MeterIn=True.") : QStringLiteral(": MeterIn=False."));
}

void frmMicRecorder::cmdPath_Click() {
    // The filter is given as name and pattern separated by NUL characters and ended by one. An
    // empty result leaves the text box unchanged.
    const QString path = AskFileToSave(
        m_services, this, QStringLiteral("Save as WAV file"),
        QStringLiteral("Audio Wav File (*.wav)") + QChar(0) + QStringLiteral("*.wav") + QChar(0),
        QStringLiteral("*.wav"), m_txtAudioFile->text());
    if (!path.isEmpty())
        m_txtAudioFile->setText(path);
}

void frmMicRecorder::cmdRecord_Click() {
    // The format is read again at every start, so a change made in the lists applies to the next
    // recording.
    m_format = currentFormat();
    if (m_chkCutSilence->isChecked()) {
        m_recorder->setCutSilence(true);
        m_recorder->setCutSilenceValue(20);
        Log(QStringLiteral(": CutSilence=True, Val=20."));
    }
    if (m_chkMeterIn->isChecked()) {
        m_recorder->setMeterIn(true);
        Log(QStringLiteral(": MeterIn=True."));
    }
    if (m_chkPreScreen->isChecked()) {
        m_recorder->PreScreenOpen(m_format, 0);
        Log(QStringLiteral(": PreScreenOpen."));
    } else {
        m_recorder->PreScreenClose();
        Log(QStringLiteral(": PreScreenClose."));
    }
    // A result of 0 counts as success. Any other value is passed to ErrorText for the message. A
    // success also clears a failure message left in the status bar by an earlier attempt.
    const int result = m_recorder->RecordStart(m_cboDevices->currentIndex(), m_txtAudioFile->text(),
                                               m_format, 1600);
    if (result == 0) {
        Log(QStringLiteral(": RecordStart Success."));
        m_cStatusBar1->clearMessage();
    } else {
        LogFailure(QStringLiteral(": Error RecordStart .") + m_recorder->ErrorText(result));
    }
}

void frmMicRecorder::cmdStopRec_Click() {
    // cmdAdd_Click also calls this, to finish a running recording before the file is checked.
    m_recorder->RecordStop();
    Log(QStringLiteral(": RecordStop Success."));
}

void frmMicRecorder::cmdPauseIn_Click() {
    m_recorder->RecordPause();
    Log(QStringLiteral(": RecordPause."));
}

void frmMicRecorder::cmdUnPauseIn_Click() {
    // Acts only when the recorder reports a paused recording; otherwise the press does nothing and
    // logs nothing.
    if (!m_recorder->IsRecordPaused())
        return;
    m_recorder->RecordUnPause();
    Log(QStringLiteral(": RecordUnPause."));
}

void frmMicRecorder::cmdPlay_Click() {
    const QString path = m_txtAudioFile->text();
    // When the file is missing, an information box is shown and no call is made on the recorder.
    if (!QFileInfo(path).isFile()) {
        m_services.messages->Information(
            QStringLiteral("The audio file ") + path + QStringLiteral(" doesn't exists"), QString(),
            this);
        return;
    }
    // A second Play press while a file is playing is ignored, with no message.
    if (m_recorder->IsPlaying())
        return;
    WaveFileInfo info;
    // The file info is read before playing, so that its length can be shown once the start
    // succeeds.
    m_recorder->GetWaveFileInfo(path, info);
    const int result = m_recorder->WavePlayStart(path, m_cboDevices->currentIndex(), 8000);
    if (result == 0) {
        m_lbTotalLengthSec->setText(WaveRecorder::SecondsToText(info.lengthSeconds));
        m_tmSlider.start();
        // A blank line separates each playback's log entries from the ones before.
        m_txtResults->moveCursor(QTextCursor::End);
        m_txtResults->insertPlainText(QStringLiteral("\n"));
        Log(QStringLiteral(": PlayeStart Success."));
        m_cStatusBar1->clearMessage();
    } else {
        LogFailure(QStringLiteral(": Error Play Start:") + m_recorder->ErrorText(result));
    }
}

void frmMicRecorder::tmSlider_Timer() {
    m_cSlider1->setValue(m_recorder->PlayPositionPercent());
    // Whole seconds the way the length beside it counts them (rounded), so
    // that the end of the file reads as its length.
    m_lblCurrentPositionSec->setText(
        WaveRecorder::SecondsToText(std::round(m_recorder->PlayPositionSeconds())));
}

void frmMicRecorder::cmdStop_Click() {
    // A failed stop is logged with its text, but the timer, slider and position label are reset in
    // either case.
    const int result = m_recorder->WavePlayStop();
    if (result != 0)
        Log(QStringLiteral(": Error PlayStop .") + m_recorder->ErrorText(result));
    m_tmSlider.stop();
    m_cSlider1->setValue(0);
    m_lblCurrentPositionSec->setText(WaveRecorder::SecondsToText(0));
    Log(QStringLiteral(": PlayStop Success."));
}

void frmMicRecorder::cmdPauseOut_Click() {
    m_recorder->WavePlayPause();
    Log(QStringLiteral(": PlayPause."));
}

void frmMicRecorder::cmdUnPauseOut_Click() {
    m_recorder->WavePlayUnPause();
    Log(QStringLiteral(": PlayUnPause."));
}

void frmMicRecorder::cmdAdd_Click() {
    const QString path = m_txtAudioFile->text();
    // A recording still running is completed first, so that the list gets
    // the whole file and its true length.
    if (m_recorder->IsRecording() && QFileInfo(path).isFile())
        cmdStopRec_Click();
    // RecordingReadyToAdd decides, with its own messages, whether the file can go to the list.
    // When it returns false, the window stays open.
    if (!RecordingReadyToAdd(*m_services.messages, this, path, QStringLiteral("The file:")))
        return;
    // On success the path goes to the main window's list, and closing the window runs Form_Unload.
    m_host.AddFilesToList({path});
    close();
}

void frmMicRecorder::cmdHelp_Click() {
    // The page name is passed already URL-encoded, with %20 for the space.
    OpenHelpOrTell(m_services, this, QStringLiteral("Audio%20Recorder.html"));
}
