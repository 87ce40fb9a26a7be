/*
 * Builds the camera's set-up dialogs from Qt widgets. CameraChoiceDialog is a general form of
 * labelled drop-down lists and notes above OK and Cancel, which its caller fills through addChoice
 * and addNote. CameraFormatDialog keeps a copy of the camera's modes and chains three lists: the
 * pixel formats, then the sizes of the chosen format, then the rates of the mode that format and
 * size pick. Changing an upper list refills the lists below it, keeping the earlier size and rate
 * where the new choice still offers them.
 */
#include "CameraDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The box is parented to the dialog, so it is deleted with it. Its OK accepts the dialog and its
// Cancel rejects it.
QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QString RateText(double rate) {
    return QString::number(rate, 'g', 4) + QStringLiteral(" frames per second");
}
}  // namespace

CameraChoiceDialog::CameraChoiceDialog(const QString& objectName, const QString& title,
                                       QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(title);
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    layout->addLayout(m_form);
    // The stretch keeps the buttons at the bottom when the dialog is taller than its lists.
    layout->addStretch(1);
    layout->addWidget(OkCancel(this));
}

QComboBox* CameraChoiceDialog::addChoice(const QString& objectName, const QString& label,
                                         const QStringList& items, int current) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(objectName);
    combo->addItems(items);
    // The index is clamped into the list: with 3 items, a current of 5 picks item 2 and a current
    // of -1 picks item 0.
    combo->setCurrentIndex(qBound(0, current, int(items.size()) - 1));
    m_form->addRow(label, combo);
    return combo;
}

void CameraChoiceDialog::addNote(const QString& text) {
    auto* note = new QLabel(text, this);
    note->setWordWrap(true);
    m_form->addRow(note);
}

CameraFormatDialog::CameraFormatDialog(const QList<CameraMode>& modes, int modeIndex, double rate,
                                       QWidget* parent)
    : QDialog(parent), m_modes(modes) {
    setObjectName(QStringLiteral("frmCameraFormat"));
    setWindowTitle(QStringLiteral("Video Format"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_formats = new QComboBox(this);
    m_formats->setObjectName(QStringLiteral("cboPictureFormat"));
    m_sizes = new QComboBox(this);
    m_sizes->setObjectName(QStringLiteral("cboFrameSize"));
    m_rates = new QComboBox(this);
    m_rates->setObjectName(QStringLiteral("cboFrameRate"));
    form->addRow(QStringLiteral("Picture format:"), m_formats);
    form->addRow(QStringLiteral("Frame size:"), m_sizes);
    form->addRow(QStringLiteral("Frame rate:"), m_rates);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));

    // There is one entry per pixel format, labelled with the description of that format's first
    // mode and carrying the format text as its data.
    for (const CameraMode& m : m_modes)
        if (m_formats->findData(m.pixelFormat) < 0)
            m_formats->addItem(m.description, m.pixelFormat);
    // An out-of-range modeIndex gives an empty mode. Its format matches no entry, so qMax turns
    // findData's -1 into the first format.
    const CameraMode current =
        modeIndex >= 0 && modeIndex < m_modes.size() ? m_modes.at(modeIndex) : CameraMode{};
    m_formats->setCurrentIndex(qMax(0, m_formats->findData(current.pixelFormat)));
    fillSizes(current.size);
    fillRates(rate);
    // The refill order matters: fillRates looks the mode up from the current format and size, so
    // sizes must be refilled first. The old size and rate are read before the lists are cleared.
    connect(m_formats, &QComboBox::currentIndexChanged, this, [this] {
        fillSizes(m_sizes->currentData().toSize());
        fillRates(m_rates->currentData().toDouble());
    });
    connect(m_sizes, &QComboBox::currentIndexChanged, this,
            [this] { fillRates(m_rates->currentData().toDouble()); });
}

void CameraFormatDialog::fillSizes(const QSize& keep) {
    // The blocker keeps clear and addItem from emitting currentIndexChanged, which would run the
    // size handler in the middle of the refill.
    const QSignalBlocker block(m_sizes);
    m_sizes->clear();
    const QString format = m_formats->currentData().toString();
    for (const CameraMode& m : m_modes)
        if (m.pixelFormat == format)
            m_sizes->addItem(QStringLiteral("%1 x %2").arg(m.size.width()).arg(m.size.height()),
                             m.size);
    // The kept size is chosen when the new format offers it; otherwise the first size is chosen.
    m_sizes->setCurrentIndex(qMax(0, m_sizes->findData(keep)));
}

void CameraFormatDialog::fillRates(double keep) {
    const QSignalBlocker block(m_rates);
    m_rates->clear();
    // When no mode matches the current format and size, the rate list stays empty.
    const int mode = modeIndex();
    if (mode < 0)
        return;
    int chosen = 0;
    for (double r : m_modes.at(mode).rates) {
        // A fuzzy comparison lets a stored rate match its listed value. When no rate matches, the
        // first entry stays chosen.
        if (qFuzzyCompare(r, keep))
            chosen = m_rates->count();
        m_rates->addItem(RateText(r), r);
    }
    m_rates->setCurrentIndex(chosen);
}

// Returns the first mode with the current format and size, or -1 when a list is empty or no mode
// matches.
int CameraFormatDialog::modeIndex() const {
    const QString format = m_formats->currentData().toString();
    const QSize size = m_sizes->currentData().toSize();
    for (int i = 0; i < m_modes.size(); ++i)
        if (m_modes[i].pixelFormat == format && m_modes[i].size == size)
            return i;
    return -1;
}

// Gives 0 when the rate list is empty, because an invalid QVariant converts to 0.
double CameraFormatDialog::rate() const {
    return m_rates->currentData().toDouble();
}
