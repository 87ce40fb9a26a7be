#pragma once

#include <functional>
#include <memory>

class Messages;
class Dialogs;
class Shell;
class Sound;
class PowerOff;
class VideoEngine;
class MediaPlayer;
class ScreenPlayer;
class WaveRecorder;
class CameraDevice;
class AudioCdBurner;
class QWidget;

// The outside components the windows talk to, built once at start-up (or by a
// test with its doubles) and passed to every window.
struct Services {
    Messages* messages = nullptr;
    Dialogs* dialogs = nullptr;
    Shell* shell = nullptr;
    Sound* sound = nullptr;
    PowerOff* powerOff = nullptr;
    // A new engine for a window that converts or inspects files.
    std::function<std::unique_ptr<VideoEngine>()> createEngine;
    // A new system-media-framework player that draws its picture inside
    // `host` (the preview's cMoviePlayer1).
    std::function<std::unique_ptr<MediaPlayer>(QWidget* host)> createMediaPlayer;
    // A new FFmpeg-based player (the preview, or a file in a window of its
    // own).
    std::function<std::unique_ptr<ScreenPlayer>()> createScreenPlayer;
    // A new sound recorder and player (the microphone recorder's).
    std::function<std::unique_ptr<WaveRecorder>()> createWaveRecorder;
    // A new capture component: the preview widget inside `parent`.
    std::function<CameraDevice*(QWidget* parent)> createCameraDevice;
    // A new audio CD writer (the CD burner window's).
    std::function<std::unique_ptr<AudioCdBurner>()> createCdBurner;
};
