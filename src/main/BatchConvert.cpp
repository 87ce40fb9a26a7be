#include "BatchConvert.h"

#include "AddItems.h"
#include "AppFolder.h"
#include "ConversionRun.h"
#include "Helpers.h"
#include "ItemsListFile.h"
#include "ItemsListModel.h"
#include "MediaProbe.h"
#include "Options.h"
#include "ProductIdentity.h"
#include "RunQuestions.h"
#include "Scenario.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "VideoEngine.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

namespace {

std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_terminated{false};

extern "C" void onInterrupt(int) {
    g_interrupted = true;
}

extern "C" void onTerminate(int) {
    g_terminated = true;
}

// Whether the file at `output` is newer than `source` (both there).
bool NewerThan(const QString& output, const QString& source) {
    struct stat out {
    }, in{};
    if (::stat(QFile::encodeName(output).constData(), &out) != 0 ||
        ::stat(QFile::encodeName(source).constData(), &in) != 0)
        return false;
    return out.st_mtim.tv_sec > in.st_mtim.tv_sec ||
           (out.st_mtim.tv_sec == in.st_mtim.tv_sec && out.st_mtim.tv_nsec > in.st_mtim.tv_nsec);
}

// The command line's answers to what a run and adding files ask, by the
// options it was given: an output replaces a file of its name only with
// "--overwrite yes" (with --update not one newer than its source); a file
// named twice is converted once; a file that cannot be added is reported and
// the others go on; what the user must see is printed.
class ConsoleQuestions : public RunQuestions, public AddQuestions {
public:
    ConsoleQuestions(QTextStream& err, bool overwrite) : m_err(err), m_overwrite(overwrite) {}

    Overwrite AskOverwrite(const QString& path) override {
        if (upToDate && upToDate(path))
            return Overwrite::Keep;
        return m_overwrite ? Overwrite::Replace : Overwrite::Keep;
    }
    // The command line stops a run on a signal, never by asking.
    bool ConfirmAbort() override { return true; }
    void Tell(const QString& text) override { print(text); }
    bool Refused(const QString& text) override {
        print(text);
        ++refused;
        return true;
    }
    Duplicate AskDuplicate(const QString&) override { return Duplicate::Skip; }

    int refused = 0;
    // Whether an output asked about counts as done (--update).
    std::function<bool(const QString& output)> upToDate;

private:
    void print(QString text) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        m_err << text.simplified() << Qt::endl;
    }

    QTextStream& m_err;
    bool m_overwrite;
};

// The live progress line on a terminal: rewritten in place, never longer
// than the terminal is wide, cleared before the item's own line.
class ProgressLine {
public:
    explicit ProgressLine(QTextStream& out) : m_out(out) {
        auto* file = qobject_cast<QFile*>(out.device());
        m_terminal = file && file->handle() >= 0 && ::isatty(file->handle());
        if (m_terminal) {
            winsize size{};
            if (::ioctl(file->handle(), TIOCGWINSZ, &size) == 0 && size.ws_col > 10)
                m_width = size.ws_col - 1;
        }
    }
    bool terminal() const { return m_terminal; }

    void show(const RunProgress& p, int items, const QString& name) {
        if (!m_terminal || !p.running || p.item < 1)
            return;
        QString line =
            QStringLiteral("[%1/%2] %3 %4 %")
                .arg(p.item)
                .arg(items)
                .arg(RunTexts::ShortName(name), QString::number(p.itemPercent).rightJustified(3));
        if (p.fps > 0)
            line += QStringLiteral("  ") + RunTexts::Fps(p);
        if (p.itemSecondsLeft >= 0)
            line += QStringLiteral("  item ") +
                    SecondsAsTimeString(static_cast<qint32>(p.itemSecondsLeft)) +
                    QStringLiteral(" left");
        if (p.listSecondsLeft >= 0)
            line += QStringLiteral("  list ") +
                    SecondsAsTimeString(static_cast<qint32>(p.listSecondsLeft)) +
                    QStringLiteral(" left");
        line = line.left(m_width);
        if (line == m_shown)
            return;
        m_out << '\r' << line << kEraseToEnd << Qt::flush;
        m_shown = line;
    }
    // Before any other line: the live line is erased, and with it what the
    // terminal echoed after it ("^C").
    void clear() {
        if (!m_terminal || m_shown.isEmpty())
            return;
        m_out << '\r' << kEraseToEnd << Qt::flush;
        m_shown.clear();
    }

private:
    // The terminal's "erase to the end of the line".
    static constexpr char kEraseToEnd[] = "\x1b[K";
    QTextStream& m_out;
    bool m_terminal = false;
    int m_width = 79;
    QString m_shown;
};

