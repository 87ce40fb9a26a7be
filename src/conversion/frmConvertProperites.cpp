/*
 * The converting-scenario editor dialog: all controls are built in code, and the field controls
 * are named after their fields, so Values, ApplyField and FieldEquals reach them by name through
 * the ScenarioFields table. Selection handlers derive dependent values: a format picks the codecs,
 * a rate or sample choice fills its number boxes from ChoiceTable, a resolution entry fills the
 * manual X/Y boxes, and an "Empty" codec disables its whole frame. gl_bLoad makes cboScens_Click
 * do nothing while the scenario list is being filled. Saving, creating and erasing go through the
 * toolbar and mdlScens. Closing only hides the dialog, so one instance keeps its state between
 * shows.
 */
#include "frmConvertProperites.h"

#include "Workspace.h"

#include "ChoiceTable.h"
#include "GradientFill.h"
#include "ImageLists.h"
#include "MainWindowHost.h"
#include "Options.h"
#include "ProductIdentity.h"
#include "Scenario.h"
#include "ScenarioLists.h"
#include "ScenarioRules.h"
#include "Services.h"
#include "WidgetHelpers.h"
#include "WindowHelpers.h"
#include "frmNewScenario.h"
#include "mdlScens.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The row count passed to SetComboListHeight for the ten lists named in Form_Load.
constexpr int kListRows = 30;

// Both helpers change a copy of the font and return it; normalFont keeps the controls inside the
// bold group boxes from being bold.
QFont boldFont(QFont font) {
    font.setBold(true);
    return font;
}

QFont normalFont(QFont font) {
    font.setBold(false);
    return font;
}

// The editor's controls for the 24 fields, found by their control names.
QWidget* fieldControl(const QWidget* editor, int index) {
    // findChild searches all descendants, so controls moved into the inner frame widgets are still
    // found; each field's control name must match a child's object name, since the callers cast
    // the result without a null check.
    return editor->findChild<QWidget*>(QLatin1String(ScenarioFields()[index].control));
}
}  // namespace

frmConvertProperites::frmConvertProperites(Services& services, MainWindowHost* host,
                                           QWidget* parent)
    : QDialog(parent), m_services(services), m_host(host) {
    setObjectName(QStringLiteral("frmConvertProperites"));
    // buildControls must come first: Form_Load connects handlers to controls that only
    // buildControls creates.
    buildControls();
    Form_Load();
}

frmConvertProperites::~frmConvertProperites() = default;

QComboBox* frmConvertProperites::makeList(const char* name, const QStringList& entries) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QLatin1String(name));
    // Not editable, so the list only ever holds one of its entries; ApplyField and selectText rely
    // on exact text matches.
    combo->setEditable(false);
    {
        // Filled without a selection; Form_Load selects the first entries so
        // that their handlers run in the Part's order.
        const QSignalBlocker blocker(combo);
        combo->addItems(entries);
        // Index -1 leaves nothing selected; the rate and sample handlers return early on -1, so a
        // list can be built before its number boxes exist.
        combo->setCurrentIndex(-1);
    }
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

QLineEdit* frmConvertProperites::makeNumberBox(const char* name) {
    // Each number box starts at "-1", which TransferScenarioValues treats as "not set" and skips.
    auto* box = new QLineEdit(QStringLiteral("-1"), this);
    box->setObjectName(QLatin1String(name));
    NumbersOnlyFilter::Install(box);
    return box;
}

