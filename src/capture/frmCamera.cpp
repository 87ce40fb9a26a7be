/*
 * A camera capture dialog lays out fixed, twip-sized controls around a CameraDevice preview. On
 * load it lists the device's drivers and connects to the selected one. It records to the path in
 * the text box, which is read from and saved to the Camera/CaptureFile user setting. Capture
 * confirms overwriting and starting, then hands the path to the device. Add first stops a running
 * capture and finishes when the device signals CaptureDone, adding the file to the host's list and
 * closing. Form_Unload runs from both closeEvent and the destructor, and a flag makes its work
 * happen once.
 */
#include "frmCamera.h"

#include "AppFolder.h"
#include "CameraDevice.h"
#include "CaptureFiles.h"
#include "Dialogs.h"
#include "Helpers.h"
#include "ImageLists.h"
#include "MainWindowHost.h"
#include "Messages.h"
#include "Services.h"
#include "Shell.h"
#include "TitleStrip.h"
#include "Twips.h"
#include "UserSettings.h"
#include "V4l2CameraDevice.h"
#include "WidgetHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Positions and sizes in twips; the controls keep their places when the
// window is resized.
constexpr int kTitleHeight = 900;
constexpr int kLeft = 150;
constexpr int kColumnWidth = 3500;
constexpr int kPreviewLeft = 3900;
constexpr int kPreviewTop = 1050;
constexpr int kPreviewWidth = 5535;
constexpr int kPreviewHeight = 3735;
// The width is 3900 + 5535 + 150 = 9585 twips and the height 1050 + 3735 + 900 = 5685 twips,
// leaving room below the preview for Exit and Add.
constexpr int kWindowWidth = kPreviewLeft + kPreviewWidth + 150;
constexpr int kWindowHeight = kPreviewTop + kPreviewHeight + 900;

const QString kSection = QStringLiteral("Camera");
const QString kKey = QStringLiteral("CaptureFile");

// Shows the hourglass for as long as it lives.
class Hourglass {
public:
    // The cursor is restored when the object leaves scope, so an early return or exception cannot
    // leave the hourglass showing.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

// Horizontal values go through the X conversion and vertical ones through the Y conversion,
// because the two scales may differ.
QRect Twips(int left, int top, int width, int height) {
    return QRect(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width),
                 TwipsToPixelsY(height));
}
}  // namespace

// This is capture.avi in the default destination folder, or in the home folder when that folder
// does not exist.
QString frmCamera::DefaultCaptureFile() {
    return FileInUserFolder(DefaultDestination(), QStringLiteral("capture.avi"));
}

