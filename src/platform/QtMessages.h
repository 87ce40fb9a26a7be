#pragma once

#include "Messages.h"

// The real boxes (QMessageBox, modal), in front of their owner's window.
class QtMessages : public Messages {
public:
    void Information(const QString& text, const QString& title, QObject* owner) override;
    Answer YesNo(const QString& text, const QString& title, QObject* owner) override;
    Answer YesNoCancel(const QString& text, const QString& title, QObject* owner) override;
    Answer OkCancel(const QString& text, const QString& title, QObject* owner) override;
};