QLabel* frmConvertProperites::makeLabel(const QString& text, const char* name) {
    auto* label = new QLabel(text, this);
    // A label without a name cannot be found by fieldControl.
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

void frmConvertProperites::buildControls() {
    setWindowTitle(QStringLiteral("Converting Scenarios Ediitor"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    root->setSpacing(6);
    // SetFixedSize sizes the dialog to its layout's size hint and keeps the user from resizing it;
    // the fixed-size window hint above fits that.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // Title strip in the view colours.
    auto* picTitle = new QWidget(this);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    picTitle->setAutoFillBackground(true);
    QPalette titlePal = picTitle->palette();
    // The title strip takes its colours from the view options, converted by ColourFromNumber.
    titlePal.setColor(QPalette::Window, ColourFromNumber(g_Options.View.picColor));
    titlePal.setColor(QPalette::WindowText, ColourFromNumber(g_Options.View.picTextColor));
    picTitle->setPalette(titlePal);
    auto* titleLayout = new QHBoxLayout(picTitle);
    titleLayout->setContentsMargins(10, 6, 10, 6);
    auto* lblTitle = new QLabel(QStringLiteral("Converting Scenarios Editor"), picTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = boldFont(lblTitle->font());
    // 1.25 times the label's normal point size, in bold.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    lblTitle->setFont(titleFont);
    titleLayout->addWidget(lblTitle);
    root->addWidget(picTitle);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->setSpacing(6);
    root->addLayout(body);

    // Scenario list and toolbar.
    auto* scensRow = new QHBoxLayout;
    auto* lblScens = makeLabel(QStringLiteral("Converting Scenarios:"), "lblScens");
    lblScens->setFont(boldFont(lblScens->font()));
    m_cboScens = new QComboBox(this);
    m_cboScens->setObjectName(QStringLiteral("cboScens"));
    m_cboScens->setFont(boldFont(m_cboScens->font()));
    m_cboScens->setMinimumContentsLength(40);
    m_cboScens->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_tlbrConvertButtons = new QToolBar(this);
    m_tlbrConvertButtons->setObjectName(QStringLiteral("tlbrConvertButtons"));
    m_tlbrConvertButtons->setIconSize(QSize(24, 24));
    m_tlbrConvertButtons->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_tlbrConvertButtons->setStyleSheet(
        QStringLiteral("QToolBar { border: 0px; background: white; }"));
    scensRow->addWidget(lblScens);
    scensRow->addWidget(m_cboScens, 1);
    scensRow->addWidget(m_tlbrConvertButtons);
    body->addLayout(scensRow);

    // Destination format and file name.
    auto* top = new QGridLayout;
    top->setHorizontalSpacing(8);
    m_cboConvertTo = makeList("cboConvertTo", ScenarioLists::ConvertTo());
    m_cboPrefix = makeList("cboPrefix", ScenarioLists::Prefix());
    m_lblWizard = makeLabel(QStringLiteral("Convert to Device:"), "lblWizard");
    m_cboWizard = makeList("cboWizard", ScenarioLists::Wizard());
    // The wizard label and list are built but added to no layout; they stay hidden, yet Form_Load
    // still selects the list's first entry and fieldControl can still find it by name.
    m_lblWizard->hide();
    m_cboWizard->hide();
    top->addWidget(makeLabel(QStringLiteral("Destination Format:"), "lblConvertTo"), 0, 0);
    top->addWidget(m_cboConvertTo, 0, 1);
    top->addWidget(makeLabel(QStringLiteral("File Name:"), "lblPrefix"), 1, 0);
    top->addWidget(m_cboPrefix, 1, 1);
    top->setColumnStretch(1, 1);
    top->setColumnMinimumWidth(0, 120);
    body->addLayout(top);

    // Frame "Video".
    auto* video = new QGroupBox(QStringLiteral("Video"), this);
    video->setObjectName(QStringLiteral("fraVideo"));
    video->setFont(boldFont(video->font()));
    auto* videoInner = new QWidget(video);
    videoInner->setFont(normalFont(video->font()));
    auto* videoBox = new QVBoxLayout(video);
    videoBox->setContentsMargins(6, 4, 6, 6);
    videoBox->addWidget(videoInner);
    auto* vg = new QGridLayout(videoInner);
    vg->setContentsMargins(0, 0, 0, 0);
    vg->setHorizontalSpacing(8);

    // The controls are made with the dialog as parent; moving them under videoInner lets them take
    // its non-bold font instead of the group box's bold.
    auto reparent = [videoInner](QWidget* w) {
        w->setParent(videoInner);
        return w;
    };
    m_lblVideoCodec = makeLabel(QStringLiteral("Video Codec:"), "lblVideoCodec");
    m_cboVideoCodec = makeList("cboVideoCodec", ScenarioLists::VideoCodec());
    m_lblVideoResolution = makeLabel(QStringLiteral("Video Resolution:"), "lblVideoResolution");
    m_cboVideoResolution = makeList("cboVideoResolution", ScenarioLists::VideoResolution());
    m_chkManualRes = new QPushButton(QStringLiteral("Manual"), this);
    m_chkManualRes->setObjectName(QStringLiteral("chkManualRes"));
    m_chkManualRes->setCheckable(true);
    m_lblVideoAspect = makeLabel(QStringLiteral("Video Aspect:"), "lblVideoAspect");
    m_cboVideoAspect = makeList("cboVideoAspect", ScenarioLists::VideoAspect());
    m_lblVideoRate = makeLabel(QStringLiteral("Video Rate:"), "lblVideoRate");
    m_cboVideoRate = makeList("cboVideoRate", ScenarioLists::VideoRate());
    m_lblVideoFPS = makeLabel(QStringLiteral("Video FPS:"), "lblVideoFPS");
    m_cboVideoFPS = makeList("cboVideoFPS", ScenarioLists::VideoFPS());

    // The manual X/Y panel lies over the resolution list at the same place.
    auto* resCell = new QWidget(videoInner);
    auto* resStack = new QGridLayout(resCell);
    resStack->setContentsMargins(0, 0, 0, 0);
    resStack->addWidget(m_cboVideoResolution, 0, 0);
    m_PicManualRes = new QWidget(resCell);
    m_PicManualRes->setObjectName(QStringLiteral("PicManualRes"));
    m_PicManualRes->setAutoFillBackground(true);
    auto* manual = new QHBoxLayout(m_PicManualRes);
    manual->setContentsMargins(0, 0, 0, 0);
    m_lblManualResX = makeLabel(QStringLiteral("X:"), "lblManualResX");
    m_txtManualResX = makeNumberBox("txtManualResX");
    m_lblManualResY = makeLabel(QStringLiteral("Y:"), "lblManualResY");
    m_txtManualResY = makeNumberBox("txtManualResY");
    // The four controls are children of the panel, so hiding the panel hides them all.
    for (QWidget* w :
         {static_cast<QWidget*>(m_lblManualResX), static_cast<QWidget*>(m_txtManualResX),
          static_cast<QWidget*>(m_lblManualResY), static_cast<QWidget*>(m_txtManualResY)})
        w->setParent(m_PicManualRes);
    manual->addWidget(m_lblManualResX);
    manual->addWidget(m_txtManualResX, 1);
    manual->addSpacing(12);
    manual->addWidget(m_lblManualResY);
    manual->addWidget(m_txtManualResY, 1);
    resStack->addWidget(m_PicManualRes, 0, 0);
    m_cboVideoResolution->setParent(resCell);

    vg->addWidget(reparent(m_lblVideoCodec), 0, 0);
    vg->addWidget(reparent(m_cboVideoCodec), 0, 1, 1, 2);
    vg->addWidget(reparent(m_lblVideoResolution), 1, 0);
    vg->addWidget(resCell, 1, 1);
    vg->addWidget(reparent(m_chkManualRes), 1, 2);
    vg->addWidget(reparent(m_lblVideoAspect), 2, 0);
    vg->addWidget(reparent(m_cboVideoAspect), 2, 1, 1, 2);
    vg->addWidget(reparent(m_lblVideoRate), 3, 0);
    vg->addWidget(reparent(m_cboVideoRate), 3, 1, 1, 2);
    vg->addWidget(reparent(m_lblVideoFPS), 4, 0);
    vg->addWidget(reparent(m_cboVideoFPS), 4, 1, 1, 2);
    vg->setColumnStretch(1, 1);
    // The first column is 6 narrower than the 120 of the top grid, matching the frame's left
    // margin of 6 so the labels line up with those above the frames.
    vg->setColumnMinimumWidth(0, 120 - 6);

    // The row of seven number boxes, each under its label.
    m_txtVideoBitrate = makeNumberBox("txtVideoBitrate");
    m_txtVideoMinRate = makeNumberBox("txtVideoMinRate");
    m_txtVideoMaxRate = makeNumberBox("txtVideoMaxRate");
    m_txtVideoBufferSize = makeNumberBox("txtVideoBufferSize");
    m_txtVideoQMin = makeNumberBox("txtVideoQMin");
    m_txtVideoQMax = makeNumberBox("txtVideoQMax");
    m_txtVideoFPSx = makeNumberBox("txtVideoFPSx");
    // The three arrays run in the same order: index i ties a box to its caption and to its label's
    // object name.
    const std::array<QLineEdit*, 7> numbers = {
        m_txtVideoBitrate, m_txtVideoMinRate, m_txtVideoMaxRate, m_txtVideoBufferSize,
        m_txtVideoQMin,    m_txtVideoQMax,    m_txtVideoFPSx};
    const std::array<const char*, 7> numberLabels = {
        "Bitrate:", "Minrate:", "Maxrate:", "Buffer:", "qMin:", "qMax:", "FPS:"};
    const std::array<const char*, 7> numberLabelNames = {
        "lblVideoBitrate", "lblVideoMinRate", "lblVideoMaxRate", "lblVideoBufferSize",
        "lblVideoQMin",    "lblVideoQMax",    "lblVideoFPSx"};
    auto* numbersRow = new QGridLayout;
    numbersRow->setHorizontalSpacing(6);
    numbersRow->setVerticalSpacing(1);
    // Row 0 of the grid holds the seven labels, row 1 the boxes below them; the whole row then
    // spans the three columns of the video grid at row 5.
    for (int i = 0; i < 7; ++i) {
        m_videoNumberLabels[i] = makeLabel(QLatin1String(numberLabels[i]), numberLabelNames[i]);
        m_videoNumberLabels[i]->setParent(videoInner);
        numbers[i]->setParent(videoInner);
        numbers[i]->setFixedWidth(62);
        numbersRow->addWidget(m_videoNumberLabels[i], 0, i);
        numbersRow->addWidget(numbers[i], 1, i);
    }
    vg->addLayout(numbersRow, 5, 0, 1, 3);
    body->addWidget(video);

    // Frame "Audio".
    auto* audio = new QGroupBox(QStringLiteral("Audio"), this);
    audio->setObjectName(QStringLiteral("fraAudio"));
    audio->setFont(boldFont(audio->font()));
    auto* audioInner = new QWidget(audio);
    audioInner->setFont(normalFont(audio->font()));
    auto* audioBox = new QVBoxLayout(audio);
    audioBox->setContentsMargins(6, 4, 6, 6);
    audioBox->addWidget(audioInner);
    auto* ag = new QGridLayout(audioInner);
    ag->setContentsMargins(0, 0, 0, 0);
    ag->setHorizontalSpacing(8);
    // Same reparenting as in the video frame, for the audio controls' normal font.
    auto areparent = [audioInner](QWidget* w) {
        w->setParent(audioInner);
        return w;
    };
    m_lblAudioCodec = makeLabel(QStringLiteral("Audio Codec:"), "lblAudioCodec");
    m_cboAudioCodec = makeList("cboAudioCodec", ScenarioLists::AudioCodec());
    m_lblAudioRate = makeLabel(QStringLiteral("Audio Rate:"), "lblAudioRate");
    m_cboAudioRate = makeList("cboAudioRate", ScenarioLists::AudioRate());
    m_lblAudioBitrate = makeLabel(QStringLiteral("Bitrate:"), "lblAudioBitrate");
    m_txtAudioBitrate = makeNumberBox("txtAudioBitrate");
    m_lblAudioSample = makeLabel(QStringLiteral("Audio Sample:"), "lblAudioSample");
    m_cboAudioSample = makeList("cboAudioSample", ScenarioLists::AudioSample());
    m_lblAudioSampleRate = makeLabel(QStringLiteral("Sample:"), "lblAudioSampleRate");
    m_txtAudioSample = makeNumberBox("txtAudioSample");
    m_lblAudioChannels = makeLabel(QStringLiteral("Audio Channels:"), "lblAudioChannels");
    m_cboAudioChannels = makeList("cboAudioChannels", ScenarioLists::AudioChannels());
    m_lblAudioProfile = makeLabel(QStringLiteral("AAC Profile:"), "lblAudioProfile");
    m_cboAudioProfile = makeList("cboAudioProfile", ScenarioLists::AudioProfile());
    m_txtAudioBitrate->setFixedWidth(70);
    m_txtAudioSample->setFixedWidth(70);

    ag->addWidget(areparent(m_lblAudioCodec), 0, 0);
    ag->addWidget(areparent(m_cboAudioCodec), 0, 1, 1, 3);
    ag->addWidget(areparent(m_lblAudioRate), 1, 0);
    ag->addWidget(areparent(m_cboAudioRate), 1, 1);
    ag->addWidget(areparent(m_lblAudioBitrate), 1, 2, Qt::AlignRight);
    ag->addWidget(areparent(m_txtAudioBitrate), 1, 3);
    ag->addWidget(areparent(m_lblAudioSample), 2, 0);
    ag->addWidget(areparent(m_cboAudioSample), 2, 1);
    ag->addWidget(areparent(m_lblAudioSampleRate), 2, 2, Qt::AlignRight);
    ag->addWidget(areparent(m_txtAudioSample), 2, 3);
    ag->addWidget(areparent(m_lblAudioChannels), 3, 0);
    ag->addWidget(areparent(m_cboAudioChannels), 3, 1, 1, 3);
    ag->addWidget(areparent(m_lblAudioProfile), 4, 0);
    ag->addWidget(areparent(m_cboAudioProfile), 4, 1, 1, 3);
    ag->setColumnStretch(1, 1);
    ag->setColumnMinimumWidth(0, 120 - 6);
    body->addWidget(audio);

    // OK and Exit.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setFont(boldFont(m_cmdOK->font()));
    // OK is the default button and Exit is not auto-default, so Enter triggers OK.
    m_cmdOK->setDefault(true);
    m_cmdOK->setMinimumWidth(90);
    m_cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_cmdExit->setAutoDefault(false);
    m_cmdExit->setMinimumWidth(90);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdExit);
    body->addSpacing(4);
    body->addLayout(buttons);

    connect(m_cmdOK, &QPushButton::clicked, this, &frmConvertProperites::cmdOK_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmConvertProperites::cmdExit_Click);
}

void frmConvertProperites::Form_Load() {
    SetFormIcon(this, QStringLiteral("AAA"), true);
    // gl_bLoad set keeps cboScens_Click from loading a scenario while the form is set up.
    gl_bLoad = true;

    // Handlers are connected only now, after buildControls, so nothing ran during the blocked list
    // fills.
    connect(m_cboScens, &QComboBox::currentIndexChanged, this,
            &frmConvertProperites::cboScens_Click);
    connect(m_cboConvertTo, &QComboBox::currentIndexChanged, this,
            &frmConvertProperites::cboConvertTo_Click);
    connect(m_cboVideoCodec, &QComboBox::currentIndexChanged, this,
            &frmConvertProperites::cboVideoCodec_Click);
    connect(m_cboVideoResolution, &QComboBox::currentIndexChanged, this,
            &frmConvertProperites::cboVideoResolution_Click);
    connect(m_chkManualRes, &QPushButton::toggled, this, &frmConvertProperites::chkManualRes_Click);
    connect(m_cboVideoRate, &QComboBox::currentIndexChanged, this,
            &frmConvertProperites::cboVideoRate_Click);
    connect(m_cboVideoFPS, &QComboBox::currentIndexChanged, this,
            &frmConvertProperites::cboVideoFPS_Click);
    connect(m_cboAudioCodec, &QComboBox::currentIndexChanged, this,
            &frmConvertProperites::cboAudioCodec_Click);
    connect(m_cboAudioRate, &QComboBox::currentIndexChanged, this,
            &frmConvertProperites::cboAudioRate_Click);
    connect(m_cboAudioSample, &QComboBox::currentIndexChanged, this,
            &frmConvertProperites::cboAudioSample_Click);

    // First entries, in this order; each selection runs its handler.
    for (QComboBox* combo :
         {m_cboConvertTo, m_cboVideoCodec, m_cboVideoResolution, m_cboVideoAspect, m_cboVideoFPS,
          m_cboVideoRate, m_cboAudioCodec, m_cboAudioRate, m_cboAudioSample, m_cboAudioChannels,
          m_cboWizard, m_cboPrefix})
        combo->setCurrentIndex(0);
    {
        // The Video codec and audio codec lists may not have changed index
        // above (a handler can select an entry first); the profile list has
        // no handler and simply starts at its first entry.
        m_cboAudioProfile->setCurrentIndex(0);
    }
    // Checking the button emits toggled, whose handler shows the manual panel and raises it above
    // the resolution list; the call below runs the same handler directly.
    m_chkManualRes->setChecked(true);
    chkManualRes_Click();

    // Toolbar: Save, separator, New, separator, Erase.
    m_buttons[0] =
        m_tlbrConvertButtons->addAction(ImageLists::imgScens(0), QStringLiteral("Save Scenario"));
    m_buttons[0]->setToolTip(QStringLiteral("Save current values to current scenario"));
    m_buttons[1] = m_tlbrConvertButtons->addSeparator();
    m_buttons[2] =
        m_tlbrConvertButtons->addAction(ImageLists::imgScens(1), QStringLiteral("New Scenario"));
    m_buttons[2]->setToolTip(QStringLiteral("Save current values to a new scenario"));
    m_buttons[3] = m_tlbrConvertButtons->addSeparator();
    m_buttons[4] =
        m_tlbrConvertButtons->addAction(ImageLists::imgScens(2), QStringLiteral("Erase Scenario"));
    m_buttons[4]->setToolTip(QStringLiteral("Erase current scenario"));
    // Each name goes both to the action and to its tool button widget, so either can be found by
    // name; the separators get none and no handler.
    const char* buttonNames[5] = {"Save Scenario", nullptr, "New Scenario", nullptr,
                                  "Erase Scenario"};
    for (int i = 0; i < 5; ++i) {
        if (!buttonNames[i])
            continue;
        m_buttons[i]->setObjectName(QLatin1String(buttonNames[i]));
        if (QWidget* button = m_tlbrConvertButtons->widgetForAction(m_buttons[i]))
            button->setObjectName(QLatin1String(buttonNames[i]));
        connect(m_buttons[i], &QAction::triggered, this,
                [this, i] { tlbrConvertButtons_ButtonClick(i); });
    }

    // The lists left out here (wizard, prefix, channels, profile) keep their default popup height.
    for (QComboBox* combo :
         {m_cboConvertTo, m_cboScens, m_cboVideoCodec, m_cboVideoAspect, m_cboVideoFPS,
          m_cboVideoRate, m_cboVideoResolution, m_cboAudioCodec, m_cboAudioRate, m_cboAudioSample})
        SetComboListHeight(this, combo, kListRows);

    gl_bLoad = false;
}

QAction* frmConvertProperites::tlbrButton(int index) const {
    // An index outside 0..4 gives null instead of reading past the array.
    return index >= 0 && index < static_cast<int>(m_buttons.size()) ? m_buttons[index] : nullptr;
}

// ---------------------------------------------------------------------------
// The 24 fields

ScenarioValues frmConvertProperites::Values() const {
    // One string per field in table order: a list gives its current text (empty while nothing is
    // selected), a check button "1" or "0", a text box its text untrimmed.
    ScenarioValues values;
    const auto& fields = ScenarioFields();
    for (int i = 0; i < ScenarioFieldCount; ++i) {
        QWidget* control = fieldControl(this, i);
        switch (fields[i].kind) {
            case ScenarioField::Combo:
                values[i] = static_cast<QComboBox*>(control)->currentText();
                break;
            case ScenarioField::Check:
                values[i] = static_cast<QAbstractButton*>(control)->isChecked()
                                ? QStringLiteral("1")
                                : QStringLiteral("0");
                break;
            case ScenarioField::Text:
                values[i] = static_cast<QLineEdit*>(control)->text();
                break;
        }
    }
    return values;
}

void frmConvertProperites::ApplyField(int index, const QString& text) {
    // An index outside the table is ignored.
    if (index < 0 || index >= ScenarioFieldCount)
        return;
    QWidget* control = fieldControl(this, index);
    switch (ScenarioFields()[index].kind) {
        case ScenarioField::Combo: {
            auto* combo = static_cast<QComboBox*>(control);
            // Exact, case-sensitive match; text that is no entry leaves the selection alone, and a
            // changed index runs that list's handler.
            const int entry = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (entry >= 0)
                combo->setCurrentIndex(entry);
            break;
        }
        case ScenarioField::Check: {
            bool ok = false;
            const int value = text.trimmed().toInt(&ok);
            // Only a trimmed "0" or "1" changes the button: " 1 " checks it, "2" or "yes" leaves
            // it as it was.
            if (ok && (value == 0 || value == 1))
                static_cast<QAbstractButton*>(control)->setChecked(value == 1);
            break;
        }
        case ScenarioField::Text:
            static_cast<QLineEdit*>(control)->setText(text);
            break;
    }
}

bool frmConvertProperites::FieldEquals(int index, const QString& text) const {
    if (index < 0 || index >= ScenarioFieldCount)
        return false;
    QWidget* control = fieldControl(this, index);
    switch (ScenarioFields()[index].kind) {
        case ScenarioField::Combo:
            // The control's text is trimmed but the saved text is not, so a saved value with
            // surrounding spaces never counts as equal.
            return static_cast<QComboBox*>(control)->currentText().trimmed() == text;
        case ScenarioField::Check: {
            const int value = static_cast<QAbstractButton*>(control)->isChecked() ? 1 : 0;
            // The saved text's leading number is compared with 1 or 0: "1" equals a checked
            // button, "0" an unchecked one.
            return ScenarioRules::LeadingNumber(text) == value;
        }
        case ScenarioField::Text:
            return static_cast<QLineEdit*>(control)->text().trimmed() == text;
    }
    return false;
}

bool frmConvertProperites::LoadScenarioNamed(const QString& name) {
    gl_bLoad = true;
    // The list is refilled with gl_bLoad set so that the fill's selection changes do not load a
    // scenario.
    mdlScens::ListScenarios(m_cboScens, 0);
    gl_bLoad = false;
    const int target = m_cboScens->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A name missing from the refilled list returns false with all field controls unchanged.
    if (target < 0)
        return false;
    // When the target is already selected setCurrentIndex emits nothing, so the handler is called
    // directly to load it.
    if (m_cboScens->currentIndex() != target)
        m_cboScens->setCurrentIndex(target);
    else
        cboScens_Click();
    // The handler put the table's numbers for the rate and sample choices
    // into their boxes; the file's own numbers go back over them.
    return mdlScens::LoadScenario(*this, m_cboScens);
}

bool frmConvertProperites::UnsavedChanges() const {
    const QString name = m_cboScens->currentText();
    // No scenario shown, or one that cannot be found, never counts as changed.
    if (name.isEmpty())
        return false;
    const std::optional<Scenario> saved = Scenarios::Find(name);
    if (!saved)
        return false;
    for (int i = 0; i < ScenarioFieldCount; ++i) {
        // Stops at the first field whose control differs from the saved value.
        if (!FieldEquals(i, saved->values[static_cast<size_t>(i)]))
            return true;
    }
    return false;
}

Messages::Answer frmConvertProperites::AskToSaveChanges() {
    // The answer of mdlScens::SaveScenario is passed on; ConfirmScenarioEdits treats Cancel as "do
    // not start the run".
    return mdlScens::SaveScenario(*this, m_cboScens);
}

// ---------------------------------------------------------------------------
// Handlers

void frmConvertProperites::cboScens_Click() {
    // gl_bLoad is set while the list is filled, in Form_Load and LoadScenarioNamed.
    if (gl_bLoad)
        return;
    mdlScens::LoadScenario(*this, m_cboScens);
    // The number boxes tied to the rate and sample choices show the table's
    // values for the loaded choices.
    cboAudioSample_Click();
    cboVideoRate_Click();
    cboAudioRate_Click();
    // The erase button follows the newly shown scenario.
    updateEraseButton();
}

void frmConvertProperites::selectText(QComboBox* combo, const QString& text) {
    // Text that is no entry leaves the list as it is.
    const int entry = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry >= 0)
        combo->setCurrentIndex(entry);
}

void frmConvertProperites::cboConvertTo_Click() {
    // The index before, to tell whether the selection below changed at all.
    const int before = m_cboVideoCodec->currentIndex();
    selectText(m_cboVideoCodec, ScenarioRules::VideoCodecForFormat(m_cboConvertTo->currentText()));
    // The audio codec for the format may depend on the codec currently shown, which is passed in.
    selectText(m_cboAudioCodec, ScenarioRules::AudioCodecForFormat(m_cboConvertTo->currentText(),
                                                                   m_cboAudioCodec->currentText()));
    // Setting the list runs its handler even when the entry stays the same.
    if (m_cboVideoCodec->currentIndex() == before)
        cboVideoCodec_Click();
}

void frmConvertProperites::cboVideoCodec_Click() {
    // The codec entry "Empty" disables every video control; any other codec enables all of them.
    const bool on = m_cboVideoCodec->currentText() != QLatin1String("Empty");
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_lblVideoCodec,      m_lblVideoResolution, m_lblVideoRate,    m_lblVideoFPS,
             m_lblVideoAspect,     m_cboVideoResolution, m_cboVideoRate,    m_cboVideoAspect,
             m_cboVideoFPS,        m_txtVideoBitrate,    m_txtVideoMinRate, m_txtVideoMaxRate,
             m_txtVideoBufferSize, m_txtVideoQMin,       m_txtVideoQMax,    m_txtVideoFPSx,
             m_chkManualRes,       m_txtManualResX,      m_txtManualResY,   m_lblManualResX,
             m_lblManualResY})
        w->setEnabled(on);
    for (QLabel* label : m_videoNumberLabels) label->setEnabled(on);
}

