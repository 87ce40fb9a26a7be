#pragma once

#include "ItemRecord.h"

#include <QString>
#include <QStringList>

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

// An item for a clip as adding it would make it (marked, video, "All").
ItemRecord ClipItem(const QString& path, const QString& time);
