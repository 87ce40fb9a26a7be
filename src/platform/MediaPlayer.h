#pragma once

#include <QString>

// The preview player that plays through the system's media framework, drawing
// its picture inside a host widget given when it is created. Every call that
// fails is skipped silently; numbers read 0 when nothing is open.
class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;

    // Closes the file that was open (if any) and takes its picture away.
    virtual void MediaClose() = 0;
    // The file that MediaOpen opens next.
    virtual QString MediaFileName() const = 0;
    virtual void setMediaFileName(const QString& path) = 0;
    // Opens MediaFileName; with the window style "child" the picture is drawn
    // inside the host widget. False when the file cannot be opened as media.
    virtual bool MediaOpen(const QString& windowStyle) = 0;
    // The open file's length in whole seconds.
    virtual int MediaLength() = 0;
    virtual void MediaPlay() = 0;
    // Begins with "Playin" while playing and with "Paused" while paused;
    // other texts otherwise.
    virtual QString MediaStatus() = 0;
    virtual void MediaPause() = 0;
    virtual void MediaResume() = 0;
    virtual void MediaStop() = 0;
    // Moves the play position. A seek to the second the player is at, or to
    // the position MediaPosition last reported, does nothing, so a position
    // display that feeds its value back here does not make playing stutter.
    virtual void MediaSeek(int seconds) = 0;
    // The play position in whole seconds.
    virtual int MediaPosition() = 0;
    // The area of the host widget, in pixels, that the picture fills.
    virtual void MediaSetWindow(int left, int top, int width, int height) = 0;
};
