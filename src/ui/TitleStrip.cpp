#include "TitleStrip.h"

#include "AppFolder.h"
#include "GradientFill.h"
#include "Options.h"
#include "ProductIdentity.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPixmap SkinPicture(const QString& name) {
    if (name.isEmpty())
        return QPixmap();
    return QPixmap(AppFolder() + QStringLiteral("View/") + name);
}
}  // namespace

TitleStrip::TitleStrip(const QString& title, const QString& description, bool withHelp,
                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("picTitle"));
    setAutoFillBackground(true);
    QPalette strip = palette();
    strip.setColor(QPalette::Window, ColourFromNumber(g_Options.View.picColor));
    const QPixmap picture = SkinPicture(ProductIdentity.SkinTitleBar);
    if (!picture.isNull())
        strip.setBrush(QPalette::Window, QBrush(picture));
    strip.setColor(QPalette::WindowText, ColourFromNumber(g_Options.View.picTextColor));
    setPalette(strip);

    m_lblTitle = new QLabel(title, this);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = m_lblTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_lblTitle->setFont(bold);
    m_lblTitleDesc = new QLabel(description, this);
    m_lblTitleDesc->setObjectName(QStringLiteral("lblTitleDesc"));
    m_lblTitleDesc->setWordWrap(true);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_lblTitle);
    texts->addWidget(m_lblTitleDesc);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addLayout(texts, 1);
    if (withHelp) {
        m_cmdHelp = new QPushButton(QStringLiteral("Help"), this);
        m_cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
        m_cmdHelp->setAutoFillBackground(false);
        layout->addWidget(m_cmdHelp, 0, Qt::AlignVCenter);
    }
}

void ApplyFormView(QWidget* window) {
    QPalette p = window->palette();
    const QString back = ProductIdentity.FormBackColor.trimmed();
    if (!back.isEmpty())
        p.setColor(QPalette::Window, ColourFromNumber(back.toLongLong()));
    const QPixmap picture = SkinPicture(ProductIdentity.SkinBackground);
    if (!picture.isNull())
        p.setBrush(QPalette::Window, QBrush(picture));
    window->setPalette(p);
    window->setAutoFillBackground(true);
}

QLabel* MakeLinkLabel(const QString& text, const QString& name, QWidget* parent,
                      const QString& toolTip) {
    auto* link =
        new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    link->setObjectName(name);
    link->setTextFormat(Qt::RichText);
    link->setCursor(Qt::PointingHandCursor);
    if (!toolTip.isEmpty())
        link->setToolTip(toolTip);
    return link;
}
