/*
 * Shows each question as a modal QMessageBox and turns the pressed button into a Messages answer;
 * an empty title becomes the application's title.
 */
#include "QtMessages.h"

#include "ProductIdentity.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QMessageBox::StandardButton ask(const QString& text, const QString& title, QObject* owner,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton) {
    // The owner's window, or the window of a widget that is not a window.
    QWidget* parent = qobject_cast<QWidget*>(owner);
    if (parent)
        parent = parent->window();
    // When the owner is not a widget, the box goes in front of the active window.
    QMessageBox box(QMessageBox::Information, title.isEmpty() ? AppTitle() : title, text, buttons,
                    parent ? parent : QApplication::activeWindow());
    box.setDefaultButton(defaultButton);
    // exec returns the standard button that ended the box.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
}  // namespace

void QtMessages::Information(const QString& text, const QString& title, QObject* owner) {
    ask(text, title, owner, QMessageBox::Ok, QMessageBox::Ok);
}

Messages::Answer QtMessages::YesNo(const QString& text, const QString& title, QObject* owner) {
    // Any result other than No counts as Yes.
    return ask(text, title, owner, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
                   QMessageBox::No
               ? No
               : Yes;
}

Messages::Answer QtMessages::YesNoCancel(const QString& text, const QString& title,
                                         QObject* owner) {
    switch (ask(text, title, owner, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                QMessageBox::Yes)) {
        case QMessageBox::Yes:
            return Yes;
        case QMessageBox::No:
            return No;
        // Cancel and any other result give Cancel.
        default:
            return Cancel;
    }
}

Messages::Answer QtMessages::OkCancel(const QString& text, const QString& title, QObject* owner) {
    // Any result other than Ok counts as Cancel.
    return ask(text, title, owner, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
                   QMessageBox::Ok
               ? Ok
               : Cancel;
}
