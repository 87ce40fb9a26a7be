/*
 * Builds the About dialog: a title strip in the option colours, a tab bar with About and Credits,
 * and two white pages in one row, of which ShowPage keeps only one visible. Each tab carries a
 * bare key as its data, and clicks pass that key to ShowPage, which also syncs the tab index. Link
 * labels open product URLs through OpenOrTell. The Credits page shows credits.txt from the
 * application folder, with its placeholder filled in. The constructor ends on the About page.
 */
#include "frmAbout2.h"

#include "AppFolder.h"
#include "GradientFill.h"
#include "Helpers.h"
#include "ImageLists.h"
#include "Options.h"
#include "ProductIdentity.h"
#include "Services.h"
#include "Shell.h"
#include "Twips.h"
#include "WidgetHelpers.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
// The href "#" is never followed: each label's linkActivated is connected to a fixed URL. The text
// is HTML-escaped, so characters such as & or < show literally.
QLabel* link(const QString& text, const QString& name, QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    l->setObjectName(name);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}
}  // namespace

QString frmAbout2::CreditsText() {
    // Every occurrence of the placeholder is replaced by the home page URL.
    QString text = ReadTextFile(AppFolder() + QStringLiteral("credits.txt"));
    text.replace(QStringLiteral("[PROG_COMPANY_URL]"), ProductIdentity.HomePageUrl);
    return text;
}

