/*
 * Shared machinery for one engine conversion at a time. The constructor connects the engine's
 * progress, error and done events. A single-shot zero-interval timer runs the one scheduled step
 * from the event loop, and a one-second timer feeds the time-left estimate. While the abort
 * question is open, m_held collects done events, errors and the pending step, and replayHeld
 * passes them on once the question is answered.
 */
#include "ToolJob.h"

#include "ConversionJob.h"
#include "Helpers.h"
#include "Messages.h"
#include "ProductIdentity.h"
#include "VideoEngine.h"

#include <QFileInfo>
#include <QTimer>

#include <cmath>
#include <utility>

ToolJob::ToolJob(VideoEngine& engine, Messages& messages, QObject* parent)
    : QObject(parent),
      m_engine(engine),
      m_messages(messages),
      m_timer(new QTimer(this)),
      m_advance(new QTimer(this)) {
    // Each tick adds one second to m_elapsed, which timeLeft uses.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ToolJob::TimerTick);
    m_advance->setSingleShot(true);
    m_advance->setInterval(0);
    // While the question is open, the step only marks itself as due. replayHeld restarts this
    // timer afterwards.
    connect(m_advance, &QTimer::timeout, this, [this] {
        if (m_held.asking) {
            m_held.step = true;
            return;
        }
        // m_step is cleared before the call, so a step that schedules another step keeps its
        // successor.
        if (auto step = std::exchange(m_step, nullptr))
            step();
    });
    connect(&m_engine, &VideoEngine::ConvertProgress, this, &ToolJob::onProgress);
    connect(&m_engine, &VideoEngine::ConvertError, this, &ToolJob::onError);
    connect(&m_engine, &VideoEngine::ConvertDone, this, &ToolJob::onDone);
}

ToolJob::~ToolJob() = default;

QString ToolJob::ShortName(const QString& name) {
    // For example, a 60-character name becomes its first 50 characters plus "...", 53 in all.
    return name.size() > 50 ? name.left(50) + QStringLiteral("...") : name;
}

void ToolJob::beginRun() {
    m_running = true;
    m_abort = false;
    m_abortSent = false;
    m_converting = false;
    m_held.done = false;
    m_held.step = false;
    m_held.errors.clear();
}

void ToolJob::endRun(bool endEvents) {
    stopTimer();
    // A step that is still pending is dropped, so nothing runs after the run has ended.
    m_advance->stop();
    m_step = nullptr;
    m_running = false;
    m_converting = false;
    emit currentCaptionChanged(m_abort ? QStringLiteral("Aborted") : QStringLiteral("Ready"));
    emit captionChanged(AppTitle());
    // End-of-job events are requested only when the caller allows them and the run was not
    // aborted.
    emit runEnded(m_abort, endEvents && !m_abort);
}

void ToolJob::schedule(std::function<void()> step) {
    // Only one step can be pending at a time. A second call before it runs replaces the first one.
    m_step = std::move(step);
    m_advance->start();
}

void ToolJob::stopTimer() {
    m_timer->stop();
    emit timeLeftChanged(QStringLiteral("Time Left: ") + SecondsAsTimeString(0));
}

bool ToolJob::askOverwrite(const QString& path) {
    if (!QFileInfo::exists(path))
        return true;
    const Messages::Answer answer =
        m_messages.YesNoCancel(QStringLiteral("The file: \r\n") + path +
                               QStringLiteral("\r\nis already exists, overwrite it?"));
    if (answer == Messages::Yes)
        return true;
    // Cancel marks the run as aborted, so the owner's next step ends it. No only skips this file.
    if (answer == Messages::Cancel)
        m_abort = true;
    conversionEnded(true);
    return false;
}

bool ToolJob::openSource(const QString& source) {
    if (m_engine.OpenSource(source) == 0)
        return true;
    g_bJobError = true;
    m_messages.Information(QStringLiteral("Error opening the source file."));
    emit log(QStringLiteral("Error opening the source file."));
    return false;
}

void ToolJob::startConversion(const QString& logText, double start, double seconds) {
    m_engine.Prepare();
    emit log(logText);
    m_position = 0;
    m_spanStart = start;
    m_spanSeconds = seconds;
    m_elapsed = 1;
    m_abortSent = false;
    m_held.errors.clear();
    m_held.done = false;
    m_converting = true;
    m_timer->start();
    m_engine.Start();
}

