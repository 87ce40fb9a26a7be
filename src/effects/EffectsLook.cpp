/*
 * Paints the effects windows with the program's look. ApplyWindowLook and ApplyTitleLook take
 * their colours from the edition's ProductIdentity and from the view options, and any background
 * pictures from the View folder under the application folder. BoldLabel makes the bold captions
 * used in those windows.
 */
#include "EffectsLook.h"

#include "AppFolder.h"
#include "GradientFill.h"
#include "Options.h"
#include "ProductIdentity.h"

#include <QLabel>
#include <QPixmap>

void ApplyWindowLook(QWidget* window) {
    QPalette p = window->palette();
    const QString back = ProductIdentity.FormBackColor.trimmed();
    // A blank FormBackColor keeps the palette's own window colour. The text is read as a whole
    // number with toLongLong.
    if (!back.isEmpty())
        p.setColor(QPalette::Window, ColourFromNumber(back.toLongLong()));
    if (!ProductIdentity.SkinBackground.isEmpty()) {
        const QPixmap picture(AppFolder() + QStringLiteral("View/") +
                              ProductIdentity.SkinBackground);
        // A picture that is missing or cannot be loaded leaves the colour set above in place.
        if (!picture.isNull())
            p.setBrush(QPalette::Window, QBrush(picture));
    }
    window->setPalette(p);
    // Without auto-fill, the palette's Window colour and picture would not be painted behind the
    // widget.
    window->setAutoFillBackground(true);
}

void ApplyTitleLook(QWidget* strip, const QList<QLabel*>& labels) {
    QPalette p = strip->palette();
    p.setColor(QPalette::Window, ColourFromNumber(g_Options.View.picColor));
    if (!ProductIdentity.SkinTitleBar.isEmpty()) {
        const QPixmap picture(AppFolder() + QStringLiteral("View/") + ProductIdentity.SkinTitleBar);
        if (!picture.isNull())
            p.setBrush(QPalette::Window, QBrush(picture));
    }
    strip->setPalette(p);
    strip->setAutoFillBackground(true);
    // Text in the strip's own colour would not be seen.
    const QColor text = g_Options.View.picTextColor == g_Options.View.picColor
                            ? QColor(Qt::white)
                            : ColourFromNumber(g_Options.View.picTextColor);
    for (QLabel* label : labels) {
        QPalette l = label->palette();
        l.setColor(QPalette::WindowText, text);
        label->setPalette(l);
    }
}

QLabel* BoldLabel(const QString& text, QWidget* parent, const QString& name, double pointSize) {
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    QFont f = label->font();
    f.setBold(true);
    // A size of zero or less keeps the font size the label inherits.
    if (pointSize > 0)
        f.setPointSizeF(pointSize);
    label->setFont(f);
    return label;
}
