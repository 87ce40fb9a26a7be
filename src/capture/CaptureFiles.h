#pragma once

#include <QString>

class Messages;
class QWidget;

// Whether a recording may be handed to the add routine: a path that is empty
// or names no file shows `missingPrefix` + path + " was not found."; a file
// of 64 bytes or fewer (no more than a header) shows "The file:" + path +
// " is empty.". Both with the information icon.
bool RecordingReadyToAdd(Messages& messages, QWidget* owner, const QString& path,
                         const QString& missingPrefix);

// A file in the user's `folder` (the home folder when it does not exist).
QString FileInUserFolder(const QString& folder, const QString& name);