bool ToolJob::checkConversion(bool skipped) {
    bool made = true;
    // If a real conversion that was not aborted leaves no destination file, the engine produced
    // nothing.
    if (!skipped && !m_abortSent && m_engine.DestinationFile().isEmpty()) {
        made = false;
        emit errorLinkShown();
        g_bJobError = true;
        const QString text = QStringLiteral(
            "Cannot convert to selected format. Change the codec/rate/resolution etc..");
        emit currentCaptionChanged(text);
        emit log(text);
    }
    if (!m_abort && !g_bJobError)
        emit log(QStringLiteral(" - Success."));
    // The result is true only when the file was made, the conversion was not skipped and no abort
    // was sent.
    return made && !skipped && !m_abortSent;
}

void ToolJob::setCaptionFromTotal(const QString& totalText) {
    emit captionChanged(QStringLiteral("(") + totalText + QStringLiteral(") ") + AppTitle());
}

void ToolJob::onProgress(double percent, double position, double fps) {
    // Events are ignored outside a conversion, at 0 %, and after the engine was told to abort.
    if (!m_converting || percent == 0 || m_abortSent)
        return;
    m_position = position;
    emit fpsChanged(QStringLiteral("FPS:") +
                    QString::number(fps, 'f', fps == std::floor(fps) ? 0 : 1));
    conversionProgress(percent);
}

void ToolJob::onError(int code, const QString& message) {
    if (!m_converting || code == 6 || message.contains(QStringLiteral("Audio encoding failed")))
        return;
    // Errors that arrive while the abort question is open are kept in order and handled through
    // onError once it is answered.
    if (m_held.asking) {
        m_held.errors.append({code, message});
        return;
    }
    if (m_abortSent)
        return;
    m_timer->stop();
    g_bJobError = true;
    const QString codeText = QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
    emit currentCaptionChanged(message + codeText);
    emit log(ConversionJob::ReportError(m_messages, code, message, lastErrorFile, m_errorShown));
}

void ToolJob::onDone() {
    if (!m_converting)
        return;
    if (m_held.asking) {
        m_held.done = true;
        return;
    }
    // m_converting is cleared first, so a second done event for the same conversion is ignored.
    m_converting = false;
    stopTimer();
    conversionEnded(false);
}

qint64 ToolJob::timeLeft() const {
    const double done = m_position - m_spanStart;
    if (!m_converting || done <= 0)
        return 0;
    // The remaining time is the seconds elapsed, scaled by the source seconds still to go over the
    // seconds done. For example, a span of 60 starting at 100, position 120 and 10 ticks give 10 /
    // 20 × 40 = 20 seconds.
    return qMax<qint64>(0, std::llround(m_elapsed / done * (m_spanSeconds - done)));
}

void ToolJob::TimerTick() {
    ++m_elapsed;
    // The value is clamped because the formatter takes a 32-bit count of seconds.
    emit timeLeftChanged(QStringLiteral("Time Left: ") + SecondsAsTimeString(static_cast<qint32>(
                                                             qMin<qint64>(timeLeft(), INT32_MAX))));
}

bool ToolJob::AskAbort(QWidget* owner) {
    if (!m_running || m_abort || m_held.asking)
        return false;
    // The run is aborted only if it is still going when the answer comes. Held events are replayed
    // after either answer.
    const bool abort = m_held.Ask(m_messages, owner) && m_running;
    if (abort)
        Abort();
    replayHeld();
    return abort;
}

void ToolJob::replayHeld() {
    m_held.Replay([this](int code, const QString& message) { onError(code, message); },
                  [this] { onDone(); }, [this] { m_advance->start(); });
}

void ToolJob::Abort() {
    if (!m_running || m_abort)
        return;
    m_abort = true;
    emit log(QStringLiteral("Aborted"));
    m_timer->stop();
    emit captionChanged(AppTitle());
    // The engine is told to abort only while its done event is still due. m_abortSent then
    // silences its later progress and errors.
    if (m_converting && !m_held.done) {
        m_abortSent = true;
        m_engine.Abort();
    }
    abortOther();
}
