/*
 * Shows one page of boxes and options per effect kind, built from the Pages table, and only one
 * page is visible at a time. NodeClick switches pages through the hidden kinds tree. SetFunction
 * loads an existing line into the fields and shows its page. On OK, the fields are read back with
 * Fields and turned into a line by BuildEffectLine. That line is written to the grid row being
 * edited or to a new row at the end. The caller's AudioDubEx flag is held by reference and is
 * updated only when an AudioDub effect is accepted. Colour boxes do not take typing: a left click
 * on one opens the colour picker through the event filter.
 */
#include "gavs_frmFilters.h"

#include "Dialogs.h"
#include "EffectKinds.h"
#include "EffectsLook.h"
#include "ImageLists.h"
#include "ItemsGrid.h"
#include "Messages.h"
#include "Services.h"
#include "Twips.h"
#include "WidgetHelpers.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The kind decides the box's input. Number installs the numbers-only filter, Colour makes the box
// read-only with a picker, and Text leaves it free.
enum FieldKind { Number, Text, Colour };

struct FieldSpec {
    const char* label;
    const char* control;
    FieldKind kind;
};

struct OptionSpec {
    const char* control;
    const char* caption;
};

// key must be a key of EffectKinds, because buildPages takes the page's object name and the kind
// key from the matching kind.
struct PageSpec {
    const char* key;
    const char* heading;
    const char* description;
    QList<FieldSpec> fields;
    QList<OptionSpec> options;  // the first is selected
};

// The pages follow the order of the kinds. AudioDub lists no fields because buildPages builds its
// file box and check box itself.
const QList<PageSpec>& Pages() {
    static const QList<PageSpec> pages = {
        {"Rotates",
         "Rotates",
         "Rotates the clip 90 degrees counter-clockwise / 90 degrees clockwise.",
         {},
         {{"ptnTurnLeft", "Turn Left"},
          {"ptnTurnRight", "Turn Right"},
          {"ptnTurn180", "Turn 180"}}},
        {"SubTitle",
         "SubTitle",
         "Adds a single line of anti-aliased text to a range of frames. ",
         {{"Text", "txtSubTitleText", Text},
          {"X:", "txtSubTitleX", Number},
          {"Y:", "txtSubTitleY", Number},
          {"Font:", "txtSubTitleFont", Text},
          {"Size:", "txtSubTitleSize", Number},
          {"Color:", "txtSubTitleColor", Colour},
          {"First Frame:", "txtSubTitleFirstFrame", Number},
          {"Last Frame:", "txtSubTitleLastFrame", Number}},
         {}},
        {"Reverse", "Reverse", "This filter makes a clip play in reverse. ", {}, {}},
        {"Flip",
         "Flip",
         "Flips the video from left to right/upside-down. ",
         {},
         {{"ptnFlipHorizontal", "Flip Horizontal"}, {"ptnFlipVertical", "Flip Vertical "}}},
        {"Borders",
         "AddBorders",
         "AddBorders adds black (or specified color) borders around the image, with the "
         "specified widths (in pixels). ",
         {{"Left:", "txtBroderLeft", Number},
          {"Top:", "txtBroderTop", Number},
          {"Right:", "txtBroderRight", Number},
          {"Bottom:", "txtBroderBottom", Number},
          {"Color:", "txtBroderColor", Colour}},
         {}},
        {"Crop",
         "Crop",
         "Crops excess pixels off of each frame. ",
         {{"Left:", "txtCropLeft", Number},
          {"Top:", "txtCropTop", Number},
          {"Width:", "txtCropWidth", Number},
          {"Height:", "txtCropHeight", Number}},
         {}},
        {"Letterbox",
         "Letterbox",
         "Letterbox simply blackens out the top and the bottom and optionally left and right "
         "side of each frame. ",
         {{"Top:", "txtLetterboxTop", Number},
          {"Bottom:", "txtLetterboxBottom", Number},
          {"X1:", "txtLetterboxX1", Number},
          {"X2:", "txtLetterboxX2", Number},
          {"Color:", "txtLetterboxColor", Colour}},
         {}},
        {"Blur",
         "Blur",
         "This a simple 3x3-kernel blurring filter",
         {{"Amount (-1 to 1.58) :", "txtBlurAmount", Number}},
         {}},
        {"Sharpen",
         "Sharpen",
         "This a simple 3x3-kernel sharpening filter",
         {{"Sharpen Amount (-1.58 to 1):", "txtSharpenAmount", Number}},
         {}},
        {"Fade",
         "Fade",
         "Causes the video stream to fade linearly to black at the start or end.",
         {{"Frames :", "txtFadeFrames", Number},
          {"Color :", "txtFadeColor", Colour},
          {"Fps:", "txtFadeFps", Number}},
         {{"ptnFadeIn", "Fade In"}, {"ptnFadeOut", "Fade Out"}}},
        {"AudioDub",
         "Audio Dub",
         "AudioDub takes the video stream from the first argument and the audio stream from the "
         "second argument and combines them.",
         {},
         {}},
    };
    return pages;
}

