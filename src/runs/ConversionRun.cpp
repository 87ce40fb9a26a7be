#include "ConversionRun.h"

#include <QHash>
#include "ChoiceTable.h"
#include "DestinationNaming.h"
#include "Helpers.h"
#include "ItemRange.h"
#include "Options.h"
#include "Scenario.h"
#include "ScenarioLists.h"
#include "VideoEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>

#include <cmath>

#include <unistd.h>

namespace {

// Why the file system cannot hold an output of that path (a name or a path
// longer than it takes), or the empty text.
QString OutputNameProblem(const QString& path) {
    const QByteArray name = QFile::encodeName(GetFileName(path));
    const QByteArray whole = QFile::encodeName(path);
    // The limits of the nearest folder that is there.
    QString folder = GetFolder(path);
    while (!folder.isEmpty() && !IsFolder(folder)) folder = GetFolder(folder.chopped(1));
    const QByteArray at = QFile::encodeName(folder.isEmpty() ? QStringLiteral("/") : folder);
    long nameMax = ::pathconf(at.constData(), _PC_NAME_MAX);
    long pathMax = ::pathconf(at.constData(), _PC_PATH_MAX);
    if (nameMax <= 0)
        nameMax = 255;
    if (pathMax <= 0)
        pathMax = 4096;
    if (name.size() > nameMax)
        return QStringLiteral(
                   "The output name %1 is %2 bytes long; the file system takes at "
                   "most %3.")
            .arg(GetFileName(path))
            .arg(name.size())
            .arg(nameMax);
    if (whole.size() >= pathMax)
        return QStringLiteral("The output path %1 is %2 bytes long; the system takes at most %3.")
            .arg(path)
            .arg(whole.size())
            .arg(pathMax - 1);
    return QString();
}

}  // namespace

int AutoItemsAtOnce(const Scenario& scenario, int cores) {
    cores = qMax(1, cores);
    const ConversionJob job = scenario.Job();
    QString encoder = job.videoCodec.encoder;
    if (encoder == ChoiceTable::kDefault)
        encoder = job.format.videoEncoder;
    static const QStringList kEveryCore = {
        QStringLiteral("libx264"),   QStringLiteral("libx265"),    QStringLiteral("libvpx-vp9"),
        QStringLiteral("libsvtav1"), QStringLiteral("libaom-av1"),
    };
    if (kEveryCore.contains(encoder))
        return qMax(1, cores / 2);
    return qMin(cores, kMaxItemsAtOnce);
}

ConversionRun::ConversionRun(VideoEngine& engine, RunQuestions& questions, QObject* parent)
    : Run(engine, questions, parent) {}

ConversionRun::~ConversionRun() = default;

ConversionRun::Setup ConversionRun::ForScenario(std::vector<RunItem> items,
                                                const Scenario& scenario,
                                                const QString& destination) {
    Setup setup;
    setup.items = std::move(items);
    setup.destination = destination;
    setup.job = scenario.Job();
    const QString pattern = scenario.pattern();
    const QString format = scenario.format();
    setup.outputName = [pattern, format](const ItemRecord& item, int index) {
        return MakeDestinationName(pattern, index, item.fileName, format);
    };
    setup.expandTokens = [format](const QString& text, const ItemRecord& item, int index) {
        return ExpandNameTokens(text, index, item.fileName, format);
    };
    return setup;
}

struct ConversionRun::Shared {
    int next = 1;      // the next item to start
    int count = 0;     // items of the run
    int finished = 0;  // items that ended
    bool errorShown = false;
    QSet<QString> sources;        // FileIdentity of every source of the run
    QSet<QString> claimed;        // outputs the items took, case folded
    QHash<int, QString> outputs;  // the output each item took, by item
    // The last number given to a name (case folded), where the search for
    // the next free one goes on, so that many items of one name take no
    // longer each than the first.
    QHash<QString, int> numbered;
    // What the format could not hold of each converted item's source, by item
    // (only items with something left out).
    QHash<int, QStringList> notes;
    bool stopped = false;  // Cancel at a question: no runner starts another item

    // The next item to start, or 0 when none is left.
    int take() { return next <= count ? next++ : 0; }
};

QString ConversionRun::OutputPath(int index) const {
    if (!m_setup)
        return QString();
    if (index < 1 || index > items() || !m_setup->outputName)
        return m_setup->destination;
    if (m_shared) {
        if (const auto taken = m_shared->outputs.constFind(index);
            taken != m_shared->outputs.constEnd())
            return *taken;
    }
    return m_setup->destination + m_setup->outputName(item(index).item, index);
}

