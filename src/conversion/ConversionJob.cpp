/*
 * Converts the rows of an ItemsGrid one at a time through a VideoEngine, reporting progress by
 * signals and by writing into each row's progress cell. Run resets the state and calls NextItem,
 * which checks the source and destination, sets up the engine and starts it. The engine's
 * progress, error and done signals land in OnProgress, OnError and OnDone, and OnDone leads to
 * ItemDone, which records the outcome and queues the next row through a zero-delay single-shot
 * timer. While the abort question is open, done events, errors and advances are held in m_held and
 * replayed afterwards. The global g_bJobError records whether anything in the run failed.
 */
#include "ConversionJob.h"

#include "Helpers.h"
#include "ItemRange.h"
#include "ItemsGrid.h"
#include "Messages.h"
#include "ProductIdentity.h"
#include "VideoEngine.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>
#include <utility>

namespace {
// The source seconds a row converts: its time range, else its whole length.
double rowLength(const ItemsGrid& grid, int row) {
    // A row whose "all" cell is "0" and that has a start time counts the leading number of its
    // range-length cell. Any other row counts its whole duration from the time cell.
    if (grid.CellText(row, COL_RANGE_ALL) == QLatin1String("0") &&
        !grid.CellText(row, COL_RANGE_START_TIME).isEmpty())
        return static_cast<double>(LeadingNumber(grid.CellText(row, COL_RANGE_LENGTH_TIME)));
    return TimeStringAsSeconds(grid.CellText(row, COL_TIME));
}
}  // namespace

ConversionJob::ConversionJob(ItemsGrid& grid, VideoEngine& engine, Messages& messages,
                             QObject* parent)
    : QObject(parent),
      m_grid(grid),
      m_engine(engine),
      m_messages(messages),
      m_timer(new QTimer(this)),
      m_advance(new QTimer(this)) {
    // Ticks once per second. TimerTick raises m_elapsed by one each time, and the estimates use
    // m_elapsed as wall-clock seconds.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ConversionJob::TimerTick);
    // The next item starts from the event loop, never from inside the last
    // one's handlers: a list of any length runs without the stack growing.
    m_advance->setSingleShot(true);
    m_advance->setInterval(0);
    connect(m_advance, &QTimer::timeout, this, &ConversionJob::NextItem);
    connect(&m_engine, &VideoEngine::ConvertProgress, this, &ConversionJob::OnProgress);
    connect(&m_engine, &VideoEngine::ConvertError, this, &ConversionJob::OnError);
    connect(&m_engine, &VideoEngine::ConvertDone, this, &ConversionJob::OnDone);
}

int ConversionJob::rows() const {
    return m_grid.Rows();
}

// value is the total bar's position, counted as 100 per row, so dividing by the row count gives a
// percent: 3 rows at 150 give "50 %". nearbyint follows the current rounding mode, which by
// default rounds ties to even, so 2 rows at 5 (2.5) show "2 %".
QString ConversionJob::TotalPercentText(int value, int rows) {
    if (rows <= 0)
        return QStringLiteral("0 %");
    return QString::number(static_cast<qint64>(std::nearbyint(static_cast<double>(value) / rows))) +
           QStringLiteral(" %");
}

QString ConversionJob::FirstLineWithoutError(const QString& message) {
    // The first line ends at the first line break; a message of one line is
    // its own first line.
    const qsizetype end = message.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    QString first = end < 0 ? message : message.left(end);
    // Every occurrence of "Error" in the line is removed, not only a leading one, and the match is
    // case-sensitive.
    first.remove(QStringLiteral("Error"));
    return first;
}

// Inserts " (n)" before the last extension: "/out/a.mp4" with 2 gives "/out/a (2).mp4". A dot in a
// folder name lies before the slash and is ignored, and "/out/.cfg" becomes "/out/.cfg (2)".
QString ConversionJob::NumberedName(const QString& path, int number) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString mark = QStringLiteral(" (%1)").arg(number);
    if (dot <= slash + 1)  // no extension (or a name that begins with its dot)
        return path + mark;
    return path.left(dot) + mark + path.mid(dot);
}

