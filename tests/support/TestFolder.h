#pragma once

#include <QString>
#include <QTemporaryDir>

// A private application folder and settings file for one test, with the
// product identity filled, the installation step done and the options read;
// nothing of it touches the user's files. Qt Core only: the engine, model
// and run tests use it as it is, the window tests through TestEnvironment.
class TestFolder {
public:
    // With `install` false no settings file is created (first-start cases).
    explicit TestFolder(bool install = true);
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // The application folder, ending in "/".
    QString folder() const;
    QString settingsFile() const;
    // A path inside the application folder.
    QString path(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};
