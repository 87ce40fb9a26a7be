/*
 * Runs a sequence of conversions on a VideoEngine for a subclass such as JoinRun: the subclass
 * calls beginRun, then chains its steps through schedule, askOverwrite, openSource and
 * startConversion, and the engine's progress, error, done and taken events come back through
 * onProgress, onError, onDone and onTaken, which hand over to conversionProgress and
 * conversionEnded. Each step is started by a zero-interval single-shot timer, so it runs from the
 * event loop. While the abort question is open, engine events and the due step are kept in m_held
 * and replayed once it is answered. A one-second timer counts wall seconds for the time-left
 * figures, and endRun releases the held items, stops both timers and emits ended.
 */
#include "Run.h"

#include "Helpers.h"
#include "VideoEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>
#include <ctime>
#include <utility>

#include <sys/stat.h>

// m_questions is set from m_gate, not from the argument, so the run asks its questions through the
// gate built on the caller's RunQuestions.
Run::Run(VideoEngine& engine, RunQuestions& questions, QObject* parent)
    : QObject(parent),
      m_gate(questions),
      m_engine(engine),
      m_questions(m_gate),
      m_timer(new QTimer(this)),
      m_advance(new QTimer(this)) {
    // TimerTick adds one to m_elapsed on each tick, so m_elapsed counts whole wall seconds, the
    // unit every estimate below works in.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &Run::TimerTick);
    // The next step starts from the event loop, never from inside the last
    // one's handlers.
    m_advance->setSingleShot(true);
    m_advance->setInterval(0);
    // A step that falls due while the abort question is open is only marked; replayHeld starts
    // m_advance again after the answer. m_step is cleared before the call, so a step that
    // schedules the next one keeps its new m_step.
    connect(m_advance, &QTimer::timeout, this, [this] {
        if (m_held.asking) {
            m_held.step = true;
            return;
        }
        if (auto step = std::exchange(m_step, nullptr))
            step();
    });
    // These connections last as long as the object; each handler ignores events while m_converting
    // is false.
    connect(&m_engine, &VideoEngine::ConvertProgress, this, &Run::onProgress);
    connect(&m_engine, &VideoEngine::ConvertError, this, &Run::onError);
    connect(&m_engine, &VideoEngine::ConvertDone, this, &Run::onDone);
    connect(&m_engine, &VideoEngine::DestinationTaken, this, &Run::onTaken);
}

Run::~Run() {
    // Releases the hold, so that no items of the list stay held once the run is gone.
    releaseItems();
}

std::vector<RunItem> SnapshotItems(const ItemsListModel& list) {
    std::vector<RunItem> items;
    items.reserve(static_cast<size_t>(list.count()));
    // Rows are counted from 1 to count; each item keeps its id together with a copy of its record.
    for (int row = 1; row <= list.count(); ++row) items.push_back({list.idAt(row), list.at(row)});
    return items;
}

void Run::holdItems(ItemsListModel* list, const std::vector<RunItem>& items) {
    // Any earlier hold is released first. With a null list nothing is held, and items whose id is
    // 0 are left out of the hold.
    releaseItems();
    m_list = list;
    if (!m_list)
        return;
    QList<ItemsListModel::ItemId> ids;
    for (const RunItem& i : items) {
        if (i.id)
            ids << i.id;
    }
    m_hold = m_list->hold(ids, holderName);
}

void Run::releaseItems() {
    if (m_list && m_hold)
        m_list->release(m_hold);
    // A zero m_hold means no hold, so a second release does nothing.
    m_hold = 0;
}

QString Run::FirstLineWithoutError(const QString& message) {
    // The first line ends at the first line break; a message of one line is
    // its own first line.
    const qsizetype end = message.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    // Example: "Error: bad codec\nmore" gives "Error: bad codec", and removing every "Error"
    // leaves ": bad codec".
    QString first = end < 0 ? message : message.left(end);
    first.remove(QStringLiteral("Error"));
    return first;
}

QString Run::ReportError(RunQuestions& questions, int code, const QString& message,
                         const QString& lastErrorFile, bool& told) {
    const QString codeText = QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
    const QString first = FirstLineWithoutError(message);
    if (!lastErrorFile.isEmpty())
        WriteTextFile(message, lastErrorFile);
    // The dialog appears once for each flag the caller passes, and the caller passes
    // errorShownFlag(), so later errors reach only the log. The return value is, for example, ":
    // bad codec (3)".
    if (!told) {
        told = true;
        questions.Tell(
            QStringLiteral("Erorr:") + first + codeText +
            QStringLiteral("\r\n\r\nFormat is not supported!\r\n\r\nTry to set a different "
                           "Codec, FPS, Rate or the format himself."));
    }
    return first + codeText;
}