void frmConvertProperites::cboVideoResolution_Click() {
    // An entry that ResolutionFromEntry cannot turn into X and Y leaves both boxes as they were.
    if (const auto xy = ScenarioRules::ResolutionFromEntry(m_cboVideoResolution->currentText())) {
        m_txtManualResX->setText(xy->first);
        m_txtManualResY->setText(xy->second);
    }
}

void frmConvertProperites::chkManualRes_Click() {
    // The panel is visible only while the button is checked; raise puts it above the resolution
    // list in their shared cell.
    m_PicManualRes->setVisible(m_chkManualRes->isChecked());
    if (m_chkManualRes->isChecked())
        m_PicManualRes->raise();
}

void frmConvertProperites::cboVideoRate_Click() {
    // -1 while nothing is selected, as after makeList; there is no table entry to read then.
    if (m_cboVideoRate->currentIndex() < 0)
        return;
    const ChoiceTable::VideoRateChoice& rate =
        ChoiceTable::VideoRateNamed(m_cboVideoRate->currentText());
    // The six boxes take the named rate's numbers from ChoiceTable.
    m_txtVideoBitrate->setText(QString::number(rate.bitrate));
    m_txtVideoMinRate->setText(QString::number(rate.minRate));
    m_txtVideoMaxRate->setText(QString::number(rate.maxRate));
    m_txtVideoBufferSize->setText(QString::number(rate.bufferSize));
    m_txtVideoQMin->setText(QString::number(rate.qMin));
    m_txtVideoQMax->setText(QString::number(rate.qMax));
}

