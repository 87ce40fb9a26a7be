#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTabBar;
struct Services;

// The About box: the product, its version, links to the maker's pages, and
// the credits text that lies in the application folder.
class frmAbout2 : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout2(Services& services, QWidget* owner = nullptr);

    // Shows the page of a tab key ("About" or "Credits").
    void ShowPage(const QString& key);
    QString currentPage() const;

    // The credits file's text with "[PROG_COMPANY_URL]" replaced.
    static QString CreditsText();

private:
    Services& m_services;
    QTabBar* m_tabs;
    QWidget* m_picAbout;
    QWidget* m_picCredits;
    QPlainTextEdit* m_txtCredit;
};
