#pragma once

#include "ConversionJob.h"
#include "HeldRunEvents.h"
#include "ItemRecord.h"
#include "ItemsListModel.h"
#include "RunProgress.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "RunQuestions.h"

#include <functional>
#include <vector>

class QTimer;
class VideoEngine;

// An item as a run took it when it started: its id in the list it came from
// (0 for none) and a copy of its record.
struct RunItem {
    ItemsListModel::ItemId id = 0;
    ItemRecord item;
};

// Every item of a list as it is now, in list order.
std::vector<RunItem> SnapshotItems(const ItemsListModel& list);

// What every run shares (the conversion run, the joiner's, the splitter's and
// the burner's): one engine conversion at a time with its progress, its
// errors and its time left, the overwrite question, the abort question, the
// report of errors, and the progress record. A run has no thread of its own:
// it advances in the handlers of the engine's events, its one-second timer
// and steps started from the event loop (never from inside the handler that
// ended the previous step), so runs of any length go in constant stack.
//
// While "Abort operation?" is open a run stands still: what the engine
// reports meanwhile is taken up after the answer, no other question comes on
// top of it, and no next step starts.
class Run : public QObject {
    Q_OBJECT
public:
    Run(VideoEngine& engine, RunQuestions& questions, QObject* parent = nullptr);
    ~Run() override;

    // Where the full text of the last engine error is written.
    QString lastErrorFile;
    // The name the run is known by while it holds items ("Video Converter"),
    // told to a run that would start on them meanwhile.
    QString holderName;

    bool running() const { return m_running; }
    bool aborted() const { return m_abort; }
    // Whether an error was reported during the run (it keeps the machine
    // from being turned off when the run ends).
    bool errorReported() const { return m_jobError; }
    const RunProgress& progress() const { return m_progress; }
    VideoEngine& engine() const { return m_engine; }

    // Asks whether to stop ("Abort operation?") and, on Yes, stops the run. A
    // second call while the question is open does nothing. Answers whether it
    // aborted.
    bool AskAbort();
    // Stops without asking. An aborted conversion is no error.
    virtual void Abort();

    // What a run does with a file that has come to an output's name since
    // the run started (another program or another run writing the same
    // name): Ask, as about any file there (the windows); or Number: it is no
    // earlier output, so the output takes the next free numbered name, as
    // two items of one run do (the command line, whose answers are fixed
    // beforehand). Set before Start.
    enum class Clash { Ask, Number };
    void setClash(Clash clash) { m_clash = clash; }
    Clash clash() const { return m_clash; }

    // Holds the run's events (errors, a taken name, the end of a conversion,
    // its next step) as while "Abort operation?" is open, and hands them back.
    void HoldEvents();
    void ReleaseEvents();

    // One tick of the one-second timer (tests call it): the time left.
    void TimerTick();

    // The first line of an engine message with every "Error" removed.
    static QString FirstLineWithoutError(const QString& message);
    // What a run does with an engine error: the full text goes to
    // `lastErrorFile`, the user is told "Erorr:..." once per run (`told`
    // says whether they were), and the answer is the log line: the first line
    // without "Error", and the code in parentheses.
    static QString ReportError(RunQuestions& questions, int code, const QString& message,
                               const QString& lastErrorFile, bool& told);
    // "folder/name (n).ext" for "folder/name.ext".
    static QString NumberedName(const QString& path, int number);

signals:
    void progressChanged(const RunProgress& progress);
    void log(const QString& text);
    // The link to the last error's full text should be shown.
    void errorLinkShown();
    // The run ended; `endEvents`: the owner runs its end-of-job events.
    void ended(bool aborted, bool endEvents);

protected:
    // What the run does when a conversion ended (done, skipped at the
    // overwrite question, failed before it started) and with its progress.
    virtual void conversionEnded(bool skipped) = 0;
    virtual void conversionProgress(double percent) = 0;
    // An engine error of the conversion under way, after it was reported.
    virtual void conversionError(int code, const QString& message) {}
    // Abort while no conversion is under way: stops whatever else the run
    // does (the joiner's file join) or moves it to its end.
    virtual void abortOther() {}
    // The conversion under way was told to stop and has not ended yet.
    virtual void conversionAborting() {}
    // Source seconds still to convert after the conversion under way; -1
    // when that is not known (the run has no list of its own, or a length is
    // not known): then no list time left is shown.
    virtual double laterSeconds() const { return -1; }

