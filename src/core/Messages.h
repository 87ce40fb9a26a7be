#pragma once

#include <QString>

class QObject;

// Message boxes and questions, all with the information icon. An empty title
// means the application title ("Vidtrove 1.0"). Windows show messages only
// through this seam, so tests can script the answers and read the texts.
// `owner` is the window the box belongs to (null: the active one).
class Messages {
public:
    enum Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

    virtual ~Messages() = default;

    virtual void Information(const QString& text, const QString& title = QString(),
                             QObject* owner = nullptr) = 0;
    virtual Answer YesNo(const QString& text, const QString& title = QString(),
                         QObject* owner = nullptr) = 0;
    virtual Answer YesNoCancel(const QString& text, const QString& title = QString(),
                               QObject* owner = nullptr) = 0;
    virtual Answer OkCancel(const QString& text, const QString& title = QString(),
                            QObject* owner = nullptr) = 0;
};