QString Run::NumberedName(const QString& path, int number) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString mark = QStringLiteral(" (%1)").arg(number);
    // "/d/clip.mpeg" with 2 gives "/d/clip (2).mpeg"; "/d/.hidden", "/d/noext" and "/d/a.b/file"
    // have no dot after the last slash's first character, so they get " (2)" at the end.
    if (dot <= slash + 1)  // no extension (or a name that begins with its dot)
        return path + mark;
    return path.left(dot) + mark + path.mid(dot);
}

void Run::publish() {
    emit progressChanged(published());
}

void Run::HoldEvents() {
    // Holds engine events until ReleaseEvents, just as an open abort question does.
    m_held.asking = true;
}

void Run::ReleaseEvents() {
    if (!m_held.asking)
        return;
    m_held.asking = false;
    replayHeld();
}

void Run::beginRun() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Nanoseconds on the realtime clock, the clock that cameDuringRun compares a file's change
    // time against.
    m_startedNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    m_running = true;
    m_abort = false;
    m_abortSent = false;
    m_converting = false;
    m_jobError = false;
    m_errorShown = false;
    m_held.done = false;
    m_held.step = false;
    m_held.errors.clear();
    m_doneSourceSeconds = 0;
    m_doneWallSeconds = 0;
    m_elapsed = 0;
    m_progress = RunProgress{};
    m_progress.running = true;
}

// ended carries true for end events only when endEvents is set and the run was not aborted.
// keepPhase leaves a Message phase and its text on show, as onJoinError does.
void Run::endRun(bool endEvents, bool keepPhase) {
    releaseItems();
    m_timer->stop();
    // Stopping m_advance and clearing m_step means a scheduled step never runs after the run has
    // ended.
    m_advance->stop();
    m_step = nullptr;
    m_running = false;
    m_converting = false;
    m_progress.running = false;
    m_progress.itemSecondsLeft = 0;
    m_progress.listSecondsLeft = -1;
    m_progress.caption = RunProgress::Caption::Title;
    if (!keepPhase)
        m_progress.phase = m_abort ? RunProgress::Phase::Aborted : RunProgress::Phase::Ready;
    publish();
    emit ended(m_abort, endEvents && !m_abort);
}

// Only one step can wait: scheduling again before the timer fires replaces the first.
void Run::schedule(std::function<void()> step) {
    m_step = std::move(step);
    m_advance->start();
}

void Run::stopTimer() {
    m_timer->stop();
    m_progress.itemSecondsLeft = 0;
}

Run::Overwrite Run::askOverwrite(const QString& path) {
    // Reset on each question, so a Replace answer applies only to the next startConversion,
    // through job.replaceExisting.
    m_replaceAllowed = false;
    if (!QFileInfo::exists(path))
        return Overwrite::Write;
    const RunQuestions::Overwrite answer = m_questions.AskOverwrite(path);
    if (answer == RunQuestions::Overwrite::Replace) {
        m_replaceAllowed = true;
        return Overwrite::Write;
    }
    const bool cancel = answer == RunQuestions::Overwrite::Cancel;
    if (cancel)
        m_abort = true;
    // On Skip or Cancel the item is already ended here, as skipped, so the caller must simply
    // return; Cancel also marks the run aborted.
    conversionEnded(true);
    return cancel ? Overwrite::Cancel : Overwrite::Skip;
}

bool Run::cameDuringRun(const QString& path) const {
    // lstat reads the link itself and not its target. A path that does not exist never counts as
    // having come during the run.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // A rename to the name or a write changes the file's change time.
    return qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec >= m_startedNs;
}

bool Run::openSource(const QString& source) {
    // Any nonzero result from OpenSource counts as failure, and marks the job as failed.
    if (m_engine.OpenSource(source) == 0)
        return true;
    m_jobError = true;
    m_questions.Tell(QStringLiteral("Error opening the source file."));
    emit log(QStringLiteral("Error opening the source file."));
    return false;
}

void Run::startConversion(ConversionJob job, const QString& logText, double start, double seconds) {
    job.replaceExisting = m_replaceAllowed;
    m_takenSkipped = false;
    // Prepare comes first, so that ConvertNotes below describes this job.
    m_engine.Prepare(job);
    emit log(logText);
    // What the output format cannot hold of the source (tracks left out).
    for (const QString& note : m_engine.ConvertNotes()) emit log(QStringLiteral(" - ") + note);
    m_position = 0;
    m_spanStart = start;
    m_spanSeconds = seconds;
    m_elapsed = 1;
    m_abortSent = false;
    // Events held from an earlier job are dropped, so that none of them replays against this one.
    m_held.errors.clear();
    m_held.done = false;
    // Set before Start, so the engine's first events are not ignored as coming outside a
    // conversion.
    m_converting = true;
    m_timer->start();
    m_engine.Start();
}