void ConversionJob::Run() {
    // A second Run while one is going is ignored.
    if (m_running)
        return;
    // The destination folder gets a trailing slash so that a row's name can be appended to it. An
    // empty destination stays empty.
    if (!destination.isEmpty() && !destination.endsWith(QLatin1Char('/')))
        destination += QLatin1Char('/');
    // Every source of the list, so that no output is ever written over one.
    m_sources.clear();
    m_written.clear();
    // Rows are numbered from 1. Sources are stored by FileIdentity, and an empty identity is not
    // stored.
    for (int r = 1; r <= rows(); ++r) {
        const QString identity = FileIdentity(m_grid.CellText(r, COL_SOURCE));
        if (!identity.isEmpty())
            m_sources.insert(identity);
    }
    // Per-run reset: the error flag, the once-only error box, the abort state and any advance held
    // from an earlier question.
    g_bJobError = false;
    m_errorShown = false;
    m_abort = false;
    m_held.step = false;
    m_running = true;
    m_currentRow = 1;
    m_doneSourceSeconds = 0;
    m_doneWallSeconds = 0;
    emit totalCaptionChanged(QStringLiteral("Total (1/%1)").arg(rows()));
    emit currentBarChanged(0, QStringLiteral("0 %"));
    // The total bar counts 100 per row, so its maximum is 100 × rows.
    emit totalBarChanged(0, 100 * rows(), QStringLiteral("0 %"));
    NextItem();
}

void ConversionJob::scheduleNext() {
    // start() restarts the single-shot timer if it is already running, so several requests in a
    // row lead to a single NextItem call.
    m_advance->start();
}

// The shared ending for an item that fails before the engine starts: grid text, log line, a Failed
// outcome, then on to the next row. logText, when given, is the longer log form, such as the text
// with the path.
void ConversionJob::failBeforeStart(int row, const QString& text, const QString& logText) {
    g_bJobError = true;
    m_grid.DrowProgress(row, text, false);
    emit log(logText.isEmpty() ? text : logText);
    emit itemFinished(row, ItemOutcome::Failed, logText.isEmpty() ? text : logText);
    ++m_currentRow;
    scheduleNext();
}

