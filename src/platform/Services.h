#pragma once

#include <functional>
#include <memory>

class Messages;
class Dialogs;
class Shell;
class Sound;
class PowerOff;
class VideoEngine;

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
};