void ConversionRun::SetRunners(std::vector<std::unique_ptr<VideoEngine>> engines) {
    if (running())
        return;
    m_lanes.clear();
    m_laneEngines = std::move(engines);
    for (const auto& engine : m_laneEngines) {
        auto lane = std::make_unique<ConversionRun>(*engine, gate(), this);
        ConversionRun* l = lane.get();
        l->m_lead = this;
        connect(l, &Run::log, this, &Run::log);
        connect(l, &Run::errorLinkShown, this, &Run::errorLinkShown);
        connect(l, &Run::progressChanged, this, [this] { publish(); });
        connect(l, &ConversionRun::itemFinished, this, &ConversionRun::itemFinished);
        connect(l, &Run::ended, this, [this, l](bool aborted, bool) { laneEnded(l, aborted); });
        m_lanes.push_back(std::move(lane));
    }
    // While a question of any runner is open, every runner stands still; they
    // go on from the event loop once the last box has closed.
    if (m_lanes.empty()) {
        gate().opened = nullptr;
        gate().closed = nullptr;
        return;
    }
    gate().opened = [this] {
        HoldEvents();
        for (const auto& lane : m_lanes) lane->HoldEvents();
    };
    gate().closed = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (gate().open())
                    return;
                ReleaseEvents();
                for (const auto& lane : m_lanes) lane->ReleaseEvents();
            },
            Qt::QueuedConnection);
    };
}

void ConversionRun::Start(Setup setup, ItemsListModel* list) {
    if (running())
        return;
    if (!setup.destination.isEmpty() && !setup.destination.endsWith(QLatin1Char('/')))
        setup.destination += QLatin1Char('/');
    auto shared = std::make_shared<Shared>();
    shared->count = static_cast<int>(setup.items.size());
    // Every source of the run, so that no output is ever written over one.
    for (const RunItem& i : setup.items) {
        const QString identity = FileIdentity(i.item.source);
        if (!identity.isEmpty())
            shared->sources.insert(identity);
    }
    // The rows the run will convert show that they wait, not what an earlier
    // run left there ("Done.", "Aborted.", a percentage); a missing source
    // keeps saying so.
    if (list) {
        for (const RunItem& i : setup.items) {
            const int row = i.id ? list->rowOf(i.id) : 0;
            if (row && list->text(row, COL_PROGRESS) != QLatin1String(kSourceNotFound))
                list->setProgress(row, QLatin1String(kWaitingText), false);
        }
    }
    // Runners side by side do not all stand still for an error box: the
    // failed item says so in its row and the log, and the box comes when the
    // run has ended.
    gate().deferTell = !m_lanes.empty();
    auto frozen = std::make_shared<const Setup>(std::move(setup));
    m_ownDone = false;
    m_lanesRunning = static_cast<int>(m_lanes.size());
    for (const auto& lane : m_lanes) {
        lane->lastErrorFile = lastErrorFile;
        lane->setClash(clash());
    }
    startOn(frozen, shared, list);
    for (const auto& lane : m_lanes) lane->startOn(frozen, shared, list);
}

void ConversionRun::startOn(std::shared_ptr<const Setup> setup, std::shared_ptr<Shared> shared,
                            ItemsListModel* list) {
    m_setup = std::move(setup);
    m_shared = std::move(shared);
    // The items stay in their list until the run has ended.
    holdItems(list, m_setup->items);
    beginRun();
    m_current = 0;
    m_claimed.clear();
    RunProgress& p = record();
    p.item = 1;
    p.items = items();
    p.overallMaximum = 100 * items();
    publish();
    NextItem();
}

void ConversionRun::Abort() {
    const bool stopping = running() && !aborted();
    Run::Abort();
    if (stopping) {
        for (const auto& lane : m_lanes) lane->abortQuietly();
    }
}

void ConversionRun::laneEnded(ConversionRun* lane, bool aborted) {
    if (lane->errorReported())
        setJobError();
    --m_lanesRunning;
    // Cancel at a runner's question stops the whole run.
    if (aborted)
        Abort();
    if (m_ownDone && m_lanesRunning == 0)
        finish();
}

bool& ConversionRun::errorShownFlag() {
    return m_shared ? m_shared->errorShown : Run::errorShownFlag();
}

void ConversionRun::drawProgress(const QString& text, bool percent) {
    if (heldList() && busy())
        heldList()->setProgressOf(item(m_current).id, text, percent);
}