void frmConvertProperites::cboVideoFPS_Click() {
    // A new FPS choice resets the box to "-1", so the transfer leaves the list's rate in place
    // instead of overriding it with this number.
    m_txtVideoFPSx->setText(QStringLiteral("-1"));
}

void frmConvertProperites::cboAudioCodec_Click() {
    const QString codec = m_cboAudioCodec->currentText();
    const bool on = codec != QLatin1String("Empty");
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_lblAudioRate, m_cboAudioRate, m_lblAudioSample, m_cboAudioSample, m_lblAudioChannels,
             m_cboAudioChannels, m_lblAudioProfile, m_cboAudioProfile, m_lblAudioBitrate,
             m_txtAudioBitrate, m_lblAudioSampleRate, m_txtAudioSample})
        w->setEnabled(on);
    // These lines must follow the loop, which enabled the profile with every other audio control;
    // only "MP4-AAC" keeps it enabled.
    const bool aac = codec == QLatin1String("MP4-AAC");
    m_lblAudioProfile->setEnabled(aac);
    m_cboAudioProfile->setEnabled(aac);
    // For other codecs the profile goes back to its first entry.
    if (!aac)
        m_cboAudioProfile->setCurrentIndex(0);
}

void frmConvertProperites::cboAudioRate_Click() {
    if (m_cboAudioRate->currentIndex() < 0)
        return;
    // The bitrate box takes the named audio rate's bitrate from ChoiceTable.
    m_txtAudioBitrate->setText(
        QString::number(ChoiceTable::AudioRateNamed(m_cboAudioRate->currentText()).bitrate));
}