QString absolute(const QString& path) {
    return SystemPath(QDir::current().absoluteFilePath(path));
}

// What a path names when it is neither a regular file nor a folder ("a FIFO
// (named pipe)", "a device", "a socket"), or the empty text.
QString SpecialFileKind(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("a FIFO (named pipe)");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("a socket");
    return QString();
}

// A path as the user named it (see CommandLineRequest::shownPath).
QString ShownPath(const CommandLineRequest& request, const QString& path) {
    return request.shownPath ? request.shownPath(path) : path;
}

// The folder below the destination that mirrors a source's folder below
// `root` (both absolute, `root` ending in "/"): "" for a source in `root`
// itself, "a/b/" for one in root/a/b; nothing for a source outside it.
std::optional<QString> MirroredFolder(const QString& root, const QString& source) {
    const QString folder = GetFolder(QDir::cleanPath(source));
    if (!folder.startsWith(root))
        return std::nullopt;
    return folder.mid(root.size());
}

// Exit statuses.
constexpr int kAllConverted = 0;
constexpr int kSomeNotConverted = 1;
constexpr int kRequestFailed = 2;

// What the request converts with, or why it cannot (printed; the status is
// kRequestFailed): the settings store's root, and the scenario named or
// given as a file, checked before anything is converted.
std::optional<Scenario> ReadScenario(const CommandLineRequest& request, const SettingsStore& store,
                                     QTextStream& err) {
    if (!request.scenarioFile.isEmpty()) {
        const QString path = AbsoluteUserPath(request.scenarioFile, QDir::currentPath());
        if (const QString problem = Scenarios::FileProblem(path); !problem.isEmpty()) {
            err << problem << Qt::endl;
            return std::nullopt;
        }
        QString loadError;
        std::optional<Scenario> settings = Scenarios::ReadFile(path, &loadError);
        if (!settings)
            err << "The converting scenario file " << path << " cannot be loaded: "
                << QString(loadError).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
        return settings;
    }
    const QString scenario =
        !request.scenario.isEmpty()
            ? request.scenario
            : store.GetRegistryValue(QStringLiteral("MainScen"), QStringLiteral("A General"))
                  .toString();
    const QStringList names = Scenarios::Names();
    if (!names.contains(scenario)) {
        // A file of that name that is no scenario the folder lists (it
        // cannot be read, or it is a pipe or a device) says why.
        const QFileInfo file(Scenarios::Path(scenario));
        if (file.exists() || file.isSymLink()) {
            const QString problem = Scenarios::Problem(scenario);
            err << (problem.isEmpty() ? Scenarios::NotLoadedText(scenario) : problem) << Qt::endl;
            return std::nullopt;
        }
        err << "There is no converting scenario named \"" << scenario
            << "\". The scenarios are:" << Qt::endl;
        for (const QString& name : names) err << "  " << name << Qt::endl;
        return std::nullopt;
    }
    if (const QString problem = Scenarios::Problem(scenario); !problem.isEmpty()) {
        err << problem << Qt::endl;
        return std::nullopt;
    }
    QString loadError;
    std::optional<Scenario> settings = Scenarios::Find(scenario, &loadError);
    if (!settings)
        err << "The converting scenario \"" << scenario << "\" cannot be loaded: "
            << QString(loadError).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
    return settings;
}

// The destination folder (made when missing), or empty when it cannot be
// (printed).
QString ChooseDestination(const CommandLineRequest& request, QTextStream& err) {
    QString destination = request.destination;
    if (destination.isEmpty()) {
        const QStringList history = LoadPathHistory();
        destination =
            history.isEmpty() || history.first().isEmpty() ? DefaultDestination() : history.first();
    }
    // "~/Videos/out" is below the home folder, "out" below the current one.
    destination = WithTrailingSlash(AbsoluteUserPath(destination, QDir::currentPath()));
    if (!IsFolder(destination) && MakeFolder(destination) != 0) {
        err << "The path: " << destination << " cannot be created." << Qt::endl;
        return QString();
    }
    return destination;
}

