/*
 * Shows and edits one row of the items grid in a dialog with three pages: file information read
 * from the row's cells, the range to convert (whole file, a time span or a size limit) and three
 * tag texts. showItemValues loads a row with m_filling set, so the pickers' change handler does
 * not count the loaded values as edits. User edits enable the Apply button, which then serves as
 * the pending-change flag. ApplyItemProperties turns the range choice into column texts through
 * ComputeItemRange and writes them, with the tags, into the item through ItemsListModel::edit.
 * Back and Next move to the neighbouring row, offering to save first when Apply is enabled; lItem
 * and l_lGridRowNum track the row shown.
 */
#include "frmItemProperties.h"

#include "GradientFill.h"
#include "Helpers.h"
#include "ImageLists.h"
#include "ItemsGrid.h"
#include "ItemsListModel.h"
#include "Messages.h"
#include "Options.h"
#include "Services.h"
#include "TimePicker.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
// One entry of the size list: the caption shown and the megabyte count copied into the size box
// when the entry is chosen.
struct SizeEntry {
    const char* caption;
    const char* megabytes;
};

// The megabyte values are kept as text because they go straight into txtFileSizeLimit as item
// data.
const SizeEntry kSizes[] = {
    {"8.6 GB DVD-9", "8616"}, {"4.3 GB DVD-5", "4308"}, {"700 MB CD", "718"},
    {"650 MB CD", "666"},     {"350 MB", "350"},
};

// Turns a time text into a time of day, wrapping at 24 hours: a text worth 90000 seconds gives
// 01:00:00, since 90000 % 86400 is 3600.
QTime timeOfDay(const QString& text) {
    return QTime(0, 0).addSecs(TimeStringAsSeconds(text) % 86400);
}

// A label the user cannot edit, whose text can still be selected with the mouse and copied.
QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Turns clicks into a tag box into the Apply button's cue.
class ClickWatcher : public QObject {
public:
    ClickWatcher(QObject* parent, std::function<void()> onClick)
        : QObject(parent), m_onClick(std::move(onClick)) {}

protected:
    // Reacts to a press but hands the event on through the base filter, so the box still gets the
    // click and the focus.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            m_onClick();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClick;
};
}  // namespace