void ConversionRun::conversionAborting() {
    drawProgress(QStringLiteral("Aborting..."), false);
}

void ConversionRun::failBeforeStart(const QString& text, const QString& logText) {
    setJobError();
    drawProgress(text, false);
    emit log(logText.isEmpty() ? text : logText);
    itemEnded(m_current, ItemOutcome::Failed, logText.isEmpty() ? text : logText);
    schedule([this] { NextItem(); });
}

void ConversionRun::itemEnded(int index, ItemOutcome outcome, const QString& detail) {
    // An item keeps the name it took for the rest of the run, whatever became
    // of it: the file there (kept at the overwrite question, or an earlier
    // run's) is its own, and a later item of the same name never replaces it.
    m_claimed.clear();
    // Kept here, as a runner's engine moves on to its next item at once.
    if (outcome == ItemOutcome::Converted) {
        const QStringList notes = engine().ConvertNotes();
        if (!notes.isEmpty())
            m_shared->notes.insert(index, notes);
    }
    // An item stopped by the user is not done: the overall bar and the
    // total count only what ended with a result.
    if (outcome != ItemOutcome::Aborted)
        ++m_shared->finished;
    m_current = 0;
    emit itemFinished(index, outcome, detail);
}

bool ConversionRun::clashesWithAnotherRun(const QString& path) const {
    return clash() == Clash::Number && cameDuringRun(path);
}

QString ConversionRun::numberedInstead(const QString& taken) {
    if (!busy() || !m_setup->outputName)
        return QString();
    const QString base =
        m_setup->destination + m_setup->outputName(item(m_current).item, m_current);
    int& last = m_shared->numbered[base.toCaseFolded()];
    for (int number = qMax(2, last + 1); number < last + 100000; ++number) {
        const QString name = NumberedName(base, number);
        if (name.compare(taken, Qt::CaseInsensitive) == 0 ||
            m_shared->claimed.contains(name.toCaseFolded()) || clashesWithAnotherRun(name))
            continue;
        last = number;
        m_claimed = name.toCaseFolded();
        m_shared->claimed.insert(m_claimed);
        m_shared->outputs.insert(m_current, name);
        return name;
    }
    return QString();
}

QStringList ConversionRun::ItemNotes(int index) const {
    return m_shared ? m_shared->notes.value(index) : QStringList();
}

