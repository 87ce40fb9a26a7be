/*
 * A small fixed-size dialog that asks for a scenario name and saves the editor's current values
 * under it through mdlScens::SaveScenarioAs, then closes with accept. OK trims the name and
 * refuses an empty one, one that is not a valid scenario name, or an existing one. A refusal shows
 * a message and puts the focus back in the name box. The dialog is centred on its parent both when
 * it is built and again after it is shown.
 */
#include "frmNewScenario.h"
#include "Scenario.h"

#include "Messages.h"
#include "ScenarioRules.h"
#include "Services.h"
#include "WindowHelpers.h"
#include "frmConvertProperites.h"
#include "mdlScens.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmNewScenario::frmNewScenario(frmConvertProperites& editor, QWidget* parent)
    : QDialog(parent), m_editor(editor) {
    setObjectName(QStringLiteral("frmNewScenario"));
    setWindowTitle(QStringLiteral("New Scenrario"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* layout = new QGridLayout(this);
    // SetFixedSize keeps the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(QStringLiteral("Scenario Name:"), this), 0, 0);
    m_txtScenarioName = new QLineEdit(this);
    m_txtScenarioName->setObjectName(QStringLiteral("txtScenarioName"));
    m_txtScenarioName->setMinimumWidth(260);
    layout->addWidget(m_txtScenarioName, 0, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter presses OK only from a name box that is not empty (below), so no
    // button takes Enter by itself.
    m_cmdOK->setAutoDefault(false);
    m_cmdCancel->setAutoDefault(false);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    layout->addLayout(buttons, 1, 0, 1, 2);

    // Placed before it shows, so that the window system puts it there at once.
    CentreOnOwner(this, parentWidget());

    connect(m_cmdOK, &QPushButton::clicked, this, &frmNewScenario::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmNewScenario::cmdCancel_Click);
    // The test uses the untrimmed text, so a name of only spaces still reaches cmdOK_Click, where
    // trimming empties it and it is refused with a message.
    connect(m_txtScenarioName, &QLineEdit::returnPressed, this, [this] {
        if (!m_txtScenarioName->text().isEmpty())
            cmdOK_Click();
    });
}

void frmNewScenario::cmdOK_Click() {
    Messages& messages = *m_editor.services().messages;
    // Trimmed first, so " Clip " is checked and saved as "Clip".
    const QString name = m_txtScenarioName->text().trimmed();
    QString refusal;
    if (name.isEmpty())
        refusal = QStringLiteral("Scenario name is empty.");
    else if (!ScenarioRules::IsValidScenarioName(name))
        refusal = QStringLiteral("Scenario name is not a valid file name.");
    else if (Scenarios::Exists(name))
        refusal = QStringLiteral("Scenario name is already exists.");
    // The checks run in order and the first failure sets the message, so an empty name never
    // reaches the validity or existence test.
    if (!refusal.isEmpty()) {
        messages.Information(refusal, QString(), this);
        m_txtScenarioName->setFocus();
        return;
    }
    // If the write fails, its message is shown inside the save, and the dialog closes either way.
    mdlScens::SaveScenarioAs(m_editor, m_editor.cboScens(), name);
    accept();
}

void frmNewScenario::cmdCancel_Click() {
    reject();
}

void frmNewScenario::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the editor, with the size the dialog has now.
    CentreOnOwner(this, parentWidget());
}