// Builds all three pages and the buttons, wires the handlers, then shows the grid's selected row;
// Apply is disabled before the pages are filled, so the dialog opens with no pending change.
frmItemProperties::frmItemProperties(ItemsGrid& grid, Services& services, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      m_grid(grid),
      m_services(services) {
    setObjectName(QStringLiteral("frmItemProperties"));
    setWindowIcon(ImageLists::AppIcon(QStringLiteral("AAA")));
    auto* layout = new QVBoxLayout(this);

    // 1. Tabs and pages.
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("cTabControl1"));
    // Each tab stores a key as its tab data; ShowPage and currentPage work with these keys, not
    // with captions or indexes.
    const struct {
        const char* key;
        const char* caption;
        int icon;
    } tabs[] = {{"Information", "Information", 24},
                {"Range", "Range To Convert", 23},
                {"IDv Tags", "IDv Tags", 14}};
    for (const auto& t : tabs) {
        const int i = m_tabs->addTab(ImageLists::imgMenu(t.icon), QLatin1String(t.caption));
        m_tabs->setTabData(i, QLatin1String(t.key));
    }
    layout->addWidget(m_tabs);
    // The pages are separate widgets in the layout rather than tab pages, so a click on a tab only
    // changes which page is visible.
    connect(m_tabs, &QTabBar::tabBarClicked, this,
            [this](int i) { ShowPage(m_tabs->tabData(i).toString()); });

    // Information.
    m_TabInfo = new QWidget(this);
    m_TabInfo->setObjectName(QStringLiteral("TabInfo"));
    auto* info = new QFormLayout(m_TabInfo);
    m_lblFileName = new QLabel(m_TabInfo);
    m_lblFileName->setObjectName(QStringLiteral("lblFileName"));
    m_lblFileName->setToolTip(QStringLiteral("Open file with the external player"));
    m_lblFileName->setCursor(Qt::PointingHandCursor);
    m_lblFileName->setTextFormat(Qt::RichText);
    // The link target is a dummy "#"; the handler ignores it and emits the source column of the
    // item shown, wrapped in double quotes.
    connect(m_lblFileName, &QLabel::linkActivated, this, [this] {
        emit playRequested(QLatin1Char('"') + m_grid.CellText(lItem, COL_SOURCE) +
                           QLatin1Char('"'));
    });
    m_lblTotalTime = valueLabel(m_TabInfo, "lblTotalTime");
    m_lblVideoCodec = valueLabel(m_TabInfo, "lblVideoCodec");
    m_lblVideoReolution = valueLabel(m_TabInfo, "lblVideoReolution");
    m_lblVideoFPS = valueLabel(m_TabInfo, "lblVideoFPS");
    m_lblBitrate = valueLabel(m_TabInfo, "lblBitrate");
    m_lblAudioCodec = valueLabel(m_TabInfo, "lblAudioCodec");
    m_lblAudioSamples = valueLabel(m_TabInfo, "lblAudioSamples");
    m_lblAudioBitrate = valueLabel(m_TabInfo, "lblAudioBitrate");
    m_lblAudioChannels = valueLabel(m_TabInfo, "lblAudioChannels");
    m_lblAudioChannels->hide();  // kept beyond the page's visible width
    info->addRow(QStringLiteral("File Name:"), m_lblFileName);
    info->addRow(QStringLiteral("Total Time:"), m_lblTotalTime);
    info->addRow(QStringLiteral("Video Codec:"), m_lblVideoCodec);
    info->addRow(QStringLiteral("Video Resolution:"), m_lblVideoReolution);
    info->addRow(QStringLiteral("Video FPS:"), m_lblVideoFPS);
    info->addRow(QStringLiteral("Bitrate:"), m_lblBitrate);
    info->addRow(QStringLiteral("Audio Codec:"), m_lblAudioCodec);
    info->addRow(QStringLiteral("Audio Sample:"), m_lblAudioSamples);
    info->addRow(QStringLiteral("Audio Bitrate:"), m_lblAudioBitrate);

    // Range.
    m_TabRange = new QWidget(this);
    m_TabRange->setObjectName(QStringLiteral("TabRange"));
    auto* range = new QGridLayout(m_TabRange);
    // Whole file is the checked option until GetRangeOptions reads the row.
    m_ptnAllFile = new QRadioButton(QStringLiteral("Convert all the file range"), m_TabRange);
    m_ptnAllFile->setObjectName(QStringLiteral("ptnAllFile"));
    m_ptnAllFile->setChecked(true);
    m_ptnConvertByTime = new QRadioButton(QStringLiteral("Convert range by time"), m_TabRange);
    m_ptnConvertByTime->setObjectName(QStringLiteral("ptnConvertByTime"));
    m_ptnConvertBySize = new QRadioButton(QStringLiteral("Convert range by size"), m_TabRange);
    m_ptnConvertBySize->setObjectName(QStringLiteral("ptnConvertBySize"));
    m_lblStartAfter = new QLabel(QStringLiteral("Start after:"), m_TabRange);
    m_dtStartAfter = new TimePicker(m_TabRange);
    m_dtStartAfter->setObjectName(QStringLiteral("dtStartAfter"));
    m_cmdGoTSoStart = new QPushButton(QStringLiteral("<<"), m_TabRange);
    m_cmdGoTSoStart->setObjectName(QStringLiteral("cmdGoTSoStart"));
    m_cmdGoTSoStart->setToolTip(QStringLiteral("Go to start"));
    m_lblUntil = new QLabel(QStringLiteral("Until:"), m_TabRange);
    m_dtUntil = new TimePicker(m_TabRange);
    m_dtUntil->setObjectName(QStringLiteral("dtUntil"));
    m_cmdGoToEnd = new QPushButton(QStringLiteral(">>"), m_TabRange);
    m_cmdGoToEnd->setObjectName(QStringLiteral("cmdGoToEnd"));
    m_cmdGoToEnd->setToolTip(QStringLiteral("Go to end"));
    m_lblFileSizeLimit = new QLabel(QStringLiteral("File size limit (MB):"), m_TabRange);
    m_txtFileSizeLimit = new QLineEdit(m_TabRange);
    m_txtFileSizeLimit->setObjectName(QStringLiteral("txtFileSizeLimit"));
    m_cboFileSize = new QComboBox(m_TabRange);
    m_cboFileSize->setObjectName(QStringLiteral("cboFileSize"));
    for (const SizeEntry& e : kSizes)
        m_cboFileSize->addItem(QLatin1String(e.caption), QLatin1String(e.megabytes));
    // No entry is shown at first; choosing one only fills the size box, and the box's text is what
    // Apply uses.
    m_cboFileSize->setCurrentIndex(-1);
    range->addWidget(m_ptnAllFile, 0, 0, 1, 4);
    range->addWidget(m_ptnConvertByTime, 1, 0, 1, 4);
    range->addWidget(m_lblStartAfter, 2, 1);
    range->addWidget(m_dtStartAfter, 2, 2);
    range->addWidget(m_cmdGoTSoStart, 2, 3);
    range->addWidget(m_lblUntil, 3, 1);
    range->addWidget(m_dtUntil, 3, 2);
    range->addWidget(m_cmdGoToEnd, 3, 3);
    range->addWidget(m_ptnConvertBySize, 4, 0, 1, 4);
    range->addWidget(m_lblFileSizeLimit, 5, 1);
    range->addWidget(m_txtFileSizeLimit, 5, 2);
    range->addWidget(m_cboFileSize, 5, 3);
    range->setColumnMinimumWidth(0, 16);
    range->setRowStretch(6, 1);

    // IDv Tags.
    m_TabIDvTags = new QWidget(this);
    m_TabIDvTags->setObjectName(QStringLiteral("TabIDvTags"));
    auto* tags = new QFormLayout(m_TabIDvTags);
    m_txtIDvTitle = new QLineEdit(m_TabIDvTags);
    m_txtIDvTitle->setObjectName(QStringLiteral("txtIDvTitle"));
    m_txtIDvAuthor = new QLineEdit(m_TabIDvTags);
    m_txtIDvAuthor->setObjectName(QStringLiteral("txtIDvAuthor"));
    m_txtIDvComment = new QLineEdit(m_TabIDvTags);
    m_txtIDvComment->setObjectName(QStringLiteral("txtIDvComment"));
    tags->addRow(QStringLiteral("Tag Title:"), m_txtIDvTitle);
    tags->addRow(QStringLiteral("Tag Author:"), m_txtIDvAuthor);
    tags->addRow(QStringLiteral("Tag Comment:"), m_txtIDvComment);

    // Each page gets stretch 1; since ShowPage hides all but one, the visible page takes the free
    // height.
    for (QWidget* page : {m_TabInfo, m_TabRange, m_TabIDvTags}) layout->addWidget(page, 1);

    // Buttons.
    m_cmdBack = new QPushButton(QStringLiteral("<<"), this);
    m_cmdBack->setObjectName(QStringLiteral("cmdBack"));
    m_cmdBack->setToolTip(QStringLiteral("Previous item"));
    m_cmdNext = new QPushButton(QStringLiteral(">>"), this);
    m_cmdNext->setObjectName(QStringLiteral("cmdNext"));
    m_cmdNext->setToolTip(QStringLiteral("Next item"));
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    m_cmdApply->setObjectName(QStringLiteral("cmdApply"));
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdBack);
    buttons->addWidget(m_cmdNext);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdApply);
    buttons->addWidget(m_cmdCancel);
    layout->addLayout(buttons);

    connect(m_cmdOK, &QPushButton::clicked, this, &frmItemProperties::cmdOK_Click);
    connect(m_cmdApply, &QPushButton::clicked, this, &frmItemProperties::cmdApply_Click);
    // Cancel closes without writing; nothing reaches the grid until ApplyItemProperties runs.
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdNext, &QPushButton::clicked, this, &frmItemProperties::cmdNext_Click);
    connect(m_cmdBack, &QPushButton::clicked, this, &frmItemProperties::cmdBack_Click);
    // clicked fires only for user clicks, so the setChecked calls in GetRangeOptions do not enable
    // Apply.
    for (QRadioButton* option : {m_ptnAllFile, m_ptnConvertByTime, m_ptnConvertBySize})
        connect(option, &QRadioButton::clicked, this, &frmItemProperties::rangeOptionClicked);
    for (QLineEdit* box : {m_txtIDvTitle, m_txtIDvAuthor, m_txtIDvComment}) {
        // A press in a tag box marks a change at once, before any text is typed;
        // rangeOptionClicked also refreshes the range controls.
        box->installEventFilter(new ClickWatcher(box, [this] { rangeOptionClicked(); }));
        // Typed changes count as well, whichever way the box got the focus.
        connect(box, &QLineEdit::textEdited, this, [this] { m_cmdApply->setEnabled(true); });
    }
    // textEdited, unlike textChanged, is not sent for setText, so filling the box from the grid
    // does not count as an edit.
    connect(m_txtFileSizeLimit, &QLineEdit::textEdited, this,
            [this] { m_cmdApply->setEnabled(true); });
    // Copies the chosen entry's megabytes, e.g. "4308" for the DVD-5 entry, into the size box.
    connect(m_cboFileSize, &QComboBox::activated, this,
            [this](int i) { m_txtFileSizeLimit->setText(m_cboFileSize->itemData(i).toString()); });
    connect(m_cmdGoTSoStart, &QPushButton::clicked, this,
            [this] { m_dtStartAfter->setValue(QTime(0, 0)); });
    // The end button sets Until to the value of the Total Time label.
    connect(m_cmdGoToEnd, &QPushButton::clicked, this,
            [this] { m_dtUntil->setValue(totalTime()); });
    // A time changed by the user is an edit like a typed one.
    for (TimePicker* picker : {m_dtStartAfter, m_dtUntil})
        connect(picker, &TimePicker::Changed, this, [this, picker] {
            // Keeps both pickers within the file's total time; m_filling stops the values loaded
            // by showItemValues from looking like an edit.
            clampPicker(picker);
            if (!m_filling)
                m_cmdApply->setEnabled(true);
        });

    m_cmdApply->setEnabled(false);
    ShowPage(QStringLiteral("Information"));

    // 2. The item shown and the caption.
    lItem = l_lGridRowNum = m_grid.SelectedRow();
    setWindowTitle(GetFileName(m_grid.CellText(lItem, COL_FILE)));
    // 3. The pages.
    showItemValues(lItem);
    // 4. Back and Next.
    setBackNext();
    // The fixed size is the layout's own hint, grown to at least 440 by 330.
    setFixedSize(sizeHint().expandedTo(QSize(440, 330)));
}