    // Stops without the log line (a runner beside another run).
    void abortQuietly();
    // What the progress record published looks like (a run with runners
    // beside it adds theirs).
    virtual RunProgress published() const { return m_progress; }
    // Where "the box was shown once in this run" is kept.
    virtual bool& errorShownFlag() { return m_errorShown; }
    // Source seconds converted per wall second over the run so far; -1 until
    // measured.
    double measuredSpeed() const;
    // Source seconds of the conversion under way still to convert; 0 when
    // none goes on, -1 when its length is not known.
    double spanSecondsLeft() const;
    // The gate every box of this run goes through.
    QuestionGate& gate() { return m_gate; }

    // Starts the run: flags cleared, the run marked as going.
    void beginRun();
    // Ends it: the progress record says "Ready" or "Aborted" (or keeps what
    // it says with `keepPhase`), the items held are let go, ended follows.
    void endRun(bool endEvents, bool keepPhase = false);
    // Holds the items of `list` that the run took (so they cannot be removed
    // while it goes) until endRun; `list` may be null.
    void holdItems(ItemsListModel* list, const std::vector<RunItem>& items);
    // The list the held items belong to (null when none, or it is gone).
    ItemsListModel* heldList() const { return m_list; }
    void releaseItems();
    // Runs `step` from the event loop (held while the abort question is open).
    void schedule(std::function<void()> step);
    enum class Overwrite { Write, Skip, Cancel };
    // Asks before `path` is replaced (only when it exists). Skip ends the
    // conversion as skipped; Cancel aborts the run and ends it likewise; the
    // caller returns after either. A file that comes to the name while the
    // conversion goes on is asked about again when the output is whole, and
    // never replaced without a Yes.
    Overwrite askOverwrite(const QString& path);
    // Whether the file at `path` came to its name after the run started.
    bool cameDuringRun(const QString& path) const;
    // Clash::Number: the name an output goes to instead of `taken`, which
    // was taken while it converted (empty: none, the question is asked).
    virtual QString numberedInstead(const QString& taken) { return {}; }
    // Opens the source; on failure the box "Error opening the source file.",
    // the same log line and an error of the run. True when it opened.
    bool openSource(const QString& source);
    // Prepare, the log line and the engine's notes, the timer, Start: the
    // conversion of `job`, the span [start, start + seconds] of the opened
    // source, begins. The output may replace a file of its name when the user
    // said so at the overwrite question.
    void startConversion(ConversionJob job, const QString& logText, double start, double seconds);
    // After the done event: the "Cannot convert" check. Answers whether the
    // conversion made its file.
    bool checkConversion(bool skipped);
    // Logs " - Success." when nothing went wrong so far.
    void logSuccess();
    // An error of the run that is no engine error.
    void setJobError() { m_jobError = true; }
    // A new stage of the run reports its own errors.
    void clearJobError() { m_jobError = false; }
    void stopTimer();
    // The position the engine reported last, in source seconds.
    double position() const { return m_position; }
    // The record, changed by the run and published.
    RunProgress& record() { return m_progress; }
    void publish();
    // Whether a conversion was started and its done event is due.
    bool converting() const { return m_converting; }
    // Whether the conversion under way was told to stop.
    bool abortSent() const { return m_abortSent; }
    // Seconds of the conversion under way converted so far.
    double spanDoneSeconds() const;
    // Sets the item bar from the engine's percent (floored, 0 to 100).
    void setItemPercent(double percent);

private:
    QuestionGate m_gate;  // before m_questions, which refers to it

protected:
    VideoEngine& m_engine;
    RunQuestions& m_questions;
    bool m_errorShown = false;
    bool m_abort = false;

private:
    QPointer<ItemsListModel> m_list;
    ItemsListModel::HoldId m_hold = 0;

    void onProgress(double percent, double position, double fps);
    void onError(int code, const QString& message);
    void onDone();
    void onTaken(const QString& path);
    void replayHeld();
    qint64 itemSecondsLeft() const;
    qint64 listSecondsLeft() const;

    QTimer* m_timer;
    QTimer* m_advance;
    std::function<void()> m_step;
    HeldRunEvents m_held;
    RunProgress m_progress;
    bool m_running = false;
    Clash m_clash = Clash::Ask;
    qint64 m_startedNs = 0;  // when the run started (the system's clock)
    bool m_jobError = false;
    bool m_converting = false;
    bool m_abortSent = false;
    // The user allowed the output to replace a file of its name.
    bool m_replaceAllowed = false;
    // The output's name was taken meanwhile and the user kept that file.
    bool m_takenSkipped = false;
    double m_position = 0;
    double m_spanStart = 0;
    double m_spanSeconds = 0;
    qint32 m_elapsed = 0;
    // For the run's time left: source seconds done and wall seconds spent on
    // the conversions that ended.
    double m_doneSourceSeconds = 0;
    qint64 m_doneWallSeconds = 0;
};