bool Run::checkConversion(bool skipped) {
    bool made = true;
    // The file is missing only when the item was neither skipped nor aborted and the engine names
    // no destination file.
    if (!skipped && !m_abortSent && m_engine.DestinationFile().isEmpty()) {
        made = false;
        emit errorLinkShown();
        m_jobError = true;
        const QString text = QStringLiteral(
            "Cannot convert to selected format. Change the codec/rate/resolution etc..");
        m_progress.phase = RunProgress::Phase::Message;
        m_progress.name = text;
        publish();
        emit log(text);
    }
    logSuccess();
    // True only when an output was made and the item was neither skipped nor aborted; logSuccess
    // stays silent after any job error.
    return made && !skipped && !m_abortSent;
}

void Run::logSuccess() {
    if (!m_abort && !m_jobError)
        emit log(QStringLiteral(" - Success."));
}

void Run::setItemPercent(double percent) {
    m_progress.itemPercent = static_cast<int>(std::floor(qBound(0.0, percent, 100.0)));
}

void Run::onProgress(double percent, double position, double fps) {
    // Progress after an abort was sent is dropped, so the Aborting caption stays until the done
    // event.
    if (!m_converting || percent == 0 || m_abortSent)
        return;
    m_position = position;
    m_progress.fps = fps;
    conversionProgress(percent);
    publish();
}

void Run::onError(int code, const QString& message) {
    // Code 6 and audio-encoding messages are dropped before anything else, held or not.
    if (!m_converting || code == 6 || message.contains(QStringLiteral("Audio encoding failed")))
        return;
    if (m_held.asking) {
        m_held.errors.append({code, message});
        return;
    }
    // A conversion the user stopped reports nothing.
    if (m_abortSent)
        return;
    m_timer->stop();
    m_jobError = true;
    const QString codeText = QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
    conversionError(code, message);
    m_progress.phase = RunProgress::Phase::Message;
    m_progress.name = message + codeText;
    publish();
    emit log(ReportError(m_questions, code, message, lastErrorFile, errorShownFlag()));
}

void Run::onDone() {
    if (!m_converting)
        return;
    if (m_held.asking) {
        m_held.done = true;
        return;
    }
    m_converting = false;
    // The span length and the wall seconds accumulate into the whole-run speed that measuredSpeed
    // and listSecondsLeft use.
    m_doneSourceSeconds += m_spanSeconds;
    m_doneWallSeconds += m_elapsed;
    stopTimer();
    // An output whose name was taken and kept by the user is skipped, not
    // failed.
    conversionEnded(std::exchange(m_takenSkipped, false));
}

void Run::onTaken(const QString& path) {
    if (!m_converting) {
        // Outside a conversion the engine is told to skip, so it is not left waiting for an
        // answer.
        m_engine.ResolveTaken(VideoEngine::Taken::Skip);
        return;
    }
    if (m_held.asking) {
        m_held.taken = path;
        return;
    }
    // A clash with another run: the output takes a numbered name; one left
    // there by an earlier run is asked about like any output.
    if (m_clash == Clash::Number) {
        // An empty result falls through to the plain overwrite question below.
        if (const QString instead = numberedInstead(path); !instead.isEmpty()) {
            emit log(QStringLiteral(" - ") + path +
                     QStringLiteral(" came while converting; this one is written as ") +
                     GetFileName(instead));
            bool replace = false;
            if (QFileInfo::exists(instead) || QFileInfo(instead).isSymLink()) {
                const RunQuestions::Overwrite answer = m_questions.AskOverwrite(instead);
                if (answer != RunQuestions::Overwrite::Replace) {
                    m_takenSkipped = true;
                    if (answer == RunQuestions::Overwrite::Cancel)
                        m_abort = true;
                    m_engine.ResolveTaken(VideoEngine::Taken::Skip);
                    return;
                }
                replace = true;
            }
            m_engine.ResolveTakenAs(instead, replace);
            return;
        }
    }
    // The same question as when the item started, for the file that has come
    // since: it is replaced only on Yes.
    const RunQuestions::Overwrite answer = m_questions.AskOverwrite(path);
    if (answer == RunQuestions::Overwrite::Replace) {
        m_engine.ResolveTaken(VideoEngine::Taken::Replace);
        return;
    }
    emit log(QStringLiteral(" - ") + path + QStringLiteral(" came while converting; it is kept."));
    m_takenSkipped = true;
    if (answer == RunQuestions::Overwrite::Cancel)
        m_abort = true;
    m_engine.ResolveTaken(VideoEngine::Taken::Skip);
}

