#pragma once

#include "ItemRange.h"

#include <QDialog>
#include <QTime>

class ItemsGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class TimePicker;
struct Services;

// The item properties: what is known of one item of the items grid, and the
// two things a user sets per item: the range to convert and the three tags.
// Back and Next step through the items without closing the dialog.
class frmItemProperties : public QDialog {
    Q_OBJECT
public:
    frmItemProperties(ItemsGrid& grid, Services& services, QWidget* owner = nullptr);

    // Shows the page of a tab key: "Information", "Range" or "IDv Tags".
    void ShowPage(const QString& key);
    QString currentPage() const;

    void GetFileInfo();
    void SetIDvTags();
    void GetRangeOptions(int row);
    void UpdateRangeControls();
    // Writes the dialog into the item's columns; false after a refused value
    // (its message shown).
    bool ApplyItemProperties();
    void ShowItem(int row);

    // The buttons.
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdNext_Click();
    void cmdBack_Click();

    int lItem = 0;
    int l_lGridRowNum = 0;

signals:
    // The file-name link was clicked: play this source in a player window.
    void playRequested(const QString& quotedPath);

private:
    RangeChoice choice() const;
    QTime totalTime() const;
    void rangeOptionClicked();
    void clampPicker(TimePicker* picker);
    void setBackNext();
    // Fills the pages from an item; the pickers' changes made here are no
    // edits of the user.
    void showItemValues(int row);

    ItemsGrid& m_grid;
    Services& m_services;
    QTabBar* m_tabs = nullptr;
    QWidget* m_TabInfo = nullptr;
    QWidget* m_TabRange = nullptr;
    QWidget* m_TabIDvTags = nullptr;

    QLabel* m_lblFileName = nullptr;
    QLabel* m_lblTotalTime = nullptr;
    QLabel* m_lblVideoCodec = nullptr;
    QLabel* m_lblVideoReolution = nullptr;
    QLabel* m_lblVideoFPS = nullptr;
    QLabel* m_lblBitrate = nullptr;
    QLabel* m_lblAudioCodec = nullptr;
    QLabel* m_lblAudioSamples = nullptr;
    QLabel* m_lblAudioBitrate = nullptr;
    QLabel* m_lblAudioChannels = nullptr;

    QRadioButton* m_ptnAllFile = nullptr;
    QRadioButton* m_ptnConvertByTime = nullptr;
    QRadioButton* m_ptnConvertBySize = nullptr;
    QLabel* m_lblStartAfter = nullptr;
    QLabel* m_lblUntil = nullptr;
    QLabel* m_lblFileSizeLimit = nullptr;
    TimePicker* m_dtStartAfter = nullptr;
    TimePicker* m_dtUntil = nullptr;
    QPushButton* m_cmdGoTSoStart = nullptr;
    QPushButton* m_cmdGoToEnd = nullptr;
    QLineEdit* m_txtFileSizeLimit = nullptr;
    QComboBox* m_cboFileSize = nullptr;

    QLineEdit* m_txtIDvTitle = nullptr;
    QLineEdit* m_txtIDvAuthor = nullptr;
    QLineEdit* m_txtIDvComment = nullptr;

    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdApply = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QPushButton* m_cmdBack = nullptr;
    QPushButton* m_cmdNext = nullptr;
    bool m_filling = false;
};
