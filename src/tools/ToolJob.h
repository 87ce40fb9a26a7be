#pragma once

#include "HeldRunEvents.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

class Messages;
class QTimer;
class QWidget;
class VideoEngine;

// What the joiner's and the splitter's runs share: one engine conversion at a
// time with its progress, its errors and its time left, the overwrite
// question, and the abort question. A run has no thread of its own; it
// advances in the handlers of the engine's events, its one-second timer and
// steps started from the event loop (never from inside the handler that
// ended the previous step). The windows only show what it reports.
class ToolJob : public QObject {
    Q_OBJECT
public:
    ToolJob(VideoEngine& engine, Messages& messages, QObject* parent = nullptr);
    ~ToolJob() override;

    // Loads a converting scenario, found by its name, into the engine (the
    // window does it through the scenario editor); false when it cannot.
    std::function<bool(const QString& scenario)> loadScenario;
    // Where the full text of the last engine error is written.
    QString lastErrorFile;

    bool running() const { return m_running; }
    bool aborted() const { return m_abort; }

    // Asks "Abort operation?" and, on Yes, stops the run. While the question
    // is open what the engine reports waits, and no next step starts. A
    // second call while it is open does nothing. Answers whether it aborted.
    bool AskAbort(QWidget* owner = nullptr);
    // Stops without asking.
    void Abort();

    // One tick of Timer1 (tests call it): the time left of the conversion
    // under way, from its progress over its span.
    void TimerTick();
    qint64 timeLeft() const;

    // "name" cut to its first 50 characters and "..." when longer.
    static QString ShortName(const QString& name);

signals:
    void log(const QString& text);
    void totalCaptionChanged(const QString& text);    // lblProgressTotal
    void currentCaptionChanged(const QString& text);  // lblProgressCurrent
    void currentBarChanged(int value, const QString& text);
    void totalBarChanged(int value, int maximum, const QString& text);
    void timeLeftChanged(const QString& text);  // "Time Left: h:mm:ss"
    void fpsChanged(const QString& text);       // "FPS:25"
    void captionChanged(const QString& caption);
    void errorLinkShown();
    // The run ended; `endEvents`: the owner runs its end-of-job events.
    void runEnded(bool aborted, bool endEvents);

protected:
    // What the owner of a conversion does when it ends (done, skipped at the
    // overwrite question, failed before it started) and with its progress.
    virtual void conversionEnded(bool skipped) = 0;
    virtual void conversionProgress(double percent) = 0;
    // Abort: stops whatever else the run does (the joiner's file join).
    virtual void abortOther() {}

    // Starts the run: flags cleared, the run marked as going.
    void beginRun();
    // Ends it: "Ready" or "Aborted", the caption back, runEnded.
    void endRun(bool endEvents);
    // Runs `step` from the event loop (held while the abort question is open).
    void schedule(std::function<void()> step);
    // Asks before `path` is replaced; true to go on. No ends the conversion
    // as skipped, Cancel aborts the run and ends it likewise.
    bool askOverwrite(const QString& path);
    // Opens the source; on failure the box "Error opening the source file.",
    // the same log line and an error of the run. True when it opened.
    bool openSource(const QString& source);
    // Prepare, the log line, Timer1, Start: the conversion of the span
    // [start, start + seconds] of the opened source begins.
    void startConversion(const QString& logText, double start, double seconds);
    // After the done event: the "Cannot convert" check and " - Success.".
    // Answers whether the conversion made its file.
    bool checkConversion(bool skipped);
    void stopTimer();
    // The position the engine reported last, in source seconds.
    double position() const { return m_position; }
    void setCaptionFromTotal(const QString& totalText);

    VideoEngine& m_engine;
    Messages& m_messages;
    QTimer* m_timer;
    bool m_running = false;
    bool m_abort = false;
    bool m_errorShown = false;
    bool m_converting = false;  // Start() was called, the done event is due
    bool m_abortSent = false;

private:
    void onProgress(double percent, double position, double fps);
    void onError(int code, const QString& message);
    void onDone();
    void replayHeld();

    QTimer* m_advance;
    std::function<void()> m_step;
    HeldRunEvents m_held;
    double m_position = 0;
    double m_spanStart = 0;
    double m_spanSeconds = 0;
    qint32 m_elapsed = 0;
};