// A colour box's background from its script value (the decimal of 0xRRGGBB).
void ShowColour(QLineEdit* box) {
    // QColor::fromRgb ignores the alpha byte, so the script number 0xRRGGBB is used as is. For
    // 16711680 (red), qGray gives 87, which is below 128, so the text turns white. Text that is
    // not a number, or is out of range, restores the style's standard palette.
    bool ok = false;
    const qint64 rgb = box->text().toLongLong(&ok);
    QPalette p = box->palette();
    if (ok && rgb >= 0 && rgb <= 0xFFFFFF) {
        const QColor c = QColor::fromRgb(QRgb(rgb));
        p.setColor(QPalette::Base, c);
        p.setColor(QPalette::Text, qGray(c.rgb()) < 128 ? Qt::white : Qt::black);
    } else {
        p = box->style()->standardPalette();
    }
    box->setPalette(p);
}

}  // namespace

// m_audioDubEx is bound to the caller's bool, so that variable must outlive the dialog.
gavs_frmFilters::gavs_frmFilters(Services& services, ItemsGrid* cGrid2, bool& audioDubEx,
                                 QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_services(services),
      m_grid(cGrid2),
      m_audioDubEx(audioDubEx) {
    setObjectName(QStringLiteral("gavs_frmFilters"));
    setWindowTitle(QStringLiteral("Effects"));
    // The fixed size is given in twips and converted to pixels.
    setFixedSize(TwipsToPixelsX(5850), TwipsToPixelsY(5940));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    ApplyWindowLook(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    auto* picTitle = new QWidget(this);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    m_lblTitle = BoldLabel(QStringLiteral("General"), picTitle, QStringLiteral("lblTitle"), 12);
    auto* titleLayout = new QHBoxLayout(picTitle);
    titleLayout->setContentsMargins(12, 8, 12, 8);
    titleLayout->addWidget(m_lblTitle);
    ApplyTitleLook(picTitle, {m_lblTitle});
    layout->addWidget(picTitle);

    // The kinds tree never shows: its nodes switch the pages.
    m_cTreeView1 = new QTreeWidget(this);
    m_cTreeView1->setObjectName(QStringLiteral("cTreeView1"));
    m_cTreeView1->setHeaderHidden(true);
    m_cTreeView1->hide();
    for (const EffectKind& kind : EffectKinds()) {
        auto* node = new QTreeWidgetItem(m_cTreeView1, QStringList{kind.key});
        node->setData(0, Qt::UserRole, kind.key);
        node->setIcon(0, ImageLists::imgEffectsMenu(kind.icon));
    }

    auto* pages = new QWidget(this);
    pages->setObjectName(QStringLiteral("picPages"));
    // buildPages ends with showFields, which looks up the AudioDub page's check box, so the pages
    // must be built before any fields are shown.
    buildPages(pages);
    layout->addWidget(pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    buttons->addStretch(1);
    auto* cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // OK is not tied to accept, because cmdOK_Click may keep the dialog open when the SubTitle
    // text is empty.
    connect(cmdOK, &QPushButton::clicked, this, &gavs_frmFilters::cmdOK_Click);
}

void gavs_frmFilters::buildPages(QWidget* host) {
    // Every page sits in cell 0,0 of the same grid. The pages overlap there, and NodeClick shows
    // one at a time.
    auto* stack = new QGridLayout(host);
    stack->setContentsMargins(16, 10, 16, 6);
    for (const PageSpec& pageDef : Pages()) {
        const EffectKind* kind = EffectKindByKey(QLatin1String(pageDef.key));
        auto* page = new QWidget(host);
        // The kind is used without a check, so every page key must name a kind.
        page->setObjectName(kind->page);
        page->hide();
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(BoldLabel(QLatin1String(pageDef.heading), page,
                               kind->page + QStringLiteral("Heading")));
        auto* description = new QLabel(QLatin1String(pageDef.description), page);
        description->setWordWrap(true);
        v->addWidget(description);
        v->addSpacing(8);

        auto* grid = new QGridLayout;
        int row = 0;
        for (const FieldSpec& field : pageDef.fields) {
            auto* box = new QLineEdit(page);
            box->setObjectName(QLatin1String(field.control));
            grid->addWidget(new QLabel(QLatin1String(field.label), page), row, 0);
            grid->addWidget(box, row, 1);
            ++row;
            if (field.kind == Number) {
                NumbersOnlyFilter::Install(box);
            } else if (field.kind == Colour) {
                // Locked against typing: a click chooses the colour.
                box->setReadOnly(true);
                box->setCursor(Qt::PointingHandCursor);
                // The event filter is what turns a left click on this box into the colour picker.
                box->installEventFilter(this);
                m_colourBoxes << box;
            }
        }
        // The WAV box is built here, not from the fields list, so the browse button can sit beside
        // it on the same line.
        if (kind->key == QLatin1String("AudioDub")) {
            grid->addWidget(new QLabel(QStringLiteral("WAV file (standard PCM format)"), page),
                            row++, 0, 1, 2);
            auto* wav = new QLineEdit(page);
            wav->setObjectName(QStringLiteral("txtAudioDubWavFile"));
            auto* cmdPath = new QPushButton(QStringLiteral("..."), page);
            cmdPath->setObjectName(QStringLiteral("cmdPath"));
            cmdPath->setToolTip(QStringLiteral("Select WAV file destination."));
            cmdPath->setFixedWidth(32);
            auto* line = new QHBoxLayout;
            line->addWidget(wav, 1);
            line->addWidget(cmdPath);
            grid->addLayout(line, row++, 0, 1, 2);
            auto* chk = new QCheckBox(QStringLiteral("AudioDubEx"), page);
            chk->setObjectName(QStringLiteral("chkAudioDubEx"));
            grid->addWidget(chk, row++, 0, 1, 2);
            connect(cmdPath, &QPushButton::clicked, this, &gavs_frmFilters::cmdPath_Click);
        }
        grid->setColumnStretch(1, 1);
        v->addLayout(grid);
        // The radio buttons of one page share that page as their parent, so checking one unchecks
        // the others.
        for (const OptionSpec& option : pageDef.options) {
            auto* button = new QRadioButton(QLatin1String(option.caption), page);
            button->setObjectName(QLatin1String(option.control));
            v->addWidget(button);
        }
        v->addStretch(1);
        stack->addWidget(page, 0, 0);
        // The pages are keyed by kind key, which NodeClick and m_node rely on.
        m_pages.insert(kind->key, page);
    }
    showFields(EffectFields::Defaults());
}

// Only boxes whose control names are keys of f.text are written. A key with no box of that name is
// skipped.
void gavs_frmFilters::showFields(const EffectFields& f) {
    for (auto it = f.text.begin(); it != f.text.end(); ++it) {
        if (auto* box = findChild<QLineEdit*>(it.key()))
            box->setText(it.value());
    }
    // Each of the three option values checks the radio button of that name. A value naming no
    // button leaves its group as it is.
    for (const QString& option : {f.rotate, f.flip, f.fade}) {
        if (auto* button = findChild<QRadioButton*>(option))
            button->setChecked(true);
    }
    findChild<QCheckBox*>(QStringLiteral("chkAudioDubEx"))->setChecked(f.audioDubEx);
    // Only filled colour boxes are repainted.
    for (QLineEdit* box : m_colourBoxes)
        if (!box->text().isEmpty())
            ShowColour(box);
}

// Starting from the defaults makes every control key present in f.text, and only those keys are
// read from the boxes. An option group with no checked button keeps its default.
EffectFields gavs_frmFilters::Fields() const {
    EffectFields f = EffectFields::Defaults();
    f.node = m_node;
    for (auto it = f.text.begin(); it != f.text.end(); ++it) {
        if (auto* box = findChild<QLineEdit*>(it.key()))
            it.value() = box->text();
    }
    // Checked buttons are sorted into their groups by the prefix of their object name.
    for (QRadioButton* button : findChildren<QRadioButton*>()) {
        if (!button->isChecked())
            continue;
        const QString name = button->objectName();
        if (name.startsWith(QLatin1String("ptnTurn")))
            f.rotate = name;
        else if (name.startsWith(QLatin1String("ptnFlip")))
            f.flip = name;
        else if (name.startsWith(QLatin1String("ptnFade")))
            f.fade = name;
    }
    f.audioDubEx = findChild<QCheckBox*>(QStringLiteral("chkAudioDubEx"))->isChecked();
    return f;
}

// An unknown key hides every page and clears m_node, so OK then writes nothing. The title still
// shows the key.
void gavs_frmFilters::NodeClick(const QString& key) {
    for (QWidget* page : std::as_const(m_pages)) page->hide();
    m_lblTitle->setText(key);
    m_node = m_pages.contains(key) ? key : QString();
    if (QWidget* page = m_pages.value(key))
        page->show();
    const QList<QTreeWidgetItem*> nodes = m_cTreeView1->findItems(key, Qt::MatchExactly);
    m_cTreeView1->setCurrentItem(nodes.isEmpty() ? nullptr : nodes.first());
}

// Starting from the current fields means any box the line does not mention keeps what the dialog
// shows. A line of no kind leaves the page as it was.
void gavs_frmFilters::SetFunction(const QString& line) {
    EffectFields f = Fields();
    ::SetFunction(f, line, m_audioDubEx);
    showFields(f);
    if (!f.node.isEmpty())
        NodeClick(f.node);
}

// The line is built from the fields of the page shown. When editing with a row selected, that row
// is replaced. Otherwise a row is appended after the last one, since rows count from 1. Column 2
// takes the text and column 1 the icon.
void gavs_frmFilters::cmdOK_Click() {
    const EffectFields f = Fields();
    // With no page shown (a line of an unknown function) there is nothing to
    // write: the row keeps its line.
    if (f.node.isEmpty()) {
        accept();
        return;
    }
    // A SubTitle effect needs its text. Focus returns to that box and the dialog stays open.
    if (f.node == QLatin1String("SubTitle") &&
        f.value(QStringLiteral("txtSubTitleText")).isEmpty()) {
        m_services.messages->Information(QStringLiteral("SubTitle text must be specified."),
                                         QString(), this);
        findChild<QLineEdit*>(QStringLiteral("txtSubTitleText"))->setFocus();
        return;
    }
    const EffectLine line = BuildEffectLine(f);
    // The caller's flag changes only when an AudioDub effect is accepted.
    if (f.node == QLatin1String("AudioDub"))
        m_audioDubEx = f.audioDubEx;
    if (m_grid) {
        int row = m_grid->SelectedRow();
        if (!g_bEdit || row < 1) {
            row = m_grid->Rows() + 1;
            m_grid->gridModel()->EnsureRows(row);
        }
        m_grid->setCellText(row, 2, line.line);
        m_grid->setCellIcon(row, 1, line.icon);
        m_grid->setSelectedRow(row);
    }
    accept();
}

void gavs_frmFilters::cmdPath_Click() {
    const FileSelection chosen = m_services.dialogs->OpenFilesDialog(
        this, QStringLiteral("Add WAV file"),
        QStringLiteral("Audio Wav File (*.wav)") + QChar(0) + QStringLiteral("*.wav") + QChar(0),
        true);
    if (chosen.Cancelled || chosen.Names.isEmpty())
        return;
    QString folder = chosen.Folder;
    // Exactly one "/" joins the folder to the first chosen name.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    findChild<QLineEdit*>(QStringLiteral("txtAudioDubWavFile"))
        ->setText(folder + chosen.Names.first());
}

void gavs_frmFilters::ChooseColourFor(QLineEdit* box) {
    // The picker opens on the box's colour; the box holds 0xRRGGBB, the picker
    // speaks 0x00BBGGRR.
    bool ok = false;
    // A box holding 16711680 (0xFF0000) opens the picker on 0x0000FF. An empty or invalid box
    // opens it on 0xFFFFFF.
    const qint64 rgb = box->text().toLongLong(&ok);
    qint32 current = 0xFFFFFF;
    if (ok && rgb >= 0 && rgb <= 0xFFFFFF)
        current = qint32(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    const qint32 colour = m_services.dialogs->ChooseColour(this, current);
    // A negative answer means no colour was chosen, so the box is left unchanged.
    if (colour < 0)
        return;
    box->setText(ScriptColour(colour));
    ShowColour(box);
}

bool gavs_frmFilters::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release on a registered colour box opens the picker and consumes the
    // event. Every other event goes on to QDialog.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box && m_colourBoxes.contains(box) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            ChooseColourFor(box);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