// Why --keep-tree's root cannot be used (it is not there, or no folder), or
// the empty text.
QString KeepTreeRootProblem(const CommandLineRequest& request) {
    if (request.keepTree.isEmpty())
        return QString();
    const QString given = AbsoluteUserPath(request.keepTree, QDir::currentPath());
    struct stat st {};
    if (::stat(QFile::encodeName(given).constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("there is no such folder")
                               : QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("it is not a folder");
    return QString();
}

// The items a request converts, and how many of what it named are not among
// them.
struct BatchItems {
    std::vector<RunItem> items;
    int missing = 0;
    // Sources inside the destination (--keep-tree): earlier outputs.
    int leftOut = 0;
    // --keep-tree's root, as the user named it and ending in "/"; empty
    // without the option.
    QString root;
};

// The items: a list of the lists folder, or files checked as Add does; with
// --keep-tree only those below its root. Nothing when the request cannot be
// carried out (printed).
std::optional<BatchItems> GatherItems(const CommandLineRequest& request, const QString& destination,
                                      VideoEngine& engine, AddQuestions& questions,
                                      QTextStream& err) {
    BatchItems batch;
    ItemsListModel items;
    if (!request.listName.isEmpty()) {
        const QString file =
            g_Options.General.txtToPath + request.listName + QStringLiteral(".flst");
        if (!QFileInfo::exists(file)) {
            err << "There is no items list named \"" << request.listName << "\" in "
                << g_Options.General.txtToPath << Qt::endl;
            return std::nullopt;
        }
        ItemsListContent content = ReadItemsList(file);
        if (!content.error.isEmpty()) {
            err << content.error << Qt::endl;
            return std::nullopt;
        }
        if (content.missing > 0)
            err << content.missing
                << " item(s) of the list will be skipped: their source files are not there."
                << Qt::endl;
        items.append(std::move(content.items));
    } else {
        QStringList paths;
        for (const QString& f : request.files) {
            const QString path = absolute(f);
            const QFileInfo info(path);
            QString problem;
            if (!info.exists())
                problem = QStringLiteral("no such file");
            else if (info.isDir())
                problem = QStringLiteral("is a folder");
            else if (const QString kind = SpecialFileKind(path); !kind.isEmpty())
                problem = QStringLiteral("is ") + kind + QStringLiteral(", not a media file");
            else if (const QString reason = ReadFailure(path); !reason.isEmpty())
                problem = QStringLiteral("cannot be read (") + reason + QLatin1Char(')');
            else if (info.size() == 0)
                problem = QStringLiteral("the file is empty");
            if (problem.isEmpty()) {
                paths << path;
            } else {
                err << f << ": " << problem << Qt::endl;
                ++batch.missing;
            }
        }
        AddMediaFiles(paths, items, engine, questions);
    }
    batch.items = ConversionRun::Snapshot(items);

    // --keep-tree: each output goes into the folder below the destination
    // that its source's folder has below the root; a source outside the root
    // has no such folder and is not converted.
    // Paths are compared as the user named them, so that a source reached
    // through a link (a name that is not UTF-8 text) is still found below
    // the root.
    if (!request.keepTree.isEmpty()) {
        batch.root = WithTrailingSlash(
            ShownPath(request, AbsoluteUserPath(request.keepTree, QDir::currentPath())));
        const QString outputs = ShownPath(request, destination);
        std::vector<RunItem> below;
        for (RunItem& runItem : batch.items) {
            // The destination inside the root holds the outputs of earlier
            // runs: they are no sources.
            if (ShownPath(request, runItem.item.source).startsWith(outputs)) {
                err << runItem.item.source << ": is inside the destination " << destination
                    << " (an output of an earlier run), so it is not converted" << Qt::endl;
                ++batch.leftOut;
            } else if (MirroredFolder(batch.root, ShownPath(request, runItem.item.source))) {
                below.push_back(std::move(runItem));
            } else {
                err << runItem.item.source << ": is not below " << batch.root
                    << " (--keep-tree), so it is not converted" << Qt::endl;
                ++batch.missing;
            }
        }
        batch.items = std::move(below);
    }
    return batch;
}

// How the items of a run ended.
struct BatchTally {
    int converted = 0, skipped = 0, failed = 0;
    // Outputs newer than their sources (--update): done before.
    int upToDate = 0;
    // A write found no space left.
    bool diskFull = false;
    bool aborted = false;
};

// Converts the items: one line per item on `out` (and a live line on a
// terminal); Ctrl+C, a closed terminal or a polite kill stops the item under
// way cleanly (no half-written output).
BatchTally ConvertItems(const CommandLineRequest& request, const Scenario& settings,
                        const QString& destination, BatchItems batch,
                        const std::function<std::unique_ptr<VideoEngine>()>& createEngine,
                        VideoEngine& engine, ConsoleQuestions& questions, QTextStream& out,
                        QTextStream& err) {
    const int rows = static_cast<int>(batch.items.size());
    ConversionRun job(engine, questions);
    job.lastErrorFile = AppFolder() + QStringLiteral("last_error.txt");
    // Other runs may write the same names at the same time (the jobs of a
    // parallel conversion): what comes to a name meanwhile is never replaced.
    job.setClash(Run::Clash::Number);
    // Items at once: --jobs, else the option; never more runners than items.
    int atOnce = request.jobs == CommandLineRequest::kJobsAuto
                     ? AutoItemsAtOnce(settings, QThread::idealThreadCount())
                 : request.jobs > 0 ? request.jobs
                                    : g_Options.General.ItemsAtOnce;
    atOnce = qBound(1, qMin(atOnce, rows), kMaxItemsAtOnce);
    // Every engine of the run, for a stop at once.
    std::vector<VideoEngine*> allEngines{&engine};
    if (atOnce > 1) {
        std::vector<std::unique_ptr<VideoEngine>> engines;
        for (int k = 1; k < atOnce; ++k) {
            engines.push_back(createEngine());
            allEngines.push_back(engines.back().get());
        }
        job.SetRunners(std::move(engines));
        out << "Up to " << atOnce << " items at once." << Qt::endl;
    }
    BatchTally tally;
    // --update: the output of an item, when it is there and newer than the
    // item's source.
    const auto outputUpToDate = [&job](int index) {
        return NewerThan(job.OutputPath(index), job.item(index).item.source);
    };
    if (request.update) {
        questions.upToDate = [&job, outputUpToDate](const QString& output) {
            for (int index = 1; index <= job.items(); ++index)
                if (job.OutputPath(index) == output)
                    return outputUpToDate(index);
            return false;
        };
    }
    // The engine's words for a write that found no space left.
    static const QString kDiskFull = QStringLiteral("The disk is full");
    // On a terminal a live line shows where the run stands; elsewhere (a
    // file, a pipe) only the line of each item is printed.
    ProgressLine progressLine(out);
    QObject::connect(&job, &Run::progressChanged, [&](const RunProgress& p) {
        if (p.item >= 1 && p.item <= job.items())
            progressLine.show(p, rows, GetFileName(job.item(p.item).item.source));
    });
    QObject::connect(&job, &ConversionRun::itemFinished,
                     [&](int index, ConversionRun::ItemOutcome outcome, const QString& detail) {
                         // The live line goes before the item's own line.
                         progressLine.clear();
                         out << "[" << index << "/" << rows << "] " << job.item(index).item.source
                             << ": ";
                         switch (outcome) {
                             case ConversionRun::ItemOutcome::Converted:
                                 ++tally.converted;
                                 out << "converted to " << detail;
                                 break;
                             case ConversionRun::ItemOutcome::Skipped:
                                 if (detail.isEmpty() && request.update && outputUpToDate(index)) {
                                     ++tally.upToDate;
                                     out << "up to date, " << job.OutputPath(index)
                                         << " is newer than the source";
                                     break;
                                 }
                                 ++tally.skipped;
                                 if (detail.isEmpty())
                                     out << "skipped, " << job.OutputPath(index) << " exists";
                                 else
                                     out << "skipped: " << detail;
                                 break;
                             case ConversionRun::ItemOutcome::Failed:
                                 ++tally.failed;
                                 tally.diskFull = tally.diskFull || detail.startsWith(kDiskFull);
                                 out << "FAILED: " << detail;
                                 break;
                             case ConversionRun::ItemOutcome::Aborted:
                                 out << "aborted";
                                 break;
                         }
                         out << Qt::endl;
                         // What the format could not hold of the source.
                         for (const QString& note : job.ItemNotes(index))
                             out << "    " << note << Qt::endl;
                     });

    QEventLoop loop;
    QObject::connect(&job, &Run::ended, &loop, &QEventLoop::quit);
    g_interrupted = false;
    g_terminated = false;
    auto previousInt = std::signal(SIGINT, onInterrupt);
    // A kill (TERM) stops at once: a job runner that sends KILL shortly after
    // (GNU parallel) finds nothing of the item left behind.
    auto previousTerm = std::signal(SIGTERM, onTerminate);
#ifdef SIGHUP
    auto previousHup = std::signal(SIGHUP, onInterrupt);
#endif
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (g_terminated.exchange(false) && job.running()) {
            // Every converter is killed and its temporary output removed
            // before the line is printed.
            for (VideoEngine* e : allEngines) e->Shutdown();
            job.Abort();
            progressLine.clear();
            err << "Terminated: stopped, nothing of the items under way is left." << Qt::endl;
            loop.quit();
            return;
        }
        if (g_interrupted.exchange(false) && job.running() && !job.aborted()) {
            progressLine.clear();
            err << "Interrupted: stopping." << Qt::endl;
            job.Abort();
        }
    });
    watch.start(20);
    ConversionRun::Setup setup =
        ConversionRun::ForScenario(std::move(batch.items), settings, destination);
    if (!batch.root.isEmpty()) {
        setup.outputName = [&request, root = batch.root, name = std::move(setup.outputName)](
                               const ItemRecord& item, int index) {
            return MirroredFolder(root, ShownPath(request, item.source)).value_or(QString()) +
                   name(item, index);
        };
    }
    job.Start(std::move(setup));
    if (job.running())
        loop.exec();
    watch.stop();
    progressLine.clear();
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
#ifdef SIGHUP
    std::signal(SIGHUP, previousHup);
#endif
    tally.aborted = job.aborted();
    return tally;
}