frmCamera::frmCamera(Services& services, MainWindowHost& host, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_services(services),
      m_host(host) {
    setObjectName(QStringLiteral("g_frmCamera"));
    setWindowTitle(QStringLiteral("Camera Capture"));
    // The dialog is deleted after closing, so the destructor calls Form_Unload again; the
    // m_unloaded flag makes that second call do nothing.
    setAttribute(Qt::WA_DeleteOnClose);
    SetFormIcon(this, QStringLiteral("AAA"), true);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    buildControls();
    resize(TwipsToPixelsX(kWindowWidth), TwipsToPixelsY(kWindowHeight));
    if (owner)
        move(owner->geometry().center() - rect().center());
    // Form_Load must come after buildControls, because it fills the combo box and drives the
    // camera device made there.
    Form_Load();
}

frmCamera::~frmCamera() {
    Form_Unload();
}

void frmCamera::buildControls() {
    m_picTitle = new TitleStrip(QStringLiteral("Camera Capture"),
                                QStringLiteral("Capture videos from the selected camera device to "
                                               "AVI video format."),
                                true, this);
    m_picTitle->setGeometry(0, 0, TwipsToPixelsX(kWindowWidth), TwipsToPixelsY(kTitleHeight));

    // Each group of controls starts 1100 twips below the previous one.
    int y = kPreviewTop;
    auto* lblDevices = new QLabel(QStringLiteral("Devices:"), this);
    lblDevices->setObjectName(QStringLiteral("lblDevices"));
    lblDevices->setGeometry(Twips(kLeft, y, kColumnWidth, 240));
    m_cboDrivers = new QComboBox(this);
    m_cboDrivers->setObjectName(QStringLiteral("cboDrivers"));
    m_cboDrivers->setGeometry(Twips(kLeft, y + 250, kColumnWidth, 330));
    m_lblConnect = MakeLinkLabel(QStringLiteral("Connect"), QStringLiteral("lblConnect"), this,
                                 QStringLiteral("Connect"));
    m_lblConnect->setGeometry(Twips(kLeft, y + 650, 1200, 240));
    m_lblDisconnect = MakeLinkLabel(QStringLiteral("Disconnect"), QStringLiteral("lblDisconnect"),
                                    this, QStringLiteral("Disconnect"));
    m_lblDisconnect->setGeometry(Twips(kLeft + 1300, y + 650, 1400, 240));

    y += 1100;
    auto* lblWaveFile = new QLabel(QStringLiteral("Destination AVI File:"), this);
    lblWaveFile->setObjectName(QStringLiteral("lblWaveFile"));
    lblWaveFile->setGeometry(Twips(kLeft, y, kColumnWidth, 240));
    // This text is replaced in Form_Load by the saved setting or the default path.
    m_txtFile = new QLineEdit(QStringLiteral("C:\\capture.avi"), this);
    m_txtFile->setObjectName(QStringLiteral("txtFile"));
    m_txtFile->setGeometry(Twips(kLeft, y + 250, kColumnWidth, 330));
    m_lblSelectFile = MakeLinkLabel(QStringLiteral("Select File"), QStringLiteral("lblSelectFile"),
                                    this, QStringLiteral("Select File"));
    m_lblSelectFile->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblSelectFile->setGeometry(Twips(kLeft, y + 650, kColumnWidth, 240));

    y += 1100;
    // half = (3500 - 100) / 2 = 1700 twips, so two buttons and a 100-twip gap fill the column
    // exactly.
    const int half = (kColumnWidth - 100) / 2;
    auto button = [this](const QString& text, const char* name, const QRect& where) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(where);
        return b;
    };
    m_cmdFormat = button(QStringLiteral("Format"), "cmdFormat", Twips(kLeft, y, half, 360));
    m_cmdSource =
        button(QStringLiteral("Source"), "cmdSource", Twips(kLeft + half + 100, y, half, 360));
    m_cmdCompression =
        button(QStringLiteral("Compression"), "cmdCompression", Twips(kLeft, y + 420, half, 360));
    m_cmdAudioFormat = button(QStringLiteral("Audio Format"), "cmdAudioFormat",
                              Twips(kLeft + half + 100, y + 420, half, 360));

    y += 1100;
    m_cmdCapture = button(QStringLiteral("Capture"), "cmdCapture", Twips(kLeft, y, half, 420));
    QFont bold = m_cmdCapture->font();
    bold.setBold(true);
    m_cmdCapture->setFont(bold);
    m_chkIncludeAudio = new QCheckBox(QStringLiteral("Include Audio"), this);
    m_chkIncludeAudio->setObjectName(QStringLiteral("chkIncludeAudio"));
    m_chkIncludeAudio->setChecked(true);
    m_chkIncludeAudio->setGeometry(Twips(kLeft + half + 100, y, half, 420));

    // Either way, setParent makes the dialog own the device, so it is deleted with the dialog.
    m_cVidCam1 = m_services.createCameraDevice ? m_services.createCameraDevice(this)
                                               : new V4l2CameraDevice(this);
    m_cVidCam1->setParent(this);
    m_cVidCam1->setObjectName(QStringLiteral("cVidCam1"));
    m_cVidCam1->setGeometry(Twips(kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight));

    const int buttonsTop = kPreviewTop + kPreviewHeight + 250;
    m_cmdExit = button(QStringLiteral("Exit"), "cmdExit",
                       Twips(kPreviewLeft + kPreviewWidth - 1200, buttonsTop, 1200, 400));
    m_cmdAdd = button(QStringLiteral("Add"), "cmdAdd",
                      Twips(kPreviewLeft + kPreviewWidth - 2500, buttonsTop, 1200, 400));
    m_cmdAdd->setFont(bold);

    connect(m_picTitle->cmdHelp(), &QPushButton::clicked, this, &frmCamera::cmdHelp_Click);
    connect(m_lblConnect, &QLabel::linkActivated, this, &frmCamera::ConnectDevice);
    connect(m_lblDisconnect, &QLabel::linkActivated, this, &frmCamera::DisconnectDevice);
    connect(m_lblSelectFile, &QLabel::linkActivated, this, &frmCamera::SelectFile);
    // Filling the list in Form_Load also fires this signal, and m_loading keeps those changes from
    // connecting. While m_connected is set, ConnectDevice returns at once, so a new choice takes
    // effect only after Disconnect.
    connect(m_cboDrivers, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            ConnectDevice();
    });
    connect(m_cmdCapture, &QPushButton::clicked, this, &frmCamera::cmdCapture_Click);
    connect(m_cmdAdd, &QPushButton::clicked, this, &frmCamera::cmdAdd_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmCamera::close);
    connect(m_cmdFormat, &QPushButton::clicked, m_cVidCam1, &CameraDevice::ShowFormatDialog);
    connect(m_cmdSource, &QPushButton::clicked, m_cVidCam1, &CameraDevice::ShowSourceDialog);
    connect(m_cmdCompression, &QPushButton::clicked, m_cVidCam1,
            &CameraDevice::ShowCompressionDialog);
    connect(m_cmdAudioFormat, &QPushButton::clicked, m_cVidCam1,
            &CameraDevice::ShowAudioFormatDialog);
    connect(m_cVidCam1, &CameraDevice::CaptureError, this, &frmCamera::CaptureError);
    // A finished capture re-enables Capture and completes an Add that was waiting for the file.
    connect(m_cVidCam1, &CameraDevice::CaptureDone, this, [this] {
        updateCaptureButton();
        if (m_addWhenCaptured) {
            m_addWhenCaptured = false;
            cmdAdd_Click();
        }
    });
}

