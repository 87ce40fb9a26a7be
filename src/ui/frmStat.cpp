/*
 * Builds the progress dialog shown while files are added: a fixed-width label, a coloured progress
 * bar and Cancel, laid out vertically at a fixed size. Cancel, Escape (through reject) and the
 * close button only raise the cancel flag, which the adding code reads through cancelled(); none
 * of them closes the window, so its owner decides when it goes.
 */
#include "frmStat.h"

#include "GradientFill.h"
#include "ImageLists.h"
#include "Options.h"
#include "ProductIdentity.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

frmStat::frmStat(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmStat"));
    setWindowTitle(QStringLiteral("Adding..."));
    setWindowIcon(ImageLists::AppIcon(QStringLiteral("replace2")));
    // An empty FormBackColor keeps the platform palette; otherwise the number is turned into the
    // window colour, and autofill paints it.
    if (!ProductIdentity.FormBackColor.isEmpty()) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window,
                     ColourFromNumber(ProductIdentity.FormBackColor.toLongLong()));
        setPalette(pal);
        setAutoFillBackground(true);
    }

    m_lblStat = new QLabel(QStringLiteral("Adding"), this);
    m_lblStat->setObjectName(QStringLiteral("lblStat"));
    m_lblStat->setTextFormat(Qt::PlainText);
    // The fixed width keeps the window from changing size as status texts of different lengths are
    // shown.
    m_lblStat->setFixedWidth(360);
    m_lblStat->setMinimumHeight(m_lblStat->fontMetrics().height());

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("cProgressBar1"));
    m_bar->setTextVisible(false);
    QPalette barPalette = m_bar->palette();
    // The bar's filled part takes the colour from the view options.
    barPalette.setColor(QPalette::Highlight, ColourFromNumber(g_Options.View.picColor));
    m_bar->setPalette(barPalette);

    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { m_cancel = true; });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblStat);
    layout->addWidget(m_bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdCancel);
    layout->addLayout(buttons);
    // SetFixedSize makes the dialog exactly the layout's size hint and stops the user resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

frmStat::~frmStat() = default;

void frmStat::reject() {
    // Overriding reject keeps Escape from closing the dialog; it only raises the flag.
    m_cancel = true;
}

void frmStat::closeEvent(QCloseEvent* event) {
    m_cancel = true;
    // Ignored, so the close button never closes the window itself.
    event->ignore();
}
