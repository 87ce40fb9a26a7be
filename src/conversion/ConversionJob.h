#pragma once

#include "HeldRunEvents.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>

class ItemsGrid;
class Messages;
class QTimer;
class QWidget;
class VideoEngine;

// The conversion run: converts every row of an items grid, one after the
// other, with an engine whose settings were transferred beforehand. It writes
// each item's progress into the grid, reports what the window shows through
// its signals, asks before overwriting, and ends with runEnded. It has no
// thread of its own: it advances in the handlers of the engine's events, its
// one-second timer and the calls of its owner; every next item is started
// from the event loop, so lists of any length run in constant stack.
//
// Beyond asking before overwriting, a run protects what is on disk: an item
// whose source is not there is skipped (kSourceNotFound), an output is never
// written over a source file of the list, and two items whose outputs would
// share a name get "name (2).ext", ... rather than one replacing the other.
class ConversionJob : public QObject {
    Q_OBJECT
public:
    // How an item ended: converted, skipped at the overwrite question, failed
    // or aborted.
    enum class ItemOutcome { Converted, Skipped, Failed, Aborted };
    Q_ENUM(ItemOutcome)

    ConversionJob(ItemsGrid& grid, VideoEngine& engine, Messages& messages,
                  QObject* parent = nullptr);

    // The destination folder (a "/" is added when missing) and the naming of
    // each row's output file and tags.
    QString destination;
    std::function<QString(int row)> destinationName;
    std::function<QString(const QString& text, int row)> expandTokens;
    // Where the full text of the last engine error is written.
    QString lastErrorFile;

    // Starts the run at the first row (the folder exists and the engine holds
    // the scenario's settings).
    void Run();
    // Asks "Abort operation?" and, on Yes, stops the item under way. While
    // the question is open the run stands still: what the engine reports in
    // the meantime is taken up after the answer, so no other question comes
    // on top of this one and no next item starts. A second call while the
    // question is open does nothing. Answers whether the run was aborted.
    bool AskAbort(QWidget* owner = nullptr);
    // Stops without asking. An aborted item is logged "Aborted" and shows
    // "Aborted." in its Progress cell; it is no error.
    void Abort();

    bool running() const { return m_running; }
    bool aborted() const { return m_abort; }
    int currentRow() const { return m_currentRow; }
    int rows() const;
    // The time left, in seconds, from one estimate: the current item's from
    // its own progress over its range (elapsed / converted x still to
    // convert; 0 before any progress); the list's is the item's plus the
    // lengths of the items after it at the speed measured in this run, so it
    // is never below the item's (-1 before any speed is known).
    qint64 itemTimeLeft() const;
    qint64 listTimeLeft() const;

    // Advances the time left as Timer1 does every second (tests call it).
    void TimerTick();

    // The total bar's text for a value over a number of rows: the value
    // divided by the rows, halves to the even neighbour, and " %".
    static QString TotalPercentText(int value, int rows);
    // The first line of an engine message with every "Error" removed.
    static QString FirstLineWithoutError(const QString& message);
    // What a run does with an engine error: the full text goes to
    // `lastErrorFile`, the box "Erorr:..." is shown once per run (`boxShown`
    // says whether it was), and the answer is the log line: the first line
    // without "Error", and the code in parentheses.
    static QString ReportError(Messages& messages, int code, const QString& message,
                               const QString& lastErrorFile, bool& boxShown);
    // "folder/name (n).ext" for "folder/name.ext".
    static QString NumberedName(const QString& path, int number);

signals:
    void log(const QString& text);
    void totalCaptionChanged(const QString& text);    // lblProgressTotal
    void currentCaptionChanged(const QString& text);  // lblProgressCurrent
    void currentBarChanged(int value, const QString& text);
    void totalBarChanged(int value, int maximum, const QString& text);
    void timeLeftChanged(const QString& text);      // "Time Left: h:mm:ss"
    void listTimeLeftChanged(const QString& text);  // the whole list's time left
    void fpsChanged(const QString& text);           // "FPS:25"
    void captionChanged(const QString& caption);    // "(38 %) Vidtrove 1.0"
    void errorLinkShown();
    // An item ended (with the output file, or what went wrong).
    void itemFinished(int row, ConversionJob::ItemOutcome outcome, const QString& detail);
    // The run ended; the owner runs its end-of-job events unless aborted.
    void runEnded(bool aborted);

private:
    void NextItem();
    void ItemDone(bool skipped);
    void scheduleNext();
    // An item that fails before its conversion starts.
    void failBeforeStart(int row, const QString& text, const QString& logText = QString());
    void OnProgress(double percent, double position, double fps);
    void OnError(int code, const QString& message);
    void OnDone();
    void EndOfRun();
    // Takes up what the engine reported while the abort question was open.
    void ReplayHeldEvents();
    // Source seconds of the current item converted so far.
    double itemDoneSeconds() const;

    ItemsGrid& m_grid;
    VideoEngine& m_engine;
    Messages& m_messages;
    QTimer* m_timer;
    QTimer* m_advance;        // starts the next item from the event loop
    QSet<QString> m_sources;  // FileIdentity of every source of the run
    QSet<QString> m_written;  // outputs written in this run, case folded

    int m_currentRow = 0;
    bool m_running = false;
    bool m_abort = false;
    bool m_errorShown = false;
    bool m_itemError = false;
    bool m_itemStarted = false;
    // The engine was told to stop the current item.
    bool m_abortSent = false;
    // The abort question is open; engine errors and the done event wait.
    HeldRunEvents m_held;
    double m_position = 0;
    qint32 m_elapsed = 0;
    // For the whole list's time left: source seconds done and wall seconds
    // spent on finished items of this run.
    double m_doneSourceSeconds = 0;
    qint64 m_doneWallSeconds = 0;
    double m_itemStart = 0;          // where the current item's range starts
    double m_itemSourceSeconds = 0;  // the current item's length to convert
    QString m_itemErrorText;
};
