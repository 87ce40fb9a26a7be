/*
 * Builds the coloured title strip of a tool window, a link-styled label, and the window background
 * look. The strip and ApplyFormView both take their picture through SkinPicture. A skin picture,
 * when it loads, replaces the plain colour as the Window brush. LinkLook keeps a label's rich text
 * and cursor in step with its enabled state.
 */
#include "TitleStrip.h"

#include "AppFolder.h"
#include "GradientFill.h"
#include "Options.h"
#include "ProductIdentity.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// An empty name gives a null pixmap, so callers keep their plain colour; otherwise the file is
// looked up in the View folder under AppFolder().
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
    // Auto-fill makes the widget paint its palette's Window brush, which carries the colour or
    // picture set below.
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
    // The title is bold and 1.2 times the inherited point size.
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
    // The back colour is text: blank keeps the palette's colour, and non-numeric text parses as 0
    // and is passed on as 0.
    if (!back.isEmpty())
        p.setColor(QPalette::Window, ColourFromNumber(back.toLongLong()));
    const QPixmap picture = SkinPicture(ProductIdentity.SkinBackground);
    if (!picture.isNull())
        p.setBrush(QPalette::Window, QBrush(picture));
    window->setPalette(p);
    window->setAutoFillBackground(true);
}

namespace {
// A link in rich text keeps the link colour it was given when its text was
// set, disabled or not; this draws the label as a link while it is enabled
// and as grey text without a hand pointer while it is not.
class LinkLook : public QObject {
public:
    // Parenting to the label deletes the filter with it; apply() runs once at once so the label
    // has text before any state change.
    LinkLook(QLabel* label, const QString& text) : QObject(label), m_label(label), m_text(text) {
        label->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label && event->type() == QEvent::EnabledChange)
            apply();
        // The event is never consumed, so the label still handles its own enable change.
        return QObject::eventFilter(watched, event);
    }

private:
    void apply() {
        // The text is HTML-escaped so that characters such as < or & show as typed; the link
        // target is "#".
        const QString text = m_text.toHtmlEscaped();
        if (m_label->isEnabled()) {
            m_label->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(text));
            m_label->setCursor(Qt::PointingHandCursor);
        } else {
            const QColor grey = m_label->palette().color(QPalette::Disabled, QPalette::WindowText);
            m_label->setText(
                QStringLiteral("<span style=\"color:%1\">%2</span>").arg(grey.name(), text));
            m_label->unsetCursor();
        }
    }

    QLabel* m_label;
    QString m_text;
};
}  // namespace

QLabel* MakeLinkLabel(const QString& text, const QString& name, QWidget* parent,
                      const QString& toolTip) {
    auto* link = new QLabel(parent);
    link->setObjectName(name);
    // Rich text must be set so that the tags LinkLook writes are rendered rather than shown.
    link->setTextFormat(Qt::RichText);
    new LinkLook(link, text);
    if (!toolTip.isEmpty())
        link->setToolTip(toolTip);
    return link;
}
