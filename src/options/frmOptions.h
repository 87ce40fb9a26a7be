#pragma once

#include <QDialog>
#include <QString>

class ColourBox;
class MainWindowHost;
class QCheckBox;
class QSpinBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
struct Services;

// The options dialog: four pages chosen from a tree (General, Events, View,
// IDv Tags). Its reading step GetOptions fills the controls and the
// program-wide record g_Options and applies the view to the main window; OK
// stores every option and reads them back; Cancel stores nothing.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog without showing it: builds the controls and reads
    // every option (so g_Options is filled once this returns). `host` is the
    // main window whose view follows the options; it may be null (start-up,
    // before the main window exists).
    explicit frmOptions(Services& services, MainWindowHost* host = nullptr,
                        QWidget* parent = nullptr);
    ~frmOptions() override;

    // Reads every setting into the controls and into g_Options, then shows
    // the view options on the dialog's title and on the main window.
    void GetOptions();

    // Shows the page "General", "Events", "View" or "IDv Tags" and names it
    // in the title bar.
    void SelectPage(const QString& key);
    QString currentPage() const { return m_currentPage; }

    // OK: stores every option, rebuilds the main window's lists tree when the
    // main folder changed, reads the options back and closes.
    void cmdOK_Click();
    // Cancel: closes without storing anything.
    void cmdCancel_Click();

    // The full path of the chosen notification sound (the box shows only its
    // file name).
    QString soundPath() const { return m_soundPath; }
    // Whether "Turn off computer" is offered here (the system allows this
    // user to power the machine off).
    bool turnOffOffered() const { return m_turnOffOffered; }

    // The page a main-window command opens: "General", "Events" and "View"
    // open their pages; "Destination" and "Options" open "General".
    static QString PageForCommand(const QString& commandKey);
    // Loads the dialog over the main window, opens the command's page and
    // shows it modally. Returns the dialog's result (Accepted after OK).
    static int OpenOptions(Services& services, MainWindowHost* host, QWidget* owner,
                           const QString& commandKey);

protected:
    void done(int result) override;

private:
    void buildControls();
    QWidget* buildGeneralPage();
    QWidget* buildEventsPage();
    QWidget* buildViewPage();
    QWidget* buildIDvTagsPage();
    void applyProductLook();
    void applyTitleColours(qint32 backColour, qint32 textColour);
    void setSoundPath(const QString& path);
    void updateSoundControls();

    void cmdAddSound_Click();
    void cmdTestSound_Click();
    void cmdTestApp_Click();
    void picColor_Click();
    void picTextColor_Click();
    void cmdBrowse_Click();
    void lblOpenFolder_Click();

    Services& m_services;
    MainWindowHost* m_host;
    QString m_soundPath;
    QString m_currentPage;
    bool m_turnOffOffered = false;
    bool m_storedTurnOff = false;  // the stored choice, kept while it is not offered
    bool m_playedTest = false;

    QTreeWidget* m_tree = nullptr;
    QWidget* m_picTitle = nullptr;
    QLabel* m_lblTitle = nullptr;
    QGroupBox* m_froGeneral = nullptr;
    QGroupBox* m_froEvents = nullptr;
    QGroupBox* m_froView = nullptr;
    QGroupBox* m_froIDvTags = nullptr;

    // General
    QCheckBox* m_chkCloseAddWindowAfterAddingFiles = nullptr;
    QCheckBox* m_chkDisplaySplash = nullptr;
    QCheckBox* m_chkOpenAddMenu = nullptr;
    QSpinBox* m_spnItemsAtOnce = nullptr;
    QRadioButton* m_optDirectShow = nullptr;
    QRadioButton* m_optFFMPEG = nullptr;
    QComboBox* m_txtToPath = nullptr;
    QPushButton* m_cmdBrowse = nullptr;
    QLabel* m_lblOpenFolder = nullptr;
    // Events
    QCheckBox* m_chkOpenDestFolder = nullptr;
    QCheckBox* m_chkTurnOffComputer = nullptr;
    QCheckBox* m_chkPlaySound = nullptr;
    QLineEdit* m_txtPlayAtEnd = nullptr;
    QPushButton* m_cmdAddSound = nullptr;
    QPushButton* m_cmdTestSound = nullptr;
    QCheckBox* m_chkNoticeApp = nullptr;
    QPlainTextEdit* m_txtAppNotice = nullptr;
    QPushButton* m_cmdTestApp = nullptr;
    // View
    QCheckBox* m_chkDisplayPlayer = nullptr;
    QCheckBox* m_chkDisplayGridHotTrack = nullptr;
    QCheckBox* m_chkDisplayTitle = nullptr;
    QCheckBox* m_chkDisplayGridLine = nullptr;
    ColourBox* m_picColor = nullptr;
    ColourBox* m_picTextColor = nullptr;
    // IDv Tags
    QLineEdit* m_txtIDvTitle = nullptr;
    QLineEdit* m_txtIDvAuthor = nullptr;
    QLineEdit* m_txtIDvComment = nullptr;
    QLabel* m_lblTagsExplanation = nullptr;

    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};
