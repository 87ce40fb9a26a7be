#pragma once

#include "Messages.h"
#include "ScenarioFields.h"

#include <QDialog>

#include <array>
#include <memory>

class MainWindowHost;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class VideoEngine;
struct Services;

// The scenario editor: shows and edits a copy of a converting scenario's 24
// settings and saves, creates and erases scenarios. Runs never read its
// controls: they take the scenario from its file by name (Scenarios::Find).
// A run that starts while the editor is open with unsaved changes asks first
// whether to save them (AskToSaveChanges). Loaded once; closing only hides it
// unless the program is quitting.
//
// It owns an engine of its own (from Services::createEngine), used only to show
// the numbers the engine uses for a rate or sample choice; without one those
// boxes are left as they are.
class frmConvertProperites : public QDialog {
    Q_OBJECT
public:
    // `host` (may be null) is the main window, whose scenario combo OK refills.
    explicit frmConvertProperites(Services& services, MainWindowHost* host = nullptr,
                                  QWidget* parent = nullptr);
    ~frmConvertProperites() override;

    // While true the scenario list's selection handler does nothing; callers
    // set it while they fill the list.
    bool gl_bLoad = false;

    Services& services() const { return m_services; }

    // --- the controls (also found by objectName) ---------------------------
    QComboBox* cboScens() const { return m_cboScens; }
    QComboBox* cboConvertTo() const { return m_cboConvertTo; }
    QComboBox* cboPrefix() const { return m_cboPrefix; }
    QComboBox* cboWizard() const { return m_cboWizard; }
    QComboBox* cboVideoCodec() const { return m_cboVideoCodec; }
    QComboBox* cboVideoResolution() const { return m_cboVideoResolution; }
    QPushButton* chkManualRes() const { return m_chkManualRes; }
    QWidget* PicManualRes() const { return m_PicManualRes; }
    QLineEdit* txtManualResX() const { return m_txtManualResX; }
    QLineEdit* txtManualResY() const { return m_txtManualResY; }
    QComboBox* cboVideoAspect() const { return m_cboVideoAspect; }
    QComboBox* cboVideoRate() const { return m_cboVideoRate; }
    QComboBox* cboVideoFPS() const { return m_cboVideoFPS; }
    QLineEdit* txtVideoBitrate() const { return m_txtVideoBitrate; }
    QLineEdit* txtVideoMinRate() const { return m_txtVideoMinRate; }
    QLineEdit* txtVideoMaxRate() const { return m_txtVideoMaxRate; }
    QLineEdit* txtVideoBufferSize() const { return m_txtVideoBufferSize; }
    QLineEdit* txtVideoQMin() const { return m_txtVideoQMin; }
    QLineEdit* txtVideoQMax() const { return m_txtVideoQMax; }
    QLineEdit* txtVideoFPSx() const { return m_txtVideoFPSx; }
    QComboBox* cboAudioCodec() const { return m_cboAudioCodec; }
    QComboBox* cboAudioRate() const { return m_cboAudioRate; }
    QLineEdit* txtAudioBitrate() const { return m_txtAudioBitrate; }
    QComboBox* cboAudioSample() const { return m_cboAudioSample; }
    QLineEdit* txtAudioSample() const { return m_txtAudioSample; }
    QComboBox* cboAudioChannels() const { return m_cboAudioChannels; }
    QComboBox* cboAudioProfile() const { return m_cboAudioProfile; }
    QToolBar* tlbrConvertButtons() const { return m_tlbrConvertButtons; }
    // The toolbar's button by index: 0 Save, 1 separator, 2 New, 3 separator,
    // 4 Erase.
    QAction* tlbrButton(int index) const;
    QPushButton* cmdOK() const { return m_cmdOK; }
    QPushButton* cmdExit() const { return m_cmdExit; }

    // --- the 24 fields -------------------------------------------------------
    // The controls' texts in file order ("0"/"1" for the Manual box).
    ScenarioValues Values() const;
    // Puts a file's text into field `index`'s control: a list takes only one of
    // its entries, a text box any text, the Manual box "0" or "1". Other texts
    // leave the control as it was. A list whose selection changes runs its
    // handler.
    void ApplyField(int index, const QString& text);
    // Whether field `index`'s control, blanks trimmed, equals a file's text
    // (the Manual box: its value equals the number read).
    bool FieldEquals(int index, const QString& text) const;

    // What other windows do before showing the editor or starting a run:
    // fill the scenario list with gl_bLoad set, select the scenario of that
    // name (its handler runs) and load it. Answers false, leaving the
    // controls as they were, when there is no such scenario or its file does
    // not load (the reader's message is shown).
    bool LoadScenarioNamed(const QString& name);