void frmCamera::Form_Load() {
    m_loading = true;
    ApplyFormView(this);
    QPalette audio = m_chkIncludeAudio->palette();
    // The checkbox background is given the dialog's window colour.
    audio.setColor(QPalette::Window, palette().color(QPalette::Window));
    m_chkIncludeAudio->setPalette(audio);
    // On an empty combo box, adding items makes the first one current. With no drivers the index
    // stays -1 and no connection is tried.
    m_cboDrivers->addItems(m_cVidCam1->Drivers());
    if (m_cboDrivers->count() > 0)
        m_cboDrivers->setCurrentIndex(0);
    // The device is disconnected first, so connecting starts from a known state.
    m_cVidCam1->Disconnect();
    if (m_cboDrivers->currentIndex() >= 0)
        ConnectDevice();
    m_txtFile->setText(GetUserSetting(kSection, kKey, DefaultCaptureFile()).toString());
    m_loading = false;
}

void frmCamera::Form_Unload() {
    // Both closeEvent and the destructor call this, so the setting is saved and the device
    // disconnected only on the first call.
    if (m_unloaded)
        return;
    m_unloaded = true;
    SaveUserSetting(kSection, kKey, m_txtFile->text());
    m_cVidCam1->Disconnect();
}

void frmCamera::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void frmCamera::ConnectDevice() {
    if (m_connected)
        return;
    Hourglass wait;
    m_cVidCam1->Connect(m_cboDrivers->currentIndex());
    m_connected = true;
}

void frmCamera::DisconnectDevice() {
    m_cVidCam1->Disconnect();
    m_connected = false;
}

void frmCamera::SelectFile() {
    // The filter is made of description and pattern pairs, each ending in a NUL character, with a
    // final NUL closing the list.
    const QString path = AskFileToSave(m_services, this, QStringLiteral("Save as AVI file"),
                                       QStringLiteral("Audio Video Interleave (*.avi)") + QChar(0) +
                                           QStringLiteral("*.avi") + QChar(0),
                                       QStringLiteral("*.avi"), m_txtFile->text());
    if (!path.isEmpty())
        m_txtFile->setText(path);
}

void frmCamera::cmdCapture_Click() {
    const QString path = m_txtFile->text();
    // The question is asked only when the file exists; answering No leaves the device and
    // m_lastDestination unchanged.
    if (QFileInfo::exists(path) &&
        m_services.messages->YesNo(QStringLiteral("The file:") + path +
                                       QStringLiteral(" already exists.") + QStringLiteral("\n\n") +
                                       QStringLiteral("Overwrite it?"),
                                   QString(), this) == Messages::No)
        return;
    // The device is given a new capture file only when the path differs from the one last handed
    // over, even if that capture was then cancelled.
    if (path != m_lastDestination) {
        m_lastDestination = path;
        m_cVidCam1->SetCaptureFile(path);
    }
    if (m_services.messages->OkCancel(
            QStringLiteral("Click OK to start capture of sequence video to:") +
                QStringLiteral("\n") + path + QStringLiteral("\n\n") +
                QStringLiteral(
                    "* Mouse click on the 'camera preview' will stop the capture mode *"),
            QString(), this) != Messages::Ok)
        return;
    // Only the audio flag comes from the dialog; the other arguments are fixed.
    m_cVidCam1->StartCapture(15, false, 30, m_chkIncludeAudio->isChecked(), false, true, true, true,
                             -1);
    updateCaptureButton();
}

void frmCamera::updateCaptureButton() {
    // While a capture runs, Capture would only ask to overwrite the file
    // being written.
    m_cmdCapture->setEnabled(!m_cVidCam1->IsCapturing());
}

void frmCamera::cmdAdd_Click() {
    const QString path = m_txtFile->text();
    // A capture still running is finished first, so that the file added is
    // complete; the add follows when it is.
    if (m_cVidCam1->IsCapturing()) {
        // The flag makes the CaptureDone handler call this method again, which takes the normal
        // path once the device is no longer capturing.
        m_addWhenCaptured = true;
        m_cVidCam1->StopCapture();
        return;
    }
    // This rejects a missing path or a file of no more than 64 bytes.
    if (!RecordingReadyToAdd(*m_services.messages, this, path, QStringLiteral("The source file:")))
        return;
    m_host.AddFilesToList({path});
    // Closing runs closeEvent, which saves the path and disconnects the device before the dialog
    // deletes itself.
    close();
}

void frmCamera::cmdHelp_Click() {
    OpenHelpOrTell(m_services, this, QStringLiteral("Camera%20Capture.html"));
}

void frmCamera::CaptureError(int number, const QString& text) {
    // The pending add is dropped, so a failed capture is never added later by a CaptureDone
    // signal.
    m_addWhenCaptured = false;
    updateCaptureButton();
    m_services.messages->Information(QStringLiteral("Error: ") + text + QStringLiteral("(") +
                                         QString::number(number) + QStringLiteral(")"),
                                     QString(), this);
}