void ConversionRun::NextItem() {
    const int n = items();
    const int index = m_abort || m_shared->stopped ? 0 : m_shared->take();
    if (index == 0) {
        finish();
        return;
    }
    m_current = index;
    const ItemRecord& it = item(index).item;
    m_itemError = false;
    m_itemErrorText.clear();
    m_itemStarted = false;
    RunProgress& p = record();
    p.item = index;
    p.items = n;

    const QString source = it.source;
    const QString name = GetFileName(source);
    // A source that is not there (a drive that is not mounted) is skipped;
    // the item stays as it is for a later run.
    if (!FileExists(source)) {
        setJobError();
        const QString text = QLatin1String(kSourceNotFound);
        if (ItemsListModel* list = heldList()) {
            const int row = list->rowOf(item(index).id);
            if (row && list->text(row, COL_PROGRESS) != text)
                list->setProgress(row, text, false);
        }
        publish();
        emit log(QStringLiteral(" - Opening ") + name);
        emit log(text);
        itemEnded(index, ItemOutcome::Skipped, text);
        schedule([this] { NextItem(); });
        return;
    }

    p.phase = RunProgress::Phase::Preparing;
    p.itemPercent = 0;
    publish();
    drawProgress(QStringLiteral("Preparing..."), false);

    QString path = OutputPath(index);
    // A run never replaces what it wrote itself: two items whose outputs
    // would share a name get "name (2).ext", "name (3).ext", ... A numbered
    // name already on disk (from an earlier run of the same items) is asked
    // about like any other output, so a rerun gives the same names again.
    // With Clash::Number a file that came to the name while the run went on
    // (another run writing the same name) is passed over the same way.
    const bool claimed = m_shared->claimed.contains(path.toCaseFolded());
    if (claimed || clashesWithAnotherRun(path)) {
        QString free;
        int& last = m_shared->numbered[path.toCaseFolded()];
        for (int number = qMax(2, last + 1);; ++number) {
            free = NumberedName(path, number);
            if (!m_shared->claimed.contains(free.toCaseFolded()) && !clashesWithAnotherRun(free)) {
                last = number;
                break;
            }
        }
        emit log(QStringLiteral(" - ") + GetFileName(path) +
                 (claimed ? QStringLiteral(" was written by an earlier item of this run; this "
                                           "one is written as ")
                          : QStringLiteral(" came to its name while this run went on; this one "
                                           "is written as ")) +
                 GetFileName(free));
        path = free;
    }
    // The name is this item's while it converts: an item on another runner
    // takes the next free one.
    m_claimed = path.toCaseFolded();
    m_shared->claimed.insert(m_claimed);
    m_shared->outputs.insert(index, path);
    // A name the file system cannot hold is known now, not after converting.
    if (const QString problem = OutputNameProblem(path); !problem.isEmpty()) {
        failBeforeStart(QStringLiteral("The output name is too long."), problem);
        return;
    }
    // Nor a source, whatever the overwrite answer.
    if (m_shared->sources.contains(FileIdentity(path))) {
        failBeforeStart(QStringLiteral("Cannot write over a source file."),
                        QStringLiteral("Cannot write over a source file: ") + path);
        return;
    }
    // An output may go into a folder below the destination (a mirrored
    // tree): made when missing.
    if (const QString folder = GetFolder(path); !IsFolder(folder) && MakeFolder(folder) != 0) {
        failBeforeStart(QStringLiteral("The path: ") + folder +
                        QStringLiteral(" cannot be created."));
        return;
    }
    const Overwrite answer = askOverwrite(path);
    // Cancel stops the whole run: no runner starts another item, and those
    // beside this one stop theirs (a runner's own Cancel also reaches the run
    // when that runner ends).
    if (answer == Overwrite::Cancel) {
        m_shared->stopped = true;
        for (const auto& lane : m_lanes) lane->abortQuietly();
    }
    if (answer != Overwrite::Write)
        return;
    emit log(QStringLiteral(" - Opening ") + name);
    if (m_engine.OpenSource(source) != 0) {
        m_questions.Tell(QStringLiteral("Error opening the source file."));
        // The item failed; the run goes on with the next one.
        failBeforeStart(QStringLiteral("Error opening the source file."));
        return;
    }
    const double sourceLength = static_cast<double>(LeadingNumber(m_engine.TotalLength()));
    ConversionJob job = m_setup->job;
    job.source = source;
    job.output = path;
    p.phase = RunProgress::Phase::Converting;
    p.name = name;
    publish();

    const ItemSpan span = ApplyItemRange(it, job, sourceLength);
    auto expand = [this, &it, index](const QString& text) {
        return m_setup->expandTokens ? m_setup->expandTokens(text, it, index) : text;
    };
    job.writeTags = true;
    job.title = expand(it.tagTitle);
    job.author = expand(it.tagAuthor);
    job.comment = expand(it.tagComment);
    m_itemStarted = true;
    startConversion(std::move(job), QStringLiteral(" - Start convert..."), span.start,
                    span.seconds);
}

void ConversionRun::conversionEnded(bool skipped) {
    const int index = m_current;
    stopTimer();
    // Stopped by the user (Abort, or Cancel at the overwrite question): no
    // output was meant to be made, so nothing is checked and nothing is an
    // error. An item that ended before the abort reached it keeps its result.
    const bool itemAborted = m_abort && (skipped || abortSent());
    bool failed = m_itemError && !itemAborted;
    // A skipped item made no output on purpose: it is not checked.
    if (!skipped && !itemAborted && m_engine.DestinationFile().isEmpty()) {
        emit errorLinkShown();
        setJobError();
        failed = true;
        const QString text = QStringLiteral(
            "Cannot convert to selected format. Change the codec/rate/resolution etc..");
        record().phase = RunProgress::Phase::Message;
        record().name = text;
        emit log(text);
    }
    // A failed item keeps its error text in the list instead of "Done.".
    if (itemAborted)
        drawProgress(QStringLiteral("Aborted."), false);
    else if (!m_itemError)
        drawProgress(failed ? QStringLiteral("Conversion Error") : QStringLiteral("Done."), false);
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
    publish();
    itemEnded(index, outcome, detail);
    logSuccess();
    m_itemStarted = false;
    schedule([this] { NextItem(); });
}

void ConversionRun::conversionProgress(double percent) {
    setItemPercent(percent);
    drawProgress(QString::number(percent, 'f', 2), true);
    RunProgress& p = record();
    const int total = 100 * m_shared->finished + p.itemPercent;
    p.overallValue = total;
    p.overallMaximum = 100 * items();
    p.overallPercent = RunTexts::TotalPercent(total, items());
    p.caption = RunProgress::Caption::Percent;
}

