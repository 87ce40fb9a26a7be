#pragma once

#include <QString>

// Plays WAV files in the background. A missing or unplayable file is silence.
class Sound {
public:
    virtual ~Sound() = default;
    // Starts playing and returns at once; a sound already playing stops.
    virtual void PlayAsync(const QString& path) = 0;
    virtual void Stop() = 0;
};

class QSoundEffect;

class QtSound : public Sound {
public:
    QtSound();
    ~QtSound() override;
    void PlayAsync(const QString& path) override;
    void Stop() override;

private:
    QSoundEffect* m_effect = nullptr;
};