// A key matching no tab hides every page and leaves the current tab unchanged.
void frmItemProperties::ShowPage(const QString& key) {
    m_TabInfo->setVisible(key == QLatin1String("Information"));
    m_TabRange->setVisible(key == QLatin1String("Range"));
    m_TabIDvTags->setVisible(key == QLatin1String("IDv Tags"));
    for (int i = 0; i < m_tabs->count(); ++i)
        if (m_tabs->tabData(i).toString() == key)
            m_tabs->setCurrentIndex(i);
}

// Returns the key stored with the current tab, such as "Range", or an empty string when no tab is
// current.
QString frmItemProperties::currentPage() const {
    return m_tabs->tabData(m_tabs->currentIndex()).toString();
}

// Reads the grid's selected row, not lItem; callers select the row first (ShowItem) or set lItem
// from the selection (constructor), so both name the same row.
void frmItemProperties::GetFileInfo() {
    const int row = m_grid.SelectedRow();
    QString name = m_grid.CellText(row, COL_FILE);
    // Long names are cut for the label: a 45-character name shows its first 40 characters followed
    // by "...".
    if (name.size() > 40)
        name = name.left(40) + QStringLiteral("...");
    // Escaped so the name shows as plain text inside the link markup.
    m_lblFileName->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(name.toHtmlEscaped()));
    m_lblTotalTime->setText(m_grid.CellText(row, COL_TIME));
    m_lblBitrate->setText(m_grid.CellText(row, COL_FILEPROP_VIDEO_BITRATE));
    m_lblVideoCodec->setText(m_grid.CellText(row, COL_FILEPROP_VIDEO_CODEC));
    m_lblVideoReolution->setText(m_grid.CellText(row, COL_FILEPROP_VIDEO_RESOLUTION));
    m_lblVideoFPS->setText(m_grid.CellText(row, COL_FILEPROP_VIDEO_FPS));
    m_lblAudioCodec->setText(m_grid.CellText(row, COL_FILEPROP_VIDEO_AUDIO_CODEC));
    m_lblAudioSamples->setText(m_grid.CellText(row, COL_FILEPROP_VIDEO_AUDIO_SAMPLE));
    m_lblAudioBitrate->setText(m_grid.CellText(row, COL_FILEPROP_VIDEO_AUDIO_BITRATE));
    // Only a trimmed channel count of "2" reads as STEREO; any other text, empty included, gives
    // MONO.
    m_lblAudioChannels->setText(m_grid.CellText(row, COL_FILEPROP_VIDEO_AUDIO_CHANNELS).trimmed() ==
                                        QLatin1String("2")
                                    ? QStringLiteral("STEREO")
                                    : QStringLiteral("MONO"));
    // Sets the range to the whole duration; GetRangeOptions runs afterwards and replaces these
    // times when the row has a saved start.
    m_dtStartAfter->setValue(QTime(0, 0));
    m_dtUntil->setValue(timeOfDay(m_grid.CellText(row, COL_TIME)));
}

