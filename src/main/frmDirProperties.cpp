/*
 * Builds the fixed-size "Items List Properties" dialog: a coloured title label above one
 * Information tab. The tab holds a name field, a "contains" label, a read-only three-line path box
 * and an "Open destination folder" link. OK runs okClicked, the link runs openFolderClicked, and
 * Cancel only closes. The dialog is sized from its layout at a width of 420, frozen at that size,
 * and centred on the primary screen.
 */
#include "frmDirProperties.h"

#include "GradientFill.h"
#include "Options.h"
#include "ProductIdentity.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

frmDirProperties::frmDirProperties(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("g_frmDirProperties"));
    setWindowTitle(QStringLiteral("Items List Properties"));
    // Closing only hides the dialog, so the object and its fields survive for the owner to read or
    // show again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (!ProductIdentity.FormBackColor.isEmpty()) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window,
                     ColourFromNumber(ProductIdentity.FormBackColor.toLongLong()));
        setPalette(pal);
        setAutoFillBackground(true);
    }

    auto* picTitle = new QLabel(QStringLiteral("Properties"), this);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    picTitle->setAutoFillBackground(true);
    picTitle->setContentsMargins(8, 6, 8, 6);
    QFont bold = picTitle->font();
    bold.setBold(true);
    picTitle->setFont(bold);
    // The same text colour is also given to the tab page, so the form captions match the title
    // text.
    const QColor textColour = ColourFromNumber(g_Options.View.picTextColor);
    QPalette titlePalette = picTitle->palette();
    titlePalette.setColor(QPalette::Window, ColourFromNumber(g_Options.View.picColor));
    titlePalette.setColor(QPalette::WindowText, textColour);
    picTitle->setPalette(titlePalette);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabProperties"));
    auto* page = new QWidget(tabs);
    QPalette pagePalette = page->palette();
    pagePalette.setColor(QPalette::WindowText, textColour);
    page->setPalette(pagePalette);
    auto* form = new QFormLayout(page);

    m_txtFolderName = new QLineEdit(page);
    m_txtFolderName->setObjectName(QStringLiteral("txtFolderName"));
    form->addRow(QStringLiteral("Items List Name:"), m_txtFolderName);

    m_lblContains = new QLabel(page);
    m_lblContains->setObjectName(QStringLiteral("lblContains"));
    m_lblContains->setAlignment(Qt::AlignCenter);
    form->addRow(QStringLiteral("This items list contains:"), m_lblContains);

    m_txtPath = new QPlainTextEdit(page);
    m_txtPath->setObjectName(QStringLiteral("txtPath"));
    m_txtPath->setReadOnly(true);
    // The box is three text lines plus 12 pixels for the frame, e.g. line spacing 16 gives 60
    // pixels.
    m_txtPath->setFixedHeight(m_txtPath->fontMetrics().lineSpacing() * 3 + 12);
    QPalette grey = m_txtPath->palette();
    // The box background takes the dialog's window colour, which the optional FormBackColor above
    // has already set, so the path reads as grey text on the form.
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    grey.setColor(QPalette::Text, QColor(96, 96, 96));
    m_txtPath->setPalette(grey);
    form->addRow(QStringLiteral("Path:"), m_txtPath);

    m_lblOpenFolder = new QLabel(QStringLiteral("<a href=\"#\">Open destination folder</a>"), page);
    m_lblOpenFolder->setObjectName(QStringLiteral("lblOpenFolder"));
    // Without these flags the label would not emit linkActivated; keyboard access lets Tab and
    // Enter reach the link as well.
    m_lblOpenFolder->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                             Qt::LinksAccessibleByKeyboard);
    connect(m_lblOpenFolder, &QLabel::linkActivated, this, &frmDirProperties::openFolderClicked);
    // An empty caption places the link under the field column.
    form->addRow(QString(), m_lblOpenFolder);
    tabs->addTab(page, QStringLiteral("Information"));

    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    // OK shares the bold title font.
    m_cmdOK->setFont(bold);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_cmdOK, &QPushButton::clicked, this, &frmDirProperties::okClicked);
    // Cancel closes without calling okClicked.
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(picTitle);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 0);
    body->addWidget(tabs);
    body->addLayout(buttons);
    layout->addLayout(body);
    // The width is 420 and the height comes from the layout's size hint; setFixedSize then freezes
    // both.
    resize(420, sizeHint().height());
    setFixedSize(size());

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centring runs after the size is fixed, so rect() measures the final window.
        move(area.center() - rect().center());
    }
}