frmAbout2::frmAbout2(Services& services, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_services(services) {
    setObjectName(QStringLiteral("frmAbout2"));
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(ImageLists::AppIcon(QStringLiteral("AAA")));
    // At 15 twips to a pixel (96 dpi) this is 388 by 337 pixels.
    setFixedSize(TwipsToPixelsX(5820), TwipsToPixelsY(5055));

    auto* layout = new QVBoxLayout(this);
    // A zero top margin lets the title strip run along the dialog's top edge.
    layout->setContentsMargins(0, 0, 0, 10);

    // Title strip in the title colours.
    auto* picTitle = new QWidget(this);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    picTitle->setAutoFillBackground(true);
    QPalette strip = picTitle->palette();
    // Colour options are stored as numbers and converted by ColourFromNumber.
    strip.setColor(QPalette::Window, ColourFromNumber(g_Options.View.picColor));
    picTitle->setPalette(strip);
    auto* lblTitle = new QLabel(AppTitle(), picTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(9.75);
    lblTitle->setFont(titleFont);
    QPalette titleText = lblTitle->palette();
    titleText.setColor(QPalette::WindowText, ColourFromNumber(g_Options.View.picTextColor));
    // Black on black would hide the title: white text then.
    if (g_Options.View.picTextColor == g_Options.View.picColor)
        titleText.setColor(QPalette::WindowText, Qt::white);
    lblTitle->setPalette(titleText);
    auto* titleLayout = new QHBoxLayout(picTitle);
    titleLayout->setContentsMargins(10, 6, 10, 6);
    titleLayout->addWidget(lblTitle);
    layout->addWidget(picTitle);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("cTabControl1"));
    // The trailing blanks only widen the tab; the tab data holds the bare key ShowPage compares,
    // so the label text can change without breaking page switching.
    m_tabs->addTab(ImageLists::imgMenu(18), QStringLiteral("About   "));
    m_tabs->setTabData(0, QStringLiteral("About"));
    m_tabs->addTab(ImageLists::imgMenu(47), QStringLiteral("Credits        "));
    m_tabs->setTabData(1, QStringLiteral("Credits"));
    auto* tabsRow = new QHBoxLayout;
    tabsRow->setContentsMargins(8, 6, 8, 0);
    tabsRow->addWidget(m_tabs);
    // The stretch keeps the tab bar at its natural width on the left.
    tabsRow->addStretch(1);
    layout->addLayout(tabsRow);

    auto white = [](QWidget* w) {
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, Qt::white);
        w->setPalette(p);
    };

    m_picAbout = new QWidget(this);
    m_picAbout->setObjectName(QStringLiteral("picAbout"));
    white(m_picAbout);
    auto* about = new QVBoxLayout(m_picAbout);
    about->setContentsMargins(16, 12, 16, 12);
    auto* lblAppName = new QLabel(AppTitle(), m_picAbout);
    lblAppName->setObjectName(QStringLiteral("lblAppName"));
    // The product name reuses the title font: bold, 9.75 pt.
    lblAppName->setFont(titleFont);
    auto* lblDesc = new QLabel(ProductIdentity.ProductDescription, m_picAbout);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setWordWrap(true);
    QLabel* lblSite = link(ProductIdentity.HomePageUrl, QStringLiteral("lblSite"), m_picAbout);
    QLabel* lblHomePage = link(AppTitle() + QStringLiteral(" - Home Page"),
                               QStringLiteral("lblHomePage"), m_picAbout);
    QLabel* lblSupport = link(QStringLiteral("Support"), QStringLiteral("lblSupport"), m_picAbout);
    QLabel* lblDeveloper = link(QStringLiteral("Developer? - Click here for this product ActiveX"),
                                QStringLiteral("lblDeveloper"), m_picAbout);
    QLabel* lblProducts =
        link(QStringLiteral("More Products..."), QStringLiteral("lblProducts"), m_picAbout);
    auto* lblVersionInside = new QLabel(
        QStringLiteral("Inside version:") + QLatin1Char(' ') + ProductIdentity.ProductBuildVersion,
        m_picAbout);
    lblVersionInside->setObjectName(QStringLiteral("lblVersionInside"));
    QFont grey = lblVersionInside->font();
    grey.setBold(true);
    lblVersionInside->setFont(grey);
    lblVersionInside->setStyleSheet(QStringLiteral("color: grey;"));
    about->addWidget(lblAppName);
    about->addWidget(lblDesc);
    about->addSpacing(8);
    for (QLabel* l : {lblSite, lblHomePage, lblSupport, lblDeveloper, lblProducts})
        about->addWidget(l);
    about->addStretch(1);
    about->addWidget(lblVersionInside);

    // Each lambda reads its URL from ProductIdentity at click time, not at construction.
    auto open = [this](const QString& url) { OpenOrTell(m_services, this, url); };
    connect(lblSite, &QLabel::linkActivated, this, [open] { open(ProductIdentity.HomePageUrl); });
    connect(lblHomePage, &QLabel::linkActivated, this,
            [open] { open(ProductIdentity.ProductPageUrl); });
    connect(lblSupport, &QLabel::linkActivated, this,
            [open] { open(ProductIdentity.SupportPageUrl); });
    connect(lblProducts, &QLabel::linkActivated, this,
            [open] { open(ProductIdentity.HomePageUrl + QLatin1Char('/')); });
    connect(lblDeveloper, &QLabel::linkActivated, this,
            [open] { open(ProductIdentity.DeveloperPageUrl); });

    m_picCredits = new QWidget(this);
    m_picCredits->setObjectName(QStringLiteral("picCredits"));
    white(m_picCredits);
    auto* credits = new QVBoxLayout(m_picCredits);
    credits->setContentsMargins(12, 10, 12, 10);
    credits->addWidget(new QLabel(QStringLiteral("Credits:"), m_picCredits));
    m_txtCredit = new QPlainTextEdit(m_picCredits);
    m_txtCredit->setObjectName(QStringLiteral("txtCredit"));
    m_txtCredit->setReadOnly(true);
    m_txtCredit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont small(QStringLiteral("Arial"));
    small.setPointSizeF(6.75);
    m_txtCredit->setFont(small);
    // Windows line ends become single newlines before display.
    m_txtCredit->setPlainText(CreditsText().replace(QLatin1String("\r\n"), QLatin1String("\n")));
    credits->addWidget(m_txtCredit);

    auto* pages = new QHBoxLayout;
    pages->setContentsMargins(8, 0, 8, 0);
    pages->addWidget(m_picAbout);
    // Both pages share one row; because ShowPage hides one of them, the visible page takes the
    // whole width.
    pages->addWidget(m_picCredits);
    // Stretch factor 1 gives the pages all spare height.
    layout->addLayout(pages, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    // The window flags give no title-bar close button, so OK (or Escape) ends the dialog.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->setContentsMargins(8, 8, 12, 0);
    layout->addLayout(buttons);

    // The page is chosen by ShowPage from the tab's key, and ShowPage also sets the bar's current
    // index.
    connect(m_tabs, &QTabBar::tabBarClicked, this,
            [this](int index) { ShowPage(m_tabs->tabData(index).toString()); });
    ShowPage(QStringLiteral("About"));
}

void frmAbout2::ShowPage(const QString& key) {
    // Both pages are hidden first, so a key other than "About" or "Credits" leaves both hidden and
    // the tab index unchanged.
    m_picAbout->hide();
    m_picCredits->hide();
    if (key == QLatin1String("About")) {
        m_picAbout->show();
        m_tabs->setCurrentIndex(0);
    } else if (key == QLatin1String("Credits")) {
        m_picCredits->show();
        m_tabs->setCurrentIndex(1);
    }
}

QString frmAbout2::currentPage() const {
    // isVisible is false for every child while the dialog is not shown, so the About page's own
    // hidden flag decides then. For example, after ShowPage("Credits") on an unshown dialog,
    // isHidden is true and the answer is "Credits". Any state other than About reports "Credits".
    return m_picAbout->isVisible() || (!isVisible() && !m_picAbout->isHidden())
               ? QStringLiteral("About")
               : QStringLiteral("Credits");
}