    // Whether the controls differ from the file of the scenario they show (a
    // file that cannot be read counts as no change: a run refuses it anyway).
    bool UnsavedChanges() const;
    // The editor's own question: "Save current values to the '<name>'
    // scenario?" (Yes saves them). Answers the user's choice.
    Messages::Answer AskToSaveChanges();

    // --- handlers, in the order of the Part's list -----------------------------
    void cboScens_Click();
    void cboConvertTo_Click();
    void cboVideoCodec_Click();
    void cboVideoResolution_Click();
    void chkManualRes_Click();
    void cboVideoRate_Click();
    void cboVideoFPS_Click();
    void cboAudioCodec_Click();
    void cboAudioRate_Click();
    void cboAudioSample_Click();
    void tlbrConvertButtons_ButtonClick(int index);
    void cmdOK_Click();
    void cmdExit_Click();

    // Whether the Erase button is enabled for the current scenario.
    bool EraseEnabled() const;

    // Closing only hides the editor until the program quits (the main window
    // says so once the user confirmed the exit).
    void setClosesForGood(bool forGood) { m_closesForGood = forGood; }

signals:
    // A scenario was created or erased: every list of scenarios is filled
    // again.
    void scenariosChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Escape hides the editor like Exit.
    void reject() override;

private:
    void buildControls();
    void Form_Load();
    QComboBox* makeList(const char* name, const QStringList& entries);
    QLineEdit* makeNumberBox(const char* name);
    QLabel* makeLabel(const QString& text, const char* name = nullptr);
    void updateEraseButton();
    void selectText(QComboBox* combo, const QString& text);

    Services& m_services;
    MainWindowHost* m_host;
    bool m_centred = false;
    bool m_closesForGood = false;

    QComboBox* m_cboScens = nullptr;
    QToolBar* m_tlbrConvertButtons = nullptr;
    std::array<QAction*, 5> m_buttons{};
    QComboBox* m_cboConvertTo = nullptr;
    QComboBox* m_cboPrefix = nullptr;
    QLabel* m_lblWizard = nullptr;
    QComboBox* m_cboWizard = nullptr;

    QLabel* m_lblVideoCodec = nullptr;
    QComboBox* m_cboVideoCodec = nullptr;
    QLabel* m_lblVideoResolution = nullptr;
    QComboBox* m_cboVideoResolution = nullptr;
    QPushButton* m_chkManualRes = nullptr;
    QWidget* m_PicManualRes = nullptr;
    QLabel* m_lblManualResX = nullptr;
    QLineEdit* m_txtManualResX = nullptr;
    QLabel* m_lblManualResY = nullptr;
    QLineEdit* m_txtManualResY = nullptr;
    QLabel* m_lblVideoAspect = nullptr;
    QComboBox* m_cboVideoAspect = nullptr;
    QLabel* m_lblVideoRate = nullptr;
    QComboBox* m_cboVideoRate = nullptr;
    QLabel* m_lblVideoFPS = nullptr;
    QComboBox* m_cboVideoFPS = nullptr;
    QLineEdit* m_txtVideoBitrate = nullptr;
    QLineEdit* m_txtVideoMinRate = nullptr;
    QLineEdit* m_txtVideoMaxRate = nullptr;
    QLineEdit* m_txtVideoBufferSize = nullptr;
    QLineEdit* m_txtVideoQMin = nullptr;
    QLineEdit* m_txtVideoQMax = nullptr;
    QLineEdit* m_txtVideoFPSx = nullptr;
    std::array<QLabel*, 7> m_videoNumberLabels{};

    QLabel* m_lblAudioCodec = nullptr;
    QComboBox* m_cboAudioCodec = nullptr;
    QLabel* m_lblAudioRate = nullptr;
    QComboBox* m_cboAudioRate = nullptr;
    QLabel* m_lblAudioBitrate = nullptr;
    QLineEdit* m_txtAudioBitrate = nullptr;
    QLabel* m_lblAudioSample = nullptr;
    QComboBox* m_cboAudioSample = nullptr;
    QLabel* m_lblAudioSampleRate = nullptr;
    QLineEdit* m_txtAudioSample = nullptr;
    QLabel* m_lblAudioChannels = nullptr;
    QComboBox* m_cboAudioChannels = nullptr;
    QLabel* m_lblAudioProfile = nullptr;
    QComboBox* m_cboAudioProfile = nullptr;

    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdExit = nullptr;
};