void ConversionJob::NextItem() {
    // Cancels a queued advance in case NextItem was reached directly while one was pending.
    m_advance->stop();
    // No item starts while the abort question is open.
    if (m_held.asking) {
        // ReplayHeldEvents uses this flag to issue the held advance once the question is answered.
        m_held.step = true;
        return;
    }
    const int n = rows();
    // The run ends after the last row, and an abort also ends it at the next advance.
    if (m_currentRow > n || m_abort) {
        EndOfRun();
        return;
    }
    const int row = m_currentRow;
    // Per-item flags are cleared before anything about the row is checked.
    m_itemError = false;
    m_itemErrorText.clear();
    m_itemStarted = false;
    m_abortSent = false;
    m_held.errors.clear();
    m_held.done = false;
    emit totalCaptionChanged(QStringLiteral("Total (%1/%2)").arg(row).arg(n));

    const QString source = m_grid.CellText(row, COL_SOURCE);
    const QString name = GetFileName(source);
    // A source that is not there (a drive that is not mounted) is skipped;
    // the item stays as it is for a later run.
    if (!FileExists(source)) {
        g_bJobError = true;
        const QString text = QLatin1String(kSourceNotFound);
        // The progress cell is redrawn only when its text differs, so rerunning the list does not
        // repaint the same message.
        if (m_grid.CellText(row, COL_PROGRESS) != text)
            m_grid.DrowProgress(row, text, false);
        emit log(QStringLiteral(" - Opening ") + name);
        emit log(text);
        emit itemFinished(row, ItemOutcome::Skipped, text);
        ++m_currentRow;
        scheduleNext();
        return;
    }

    emit currentCaptionChanged(QStringLiteral("Preparing..."));
    m_grid.DrowProgress(row, QStringLiteral("Preparing..."), false);
    emit currentBarChanged(0, QStringLiteral("0 %"));

    // destinationName, when set, gives the file name for the row; without it the path is the
    // folder alone.
    QString path = destination + (destinationName ? destinationName(row) : QString());
    // A run never replaces what it wrote itself: two items whose outputs
    // would share a name get "name (2).ext", "name (3).ext", ...
    if (m_written.contains(path.toCaseFolded())) {
        QString free;
        // Counts up from 2 until a name is neither written in this run nor present on disk. With
        // "a.mp4" written and "a (2).mp4" on disk, the item gets "a (3).mp4". The comparison
        // against m_written is case-folded.
        for (int number = 2;; ++number) {
            free = NumberedName(path, number);
            if (!m_written.contains(free.toCaseFolded()) && !QFileInfo::exists(free))
                break;
        }
        emit log(QStringLiteral(" - ") + GetFileName(path) +
                 QStringLiteral(" was written by an earlier item of this run; this one is "
                                "written as ") +
                 GetFileName(free));
        path = free;
    }
    // Nor a source, whatever the overwrite answer.
    if (m_sources.contains(FileIdentity(path))) {
        failBeforeStart(row, QStringLiteral("Cannot write over a source file."),
                        QStringLiteral("Cannot write over a source file: ") + path);
        return;
    }
    // For an existing file, No skips the item through ItemDone(true) with no output check. Cancel
    // also sets m_abort, so this item shows "Aborted." and the run ends at the next advance.
    if (QFileInfo::exists(path)) {
        const Messages::Answer answer =
            m_messages.YesNoCancel(QStringLiteral("The file: \r\n") + path +
                                   QStringLiteral("\r\nis already exists, overwrite it?"));
        if (answer == Messages::No) {
            ItemDone(true);
            return;
        }
        if (answer == Messages::Cancel) {
            m_abort = true;
            ItemDone(true);
            return;
        }
    }
    m_engine.setDestinationFile(path);
    emit log(QStringLiteral(" - Opening ") + name);
    // A non-zero result from OpenSource shows a box and fails only this row.
    if (m_engine.OpenSource(source) != 0) {
        m_messages.Information(QStringLiteral("Error opening the source file."));
        // The item failed; the run goes on with the next one.
        failBeforeStart(row, QStringLiteral("Error opening the source file."));
        return;
    }
    // The leading number of the engine's length text, passed to ApplyItemRange with the row.
    const double sourceLength = static_cast<double>(LeadingNumber(m_engine.TotalLength()));
    m_engine.setSourceFile(source);
    emit currentCaptionChanged(QStringLiteral("Converting - ") +
                               (name.size() > 50 ? name.left(50) + QStringLiteral("...") : name));

    // span.start and span.seconds are used by itemDoneSeconds. Progress is measured from the range
    // start and capped at the range length.
    const ItemSpan span = ApplyItemRange(m_grid, row, m_engine, sourceLength);
    m_itemStart = span.start;
    m_itemSourceSeconds = span.seconds;
    // Tag cells are passed through expandTokens when it is set; otherwise their text is used
    // unchanged.
    auto expand = [this, row](int column) {
        const QString text = m_grid.CellText(row, column);
        return expandTokens ? expandTokens(text, row) : text;
    };
    m_engine.setWriteTags(true);
    m_engine.setTagTitle(expand(COL_TAG_TITLE));
    m_engine.setTagAuthor(expand(COL_TAG_AUTH));
    m_engine.setTagComment(expand(COL_TAG_COMMENT));

    m_engine.Prepare();
    emit log(QStringLiteral(" - Start convert..."));
    m_position = 0;
    m_elapsed = 1;
    m_timer->start();
    // m_itemStarted is set before Start, because OnDone drops any done event that arrives while it
    // is false.
    m_itemStarted = true;
    m_engine.Start();
}

void ConversionJob::ItemDone(bool skipped) {
    const int row = m_currentRow;
    m_timer->stop();
    emit timeLeftChanged(QStringLiteral("Time Left: ") + SecondsAsTimeString(0));
    if (m_itemStarted) {
        // Only a started item adds to the run's totals, so listTimeLeft's speed counts conversion
        // time only.
        m_doneSourceSeconds += m_itemSourceSeconds;
        m_doneWallSeconds += m_elapsed;
    }
    // Stopped by the user (Abort, or Cancel at the overwrite question): no
    // output was meant to be made, so nothing is checked and nothing is an
    // error. An item that ended before the abort reached it keeps its result.
    const bool itemAborted = m_abort && (skipped || m_abortSent);
    // An engine error on an item the user stopped does not count as a failure.
    bool failed = m_itemError && !itemAborted;
    // A skipped item made no output on purpose: it is not checked.
    if (!skipped && !itemAborted && m_engine.DestinationFile().isEmpty()) {
        emit errorLinkShown();
        g_bJobError = true;
        failed = true;
        const QString text = QStringLiteral(
            "Cannot convert to selected format. Change the codec/rate/resolution etc..");
        emit currentCaptionChanged(text);
        emit log(text);
    }
    // A failed item keeps its error text in the grid instead of "Done.".
    if (itemAborted)
        m_grid.DrowProgress(row, QStringLiteral("Aborted."), false);
    else if (!m_itemError)
        m_grid.DrowProgress(
            row, failed ? QStringLiteral("Conversion Error") : QStringLiteral("Done."), false);
    // Outcomes are checked in this order: aborted, skipped, failed, otherwise converted. A
    // converted item's output goes into m_written so that later items avoid its name.
    ItemOutcome outcome = ItemOutcome::Converted;
    QString detail = m_engine.DestinationFile();
    if (itemAborted) {
        outcome = ItemOutcome::Aborted;
        detail.clear();
    } else if (skipped) {
        outcome = ItemOutcome::Skipped;
        detail.clear();
    } else if (failed) {
        outcome = ItemOutcome::Failed;
        detail = m_itemErrorText.isEmpty() ? QStringLiteral("no output was made") : m_itemErrorText;
    }
    if (outcome == ItemOutcome::Converted)
        m_written.insert(detail.toCaseFolded());
    emit itemFinished(row, outcome, detail);
    ++m_currentRow;
    // g_bJobError covers the whole run, so after one failure no later item logs success.
    if (!m_abort && !g_bJobError)
        emit log(QStringLiteral(" - Success."));
    m_itemStarted = false;
    scheduleNext();
}