void frmItemProperties::SetIDvTags() {
    m_txtIDvTitle->setText(m_grid.CellText(lItem, COL_TAG_TITLE));
    m_txtIDvAuthor->setText(m_grid.CellText(lItem, COL_TAG_AUTH));
    m_txtIDvComment->setText(m_grid.CellText(lItem, COL_TAG_COMMENT));
}

// The radio buttons are exclusive, so the last matching cell wins: a row with both a start time
// and a size comes up as By Size, with the time pickers still loaded.
void frmItemProperties::GetRangeOptions(int row) {
    if (m_grid.CellText(row, COL_RANGE_ALL) == QLatin1String("1"))
        m_ptnAllFile->setChecked(true);
    const QString start = m_grid.CellText(row, COL_RANGE_START_TIME);
    if (!start.isEmpty()) {
        m_ptnConvertByTime->setChecked(true);
        // The cells hold seconds as text and fractional parts are dropped; Until is start plus
        // length, so start "90" and length "30" set the pickers to the times for 90 and 120
        // seconds.
        const qint32 from = start.toDouble();
        const qint32 length = m_grid.CellText(row, COL_RANGE_LENGTH_TIME).toDouble();
        m_dtStartAfter->setValue(timeOfDay(SecondsAsTimeString(from)));
        m_dtUntil->setValue(timeOfDay(SecondsAsTimeString(from + length)));
    }
    const QString size = m_grid.CellText(row, COL_RANGE_MB);
    if (!size.isEmpty()) {
        m_ptnConvertBySize->setChecked(true);
        m_txtFileSizeLimit->setText(size);
    }
    // Called after the radios change, so the enabled states follow the option just loaded.
    UpdateRangeControls();
}