double Run::measuredSpeed() const {
    const double done = m_doneSourceSeconds + spanDoneSeconds();
    const double wall = static_cast<double>(m_doneWallSeconds + (m_converting ? m_elapsed : 0));
    // Example: 120 source seconds done in 40 wall seconds gives a speed of 3.0; under 3 wall
    // seconds the result is -1.
    if (done <= 0 || wall < 3)
        return -1;
    return done / wall;
}

double Run::spanSecondsLeft() const {
    if (!m_converting)
        return 0;
    if (m_spanSeconds <= 0)
        return -1;
    return m_spanSeconds - spanDoneSeconds();
}

double Run::spanDoneSeconds() const {
    if (!m_converting)
        return 0;
    // A position before the span's start counts as 0, and one past its end counts as the whole
    // span.
    return qBound(0.0, m_position - m_spanStart, qMax(0.0, m_spanSeconds));
}

namespace {
// No figure before a conversion has run a few seconds and made progress: its
// first moments (starting the converter, opening the files) say little of its
// speed.
constexpr qint32 kSecondsBeforeEstimate = 3;
}  // namespace

qint64 Run::itemSecondsLeft() const {
    // A length that is not known gives no figure (not zero).
    if (!m_converting || m_spanSeconds <= 0)
        return -1;
    const double done = spanDoneSeconds();
    if (done <= 0 || m_elapsed < kSecondsBeforeEstimate)
        return -1;
    // Example: after 10 wall seconds with 20 of 60 source seconds done, 10 / 20 * 40 gives 20
    // seconds left.
    return qMax<qint64>(0, std::llround(m_elapsed / done * (m_spanSeconds - done)));
}

qint64 Run::listSecondsLeft() const {
    const double later = laterSeconds();
    // A negative laterSeconds means the rest of the run is not known, so the run gives no figure
    // either.
    if (later < 0 || (m_converting && m_spanSeconds <= 0))
        return -1;
    // Source seconds per wall second over the whole run so far.
    const double done = m_doneSourceSeconds + spanDoneSeconds();
    const double wall = static_cast<double>(m_doneWallSeconds + (m_converting ? m_elapsed : 0));
    if (done <= 0 || wall < kSecondsBeforeEstimate)
        return -1;
    const double speed = done / wall;
    // Before the conversion under way can be measured on its own, the run's
    // speed stands for it.
    const qint64 own = itemSecondsLeft();
    // Example: at speed 2, with no figure of its own yet and 10 of 60 seconds done, the item takes
    // 25 seconds and a later 100 takes 50, so the result is 75.
    const double item = own >= 0       ? static_cast<double>(own)
                        : m_converting ? (m_spanSeconds - spanDoneSeconds()) / speed
                                       : 0.0;
    return std::llround(item + later / speed);
}

void Run::TimerTick() {
    ++m_elapsed;
    m_progress.itemSecondsLeft = itemSecondsLeft();
    m_progress.listSecondsLeft = listSecondsLeft();
    publish();
}

bool Run::AskAbort() {
    // Gives false without asking while the run is idle, already aborting, or already asking.
    if (!m_running || m_abort || m_held.asking)
        return false;
    // The run may have ended meanwhile (nothing is held then).
    const bool abort = m_held.Ask(m_questions) && m_running;
    if (abort)
        Abort();
    // Held events replay after any answer, and after an abort they meet m_abort and m_abortSent.
    replayHeld();
    return abort;
}

void Run::replayHeld() {
    m_held.Replay([this](int code, const QString& message) { onError(code, message); },
                  [this](const QString& path) { onTaken(path); }, [this] { onDone(); },
                  [this] { m_advance->start(); });
}

void Run::Abort() {
    if (!m_running || m_abort)
        return;
    emit log(QStringLiteral("Aborted"));
    abortQuietly();
}

void Run::abortQuietly() {
    // When the done event is already held, neither branch stops anything: the replayed onDone ends
    // the item, which then finds m_abort set.
    if (!m_running || m_abort)
        return;
    m_abort = true;
    m_timer->stop();
    m_progress.caption = RunProgress::Caption::Title;
    // A conversion that already ended (its done event waits) is not stopped.
    if (m_converting && !m_held.done) {
        // The converter may take some seconds to stop: the window and the
        // item say so until the item ends as aborted.
        m_abortSent = true;
        m_progress.phase = RunProgress::Phase::Aborting;
        conversionAborting();
        publish();
        m_engine.Abort();
        return;
    }
    publish();
    // Between conversions the subclass stops its own work; JoinRun, for example, aborts the byte
    // join.
    if (!m_converting)
        abortOther();
}