void ConversionJob::OnProgress(double percent, double position, double fps) {
    // Ignored when the run is not going, at 0 percent, or after an abort was sent to the engine.
    if (!m_running || percent == 0 || m_abortSent)
        return;
    m_position = position;
    // Whole frame rates show no decimals: 25 gives "FPS:25" and 29.97 gives "FPS:30.0".
    emit fpsChanged(QStringLiteral("FPS:") +
                    QString::number(fps, 'f', fps == std::floor(fps) ? 0 : 1));
    const int whole = static_cast<int>(std::floor(qBound(0.0, percent, 100.0)));
    emit currentBarChanged(whole, QString::number(whole) + QStringLiteral(" %"));
    m_grid.DrowProgress(m_currentRow, QString::number(percent, 'f', 2), true);
    // Row 2 of 4 at 40 % gives 100 × 2 + 40 − 100 = 140 of 400, shown as "35 %".
    const int total = 100 * m_currentRow + whole - 100;
    const QString totalText = TotalPercentText(total, rows());
    emit totalBarChanged(total, 100 * rows(), totalText);
    emit captionChanged(QStringLiteral("(") + totalText + QStringLiteral(") ") + AppTitle());
}

void ConversionJob::OnError(int code, const QString& message) {
    if (!m_running || code == 6 || message.contains(QStringLiteral("Audio encoding failed")))
        return;
    // While the question is open the error is queued. When it is replayed, m_abortSent decides
    // whether it still counts.
    if (m_held.asking) {
        m_held.errors.append({code, message});
        return;
    }
    // An item the user stopped reports nothing.
    if (m_abortSent)
        return;
    m_timer->stop();
    g_bJobError = true;
    m_itemError = true;
    const QString codeText = QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
    m_grid.DrowProgress(m_currentRow, QStringLiteral("Conversion Error") + codeText, false);
    emit currentCaptionChanged(message + codeText);
    // Only the message's first line plus the code becomes the item's failure detail.
    m_itemErrorText =
        message.section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0) + codeText;
    emit log(ReportError(m_messages, code, message, lastErrorFile, m_errorShown));
}

// Writes the full message to lastErrorFile when one is set, and shows the box only while boxShown
// is false (Run resets it per run). Returns the cleaned first line with the code: "Error: bad
// codec\nmore" with code 12 gives ": bad codec (12)".
QString ConversionJob::ReportError(Messages& messages, int code, const QString& message,
                                   const QString& lastErrorFile, bool& boxShown) {
    const QString codeText = QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
    const QString first = FirstLineWithoutError(message);
    if (!lastErrorFile.isEmpty())
        WriteTextFile(message, lastErrorFile);
    if (!boxShown) {
        boxShown = true;
        messages.Information(
            QStringLiteral("Erorr:") + first + codeText +
            QStringLiteral("\r\n\r\nFormat is not supported!\r\n\r\nTry to set a different "
                           "Codec, FPS, Rate or the format himself."));
    }
    return first + codeText;
}