// Enables the time controls only for By Time and the size controls only for By Size; with Whole
// File both groups are disabled.
void frmItemProperties::UpdateRangeControls() {
    const bool byTime = m_ptnConvertByTime->isChecked();
    const bool bySize = m_ptnConvertBySize->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_dtStartAfter), static_cast<QWidget*>(m_dtUntil),
                       static_cast<QWidget*>(m_cmdGoTSoStart), static_cast<QWidget*>(m_cmdGoToEnd),
                       static_cast<QWidget*>(m_lblStartAfter), static_cast<QWidget*>(m_lblUntil)})
        w->setEnabled(byTime);
    for (QWidget* w :
         {static_cast<QWidget*>(m_lblFileSizeLimit), static_cast<QWidget*>(m_txtFileSizeLimit),
          static_cast<QWidget*>(m_cboFileSize)})
        w->setEnabled(bySize);
}

void frmItemProperties::rangeOptionClicked() {
    UpdateRangeControls();
    m_cmdApply->setEnabled(true);
}

// By Time is tested before By Size; with neither checked the answer is AllFile.
RangeChoice frmItemProperties::choice() const {
    if (m_ptnConvertByTime->isChecked())
        return RangeChoice::ByTime;
    if (m_ptnConvertBySize->isChecked())
        return RangeChoice::BySize;
    return RangeChoice::AllFile;
}

// Parsed from the Total Time label, so it holds the file's length only after GetFileInfo has
// filled that label.
QTime frmItemProperties::totalTime() const {
    return timeOfDay(m_lblTotalTime->text());
}

