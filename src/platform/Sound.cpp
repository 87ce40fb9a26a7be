/*
 * Plays WAV files through one QSoundEffect that is created on the first playback and reused; every
 * call stops the current sound first, so an empty or missing path only silences.
 */
#include "Sound.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

QtSound::QtSound() = default;

QtSound::~QtSound() {
    delete m_effect;
}

void QtSound::PlayAsync(const QString& path) {
    Stop();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    if (!m_effect)
        m_effect = new QSoundEffect;
    m_effect->setSource(QUrl::fromLocalFile(path));
    m_effect->play();
}

void QtSound::Stop() {
    if (m_effect)
        m_effect->stop();
}