void ConversionJob::OnDone() {
    // A done event is dropped when the run is not going or no item was started, and held while the
    // abort question is open.
    if (!m_running || !m_itemStarted)
        return;
    if (m_held.asking) {
        m_held.done = true;
        return;
    }
    ItemDone(false);
}

// The part of the item's range converted so far: the engine's last position minus the range start,
// kept within 0 and the range length.
double ConversionJob::itemDoneSeconds() const {
    if (!m_itemStarted)
        return 0;
    return qBound(0.0, m_position - m_itemStart, m_itemSourceSeconds);
}

qint64 ConversionJob::itemTimeLeft() const {
    const double done = itemDoneSeconds();
    if (done <= 0)
        return 0;
    // A proportional estimate: 20 wall seconds for 50 of 200 source seconds gives 20 / 50 × 150 =
    // 60 seconds left.
    return qMax<qint64>(0, std::llround(m_elapsed / done * (m_itemSourceSeconds - done)));
}

qint64 ConversionJob::listTimeLeft() const {
    // Source seconds per wall second over the whole run so far.
    const double done = m_doneSourceSeconds + itemDoneSeconds();
    const double wall = static_cast<double>(m_doneWallSeconds + (m_itemStarted ? m_elapsed : 0));
    // -1 means no estimate yet, and TimerTick shows that as an empty text.
    if (done <= 0 || wall <= 0)
        return -1;
    const double speed = done / wall;
    double later = 0;
    // The later rows' lengths are read from the grid and summed again on each call.
    for (int r = m_currentRow + 1; r <= rows(); ++r) later += rowLength(m_grid, r);
    // Before the item reports progress its own figure is not known yet.
    const double item = itemDoneSeconds() > 0 ? static_cast<double>(itemTimeLeft())
                                              : (m_itemStarted ? m_itemSourceSeconds / speed : 0.0);
    return std::llround(item + later / speed);
}

void ConversionJob::TimerTick() {
    ++m_elapsed;
    auto asText = [](qint64 seconds) {
        // Clamped to INT32_MAX because SecondsAsTimeString is given a 32-bit count.
        return SecondsAsTimeString(static_cast<qint32>(qMin<qint64>(seconds, INT32_MAX)));
    };
    emit timeLeftChanged(QStringLiteral("Time Left: ") + asText(itemTimeLeft()));
    const qint64 list = listTimeLeft();
    emit listTimeLeftChanged(list < 0 ? QString() : asText(list));
}

void ConversionJob::EndOfRun() {
    // Both timers are stopped, so no tick or queued advance follows the end. runEnded carries
    // whether the run was aborted.
    m_timer->stop();
    m_advance->stop();
    m_running = false;
    emit timeLeftChanged(QStringLiteral("Time Left: ") + SecondsAsTimeString(0));
    emit listTimeLeftChanged(QString());
    if (!m_abort && !g_bJobError)
        emit log(QStringLiteral(" - Done."));
    emit currentCaptionChanged(m_abort ? QStringLiteral("Aborted") : QStringLiteral("Ready"));
    emit captionChanged(AppTitle());
    emit runEnded(m_abort);
}

bool ConversionJob::AskAbort(QWidget* owner) {
    // Refused when no run is going, an abort is already under way, or the question is already
    // open.
    if (!m_running || m_abort || m_held.asking)
        return false;
    // The run may have ended meanwhile (nothing is held then).
    const bool abort = m_held.Ask(m_messages, owner) && m_running;
    if (abort)
        Abort();
    // The held events are replayed whatever the answer, through OnError, OnDone and scheduleNext.
    ReplayHeldEvents();
    return abort;
}

void ConversionJob::ReplayHeldEvents() {
    m_held.Replay([this](int code, const QString& message) { OnError(code, message); },
                  [this] { OnDone(); }, [this] { scheduleNext(); });
}

void ConversionJob::Abort() {
    if (!m_running || m_abort)
        return;
    m_abort = true;
    emit log(QStringLiteral("Aborted"));
    m_timer->stop();
    emit captionChanged(AppTitle());
    // An item that already ended (its done event waits) is not stopped.
    if (m_itemStarted && !m_held.done) {
        // m_abortSent makes later progress and error events from the engine be ignored, and makes
        // ItemDone mark the item "Aborted.".
        m_abortSent = true;
        m_engine.Abort();
    } else if (!m_itemStarted) {
        // Between items nothing runs in the engine, so an advance is queued, and NextItem ends the
        // run because m_abort is set.
        scheduleNext();
    }
}