void frmConvertProperites::cboAudioSample_Click() {
    if (m_cboAudioSample->currentIndex() < 0)
        return;
    // The sample box takes the named choice's rate from ChoiceTable.
    m_txtAudioSample->setText(
        QString::number(ChoiceTable::SampleRateNamed(m_cboAudioSample->currentText()).sampleRate));
}

void frmConvertProperites::tlbrConvertButtons_ButtonClick(int index) {
    switch (index) {
        case 0:
            mdlScens::SaveScenario(*this, m_cboScens);
            break;
        case 2: {
            frmNewScenario dialog(*this, this);
            // scenariosChanged goes out only when the new-scenario dialog was accepted.
            if (dialog.exec() == QDialog::Accepted)
                emit scenariosChanged();
            break;
        }
        case 4: {
            const QString erased = m_cboScens->currentText();
            mdlScens::EraseScenario(*m_services.messages, m_cboScens, this);
            // Erasing may be declined; the signal goes out only when the scenario is really gone.
            if (!Scenarios::Exists(erased))
                emit scenariosChanged();
            break;
        }
        default:
            break;
    }
    m_cboScens->setFocus();
}

void frmConvertProperites::cmdOK_Click() {
    // The user is asked only when the fields differ from the stored scenario; Cancel keeps the
    // editor open.
    if (mdlScens::ScenarioChanged(*this, m_cboScens)) {
        if (mdlScens::SaveScenario(*this, m_cboScens) == Messages::Cancel)
            return;
    }
    // The workspace takes the scenario only while the erase button is enabled, that is when
    // CanEraseScenario accepted the shown name, and only when the editor has a main window host.
    if (EraseEnabled() && m_host)
        m_host->workspace().setScenario(m_cboScens->currentText());
    // close() goes through closeEvent, which normally just hides the dialog.
    close();
}

