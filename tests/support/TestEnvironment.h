#pragma once

#include "AddItems.h"
#include "RunQuestions.h"
#include "Services.h"
#include "TestDoubles.h"

#include <QString>
#include <QTemporaryDir>

// A private application folder and settings file for one test, with the
// product identity filled, the installation step done and every outside
// component that cannot run here replaced by a recording double; the video
// engine is the real one. Nothing touches the user's files.
class TestEnvironment {
public:
    // With `install` false no settings file is created (first-start cases).
    explicit TestEnvironment(bool install = true);
    ~TestEnvironment();

    // The application folder, ending in "/".
    QString folder() const;
    QString settingsFile() const;
    // A path inside the application folder.
    QString path(const QString& relative) const;

    ScriptedMessages messages;
    // A run's and adding's questions, as the windows ask them: boxes through
    // `messages`.
    BoxRunQuestions runQuestions{messages};
    BoxAddQuestions addQuestions{messages};
    ScriptedDialogs dialogs;
    RecordingShell shell;
    RecordingSound sound;
    RecordingPowerOff powerOff;
    Services services;

private:
    QTemporaryDir m_dir;
};

// Short generated media for tests, made with ffmpeg's lavfi sources. Each
// returns the file's path, or an empty text when ffmpeg failed.
namespace TestMedia {
// A clip with a 160x120 test picture and a sine tone.
QString VideoWithAudio(const QString& path, double seconds = 2.0);
QString VideoOnly(const QString& path, double seconds = 2.0);
QString AudioOnly(const QString& path, double seconds = 2.0);
// A Matroska clip with two sounds: an English tone (the default) and a
// French "Commentary" in silence.
QString VideoWithTwoSounds(const QString& path, double seconds = 1.0);
// Runs ffmpeg with the given arguments (after -y -hide_banner -loglevel error).
bool RunFfmpeg(const QStringList& arguments);
}  // namespace TestMedia
