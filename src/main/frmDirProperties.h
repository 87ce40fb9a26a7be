#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "Items List Properties": the name of an items list (editable), how many
// items it holds and the path of its file. The window only shows and
// forwards: what OK and the folder link do is decided by its owner.
class frmDirProperties : public QDialog {
    Q_OBJECT
public:
    explicit frmDirProperties(QWidget* owner = nullptr);

    QLineEdit* txtFolderName() const { return m_txtFolderName; }
    QPlainTextEdit* txtPath() const { return m_txtPath; }
    // The centred label under "This items list contains:".
    QLabel* lblContains() const { return m_lblContains; }
    QLabel* lblOpenFolder() const { return m_lblOpenFolder; }
    QPushButton* cmdOK() const { return m_cmdOK; }
    QPushButton* cmdCancel() const { return m_cmdCancel; }

    // True while the name may be changed with OK.
    bool bEditFolderName = false;

signals:
    void okClicked();
    void openFolderClicked();

private:
    QLineEdit* m_txtFolderName;
    QPlainTextEdit* m_txtPath;
    QLabel* m_lblContains;
    QLabel* m_lblOpenFolder;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
};