void frmConvertProperites::cmdExit_Click() {
    // Exit hides the dialog without saving or touching the workspace.
    hide();
}

bool frmConvertProperites::EraseEnabled() const {
    // m_buttons[4] is still null before Form_Load, so the button counts as disabled then.
    return m_buttons[4] && m_buttons[4]->isEnabled();
}

void frmConvertProperites::updateEraseButton() {
    if (m_buttons[4])
        m_buttons[4]->setEnabled(ScenarioRules::CanEraseScenario(m_cboScens->currentText()));
}

// ---------------------------------------------------------------------------
// Window

void frmConvertProperites::closeEvent(QCloseEvent* event) {
    // Only with m_closesForGood set does the dialog really close; otherwise the close is refused
    // and the dialog hides, so its fields survive until it is shown again.
    if (m_closesForGood) {
        event->accept();
        return;
    }
    event->ignore();
    m_cboScens->setFocus();
    hide();
}

void frmConvertProperites::reject() {
    // Escape and other rejects only hide the dialog without setting a result; hiding still ends an
    // exec loop.
    hide();
}

void frmConvertProperites::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centring happens on the first show only; later shows keep the place the user moved it to.
    if (m_centred)
        return;
    m_centred = true;
    // Centred on the screen, not on the owner.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // With an available area 1920×1040 at (0,0) its centre is (959,519); a 500×600 dialog's
        // rect centre is (249,299), so it moves to (710,220).
        move(area.center() - rect().center());
    }
}