// Only an upper bound is kept: a picker past the total is set back to it.
void frmItemProperties::clampPicker(TimePicker* picker) {
    const QTime total = totalTime();
    if (picker->Value() > total)
        picker->setValue(total);
}

// Writes the dialog's range and tags into item lItem; answers false when the grid has no items
// model or ComputeItemRange reports an error.
bool frmItemProperties::ApplyItemProperties() {
    const int row = lItem;
    ItemsListModel* items = m_grid.items();
    if (!items)
        return false;
    const ItemRangeResult r = ComputeItemRange(choice(), m_dtStartAfter->Value(),
                                               m_dtUntil->Value(), m_txtFileSizeLimit->text());
    // One change of the item, kept in the list's file at once.
    items->edit(row, [&](ItemRecord& item) {
        // 1. The item goes back to the whole file first.
        item.rangeAll = QStringLiteral("0");
        item.rangeStart.clear();
        item.rangeLength.clear();
        item.rangeMB.clear();
        item.range = QStringLiteral("All");
        // On an error the item keeps the whole-file reset above, and its tags stay as they were.
        if (!r.error.isEmpty())
            return;
        item.rangeAll = r.columns.RangeAll;
        item.rangeStart = r.columns.RangeStart;
        item.rangeLength = r.columns.RangeLength;
        item.rangeMB = r.columns.RangeMB;
        item.range = r.columns.Range;
        item.tagTitle = m_txtIDvTitle->text();
        item.tagAuthor = m_txtIDvAuthor->text();
        item.tagComment = m_txtIDvComment->text();
    });
    // The message is shown after the edit has finished, so by then the item has already been
    // reset.
    if (!r.error.isEmpty()) {
        m_services.messages->Information(r.error, QString(), this);
        return false;
    }
    return true;
}

void frmItemProperties::cmdApply_Click() {
    // Apply stays enabled after a failure, so the change is still marked as pending.
    if (ApplyItemProperties())
        m_cmdApply->setEnabled(false);
}

void frmItemProperties::cmdOK_Click() {
    // The dialog stays open when the values are refused.
    if (ApplyItemProperties())
        accept();
}

void frmItemProperties::cmdNext_Click() {
    // Asks only when Apply is enabled; Yes saves whatever the result and clears the flag, while No
    // moves on and the next item's values replace the edits.
    if (m_cmdApply->isEnabled() && m_services.messages->YesNo(QStringLiteral("Save changes?"),
                                                              QString(), this) == Messages::Yes) {
        ApplyItemProperties();
        m_cmdApply->setEnabled(false);
    }
    // The counter moves before ShowItem is called; setBackNext disables Back and Next at the ends,
    // so the step stays inside the grid.
    ++l_lGridRowNum;
    ShowItem(l_lGridRowNum);
}

void frmItemProperties::cmdBack_Click() {
    if (m_cmdApply->isEnabled() && m_services.messages->YesNo(QStringLiteral("Save changes?"),
                                                              QString(), this) == Messages::Yes) {
        ApplyItemProperties();
        m_cmdApply->setEnabled(false);
    }
    --l_lGridRowNum;
    ShowItem(l_lGridRowNum);
}

// Rows are numbered from 1; a row outside 1..Rows() leaves everything unchanged.
void frmItemProperties::ShowItem(int row) {
    if (row < 1 || row > m_grid.Rows())
        return;
    // The row is selected first because GetFileInfo reads the grid's selected row.
    m_grid.setSelectedRow(row);
    setWindowTitle(m_grid.CellText(row, COL_FILE));
    lItem = row;
    showItemValues(row);
    setBackNext();
}

void frmItemProperties::showItemValues(int row) {
    // m_filling stays set for the whole refill, so time changes made here do not enable Apply.
    m_filling = true;
    GetFileInfo();
    SetIDvTags();
    UpdateRangeControls();
    GetRangeOptions(row);
    m_filling = false;
}

// With 3 rows, row 1 enables only Next, row 3 only Back, and row 2 both.
void frmItemProperties::setBackNext() {
    m_cmdBack->setEnabled(l_lGridRowNum > 1);
    m_cmdNext->setEnabled(l_lGridRowNum < m_grid.Rows());
}