void ConversionRun::conversionError(int code, const QString& message) {
    m_itemError = true;
    const QString codeText = QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
    drawProgress(QStringLiteral("Conversion Error") + codeText, false);
    m_itemErrorText =
        message.section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0) + codeText;
}

void ConversionRun::abortOther() {
    if (!m_itemStarted)
        schedule([this] { NextItem(); });
}

double ConversionRun::laterSeconds() const {
    double later = 0;
    for (int index = m_shared ? m_shared->next : items() + 1; index <= items(); ++index) {
        const double seconds = item(index).item.secondsToConvert();
        if (seconds <= 0)
            return -1;  // a length not known: no figure for the run
        later += seconds;
    }
    return later;
}

void ConversionRun::finish() {
    stopTimer();
    m_current = 0;
    // A runner beside the run only ends; the run ends once, after them all.
    if (m_lead) {
        endRun(true);
        return;
    }
    if (m_lanesRunning > 0) {
        m_ownDone = true;
        publish();
        return;
    }
    m_ownDone = false;
    if (!m_abort && !errorReported())
        emit log(QStringLiteral(" - Done."));
    if (ItemsListModel* list = heldList()) {
        // Rows the run never reached (it was aborted) wait no longer.
        for (int index = 1; index <= items(); ++index) {
            const int row = list->rowOf(item(index).id);
            if (row && list->text(row, COL_PROGRESS) == QLatin1String(kWaitingText))
                list->setProgress(row, QStringLiteral("Ready."), false);
        }
        // Each item's outcome is kept in the list's file.
        list->save();
    }
    gate().TellDeferred();
    // An aborted run counts the items it finished, not the one it stopped.
    if (m_abort) {
        RunProgress& p = record();
        p.item = m_shared->finished;
        p.overallValue = 100 * m_shared->finished;
        p.overallMaximum = 100 * items();
        p.overallPercent = RunTexts::TotalPercent(p.overallValue, items());
    }
    allConverted();
}

RunProgress ConversionRun::published() const {
    if (m_lanes.empty() || !m_shared)
        return progress();
    // The item bar, the caption and the item's time left follow one item
    // under way (this run's own first); the overall bar and the list's time
    // left count every runner.
    std::vector<const ConversionRun*> all{this};
    for (const auto& lane : m_lanes) all.push_back(lane.get());
    const ConversionRun* shown = nullptr;
    for (const ConversionRun* r : all) {
        if (r->running() && r->busy()) {
            shown = r;
            break;
        }
    }
    RunProgress p = shown ? shown->progress() : progress();
    p.running = running();
    // Once aborted, the run is stopping as long as any runner is.
    if (aborted()) {
        for (const ConversionRun* r : all) {
            if (r->running() && r->busy() && r->progress().phase == RunProgress::Phase::Aborting) {
                p.phase = RunProgress::Phase::Aborting;
                break;
            }
        }
    }
    const int n = items();
    p.items = n;
    p.item = !running() && aborted() ? m_shared->finished : qBound(0, m_shared->next - 1, n);
    int value = 100 * m_shared->finished;
    for (const ConversionRun* r : all) {
        if (r->running() && r->busy())
            value += r->progress().itemPercent;
    }
    p.overallValue = value;
    p.overallMaximum = 100 * n;
    p.overallPercent = RunTexts::TotalPercent(value, n);
    if (!running())
        return p;
    // The list's time left: what is left of the items under way and of the
    // items not started, at the speed measured so far times the runners that
    // still have work.
    double left = laterSeconds();
    double speed = 0;
    int measured = 0;
    int busyRunners = 0;
    for (const ConversionRun* r : all) {
        if (!r->running() || !r->busy())
            continue;
        ++busyRunners;
        const double own = r->spanSecondsLeft();
        if (own < 0 || left < 0) {
            left = -1;
            break;
        }
        left += own;
        if (const double v = r->measuredSpeed(); v > 0) {
            speed += v;
            ++measured;
        }
    }
    const int notStarted = n - qBound(0, m_shared->next - 1, n);
    const int working = qMin(runners(), busyRunners + notStarted);
    if (left < 0 || measured == 0 || working == 0) {
        p.listSecondsLeft = -1;
    } else {
        p.listSecondsLeft = std::llround(left / (speed / measured * working));
    }
    return p;
}