// The summary line, and the exit status.
int Report(const BatchTally& tally, int rows, int notAdded, int leftOut, const QString& destination,
           QTextStream& out) {
    out << "Done: " << tally.converted << " converted, " << tally.failed << " failed, "
        << tally.skipped << " skipped";
    if (tally.upToDate > 0)
        out << ", " << tally.upToDate << " up to date";
    if (notAdded > 0)
        out << ", " << notAdded << " not added";
    if (leftOut > 0)
        out << ", " << leftOut << " inside the destination left out";
    if (tally.aborted)
        out << ", aborted";
    out << "." << Qt::endl;
    if (tally.diskFull)
        out << "The disk is full: no space is left for the outputs in " << destination << Qt::endl;
    const bool allConverted = !tally.aborted && tally.failed == 0 && tally.skipped == 0 &&
                              notAdded == 0 && tally.converted + tally.upToDate == rows;
    return allConverted ? kAllConverted : kSomeNotConverted;
}

}  // namespace

int RunBatchConversion(const CommandLineRequest& request, const QStringList& arguments,
                       const std::function<std::unique_ptr<VideoEngine>()>& createEngine,
                       QTextStream& out, QTextStream& err) {
    FillProductIdentity();
    Startup::PrepareEnvironment(arguments);
    if (const QString problem = SettingsStore::FileProblem(SettingsStore::DefaultFile());
        !problem.isEmpty()) {
        err << problem << Qt::endl;
        return kRequestFailed;
    }
    SettingsStore store;
    store.KeyRoot = SettingsStore::ProgramKeyRoot();
    store.Subkey = QStringLiteral("General");
    if (!store.KeyExists()) {
        err << "The main reistry key doesn't existed. This program cannot run, please reinstall "
               "the "
               "software or connect to the sofrware aurhor."
            << Qt::endl;
        return kRequestFailed;
    }
    g_Options = ReadOptionsFromStore();
    // The report is this program's own: no lines of the media libraries.
    SilenceMediaLibraryLog();
    if (!createEngine) {
        err << "No video engine." << Qt::endl;
        return kRequestFailed;
    }

    const std::optional<Scenario> settings = ReadScenario(request, store, err);
    if (!settings)
        return kRequestFailed;
    const QString destination = ChooseDestination(request, err);
    if (destination.isEmpty())
        return kRequestFailed;
    if (const QString why = KeepTreeRootProblem(request); !why.isEmpty()) {
        err << "--keep-tree " << request.keepTree << ": " << why << "." << Qt::endl;
        return kRequestFailed;
    }

    ConsoleQuestions questions(err, request.overwrite == CommandLineRequest::Yes);
    std::unique_ptr<VideoEngine> engine = createEngine();
    std::optional<BatchItems> batch = GatherItems(request, destination, *engine, questions, err);
    if (!batch)
        return kRequestFailed;
    const int rows = static_cast<int>(batch->items.size());
    const int notAdded = batch->missing + questions.refused;
    const int leftOut = batch->leftOut;
    out << "Converting " << rows << (rows == 1 ? " item" : " items") << " with \"" << settings->name
        << "\" to " << destination << Qt::endl;

    const BatchTally tally = ConvertItems(request, *settings, destination, std::move(*batch),
                                          createEngine, *engine, questions, out, err);
    engine->Shutdown();
    return Report(tally, rows, notAdded, leftOut, destination, out);
}
