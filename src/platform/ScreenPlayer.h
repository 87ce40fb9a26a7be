#pragma once

#include <QString>

class QWidget;

// The FFmpeg-based player: plays a file into a widget of the caller (the
// preview) or in a player window of its own. Calls on the user-interface
// thread only; every call that fails is skipped silently.
class ScreenPlayer {
public:
    enum State { Stopped = 0, Playing = 1, Paused = 2 };

    virtual ~ScreenPlayer() = default;

    // Opens `path` and plays it into `window`, the picture `width` x `height`
    // pixels at its top left corner. Returns at once; false when the file
    // cannot be played at all (missing, unreadable). A file that turns out not
    // to be media ends playing: PlayerState goes back to Stopped.
    virtual bool PlayInWindow(const QString& path, QWidget* window, int width, int height) = 0;
    // 1 while playing, 2 while paused, 0 when stopped (also after the end of
    // the file).
    virtual int PlayerState() = 0;
    // Pauses while playing, resumes while paused.
    virtual void TogglePause() = 0;
    virtual void StopPlaying() = 0;
    // Length and position of the file playing, in whole seconds.
    virtual int PlayLength() = 0;
    virtual int PlayPosition() = 0;
    // Lets the player do its pending work (events, the next picture). The
    // player also does it by itself from the event loop; calling this often
    // only keeps the picture prompt.
    virtual void PumpEvents() = 0;
    // Plays the file in a player window of its own, independent of the
    // caller and of this object. The path comes enclosed in double quotes (a
    // bare path is taken as well); it reaches the player as one argument,
    // never through a shell. False when nothing could be started.
    virtual bool PlayInOwnWindow(const QString& quotedPath) = 0;
    // Releases what the object holds; the preview window is left as it was
    // before PlayInWindow. The object is dropped afterwards.
    virtual void ClosePlayer() = 0;
};

// `text` without one pair of enclosing double quotes.
QString UnquotePath(const QString& text);

// Starts `program` detached to play `path` in a window of its own: ffplay's
// arguments, with "--" before the path so that no file name is read as an
// option; an effects script goes as the filter graph it renders to. False
// when the file is missing, the script cannot be rendered or the program
// could not start.
bool PlayFileInOwnWindow(const QString& program, const QString& path);
