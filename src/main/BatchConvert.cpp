#include "BatchConvert.h"

#include "AddItems.h"
#include "AppFolder.h"
#include "ConversionRun.h"
#include "Helpers.h"
#include "ItemsListFile.h"
#include "ItemsListModel.h"
#include "MediaProbe.h"
#include "Messages.h"
#include "Options.h"
#include "ProductIdentity.h"
#include "Scenario.h"
#include "Services.h"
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

// The path an overwrite question asks about.
QString QuestionedPath(const QString& question) {
    const qsizetype from = question.indexOf(QStringLiteral("\r\n"));
    const qsizetype to = question.indexOf(QStringLiteral("\r\n"), from + 2);
    return from < 0 || to < 0 ? QString() : question.mid(from + 2, to - from - 2);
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

// Messages for a run without windows: every text is printed, and questions
// get the answers the command line chose.
class ConsoleMessages : public Messages {
public:
    ConsoleMessages(QTextStream& err, bool overwrite) : m_err(err), m_overwrite(overwrite) {}

    void Information(const QString& text, const QString&, QWidget*) override { print(text); }
    Answer YesNo(const QString& text, const QString&, QWidget*) override {
        print(text);
        return Yes;
    }
    Answer YesNoCancel(const QString& text, const QString&, QWidget*) override {
        if (text.contains(QStringLiteral("overwrite it?"))) {
            // --update: an output newer than its source is left as it is.
            if (upToDate && upToDate(QuestionedPath(text)))
                return No;
            return m_overwrite ? Yes : No;
        }
        // Adding the same file twice: once is enough.
        if (text.contains(QStringLiteral("Add it anyway?")))
            return No;
        print(text);
        return Yes;
    }
    Answer OkCancel(const QString& text, const QString&, QWidget*) override {
        // "Cannot add: ..." - the file is reported and the others go on.
        print(text);
        ++refused;
        return Ok;
    }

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

// The folder below the destination that mirrors a source's folder below
// `root` (both absolute, `root` ending in "/"): "" for a source in `root`
// itself, "a/b/" for one in root/a/b; nothing for a source outside it.
std::optional<QString> MirroredFolder(const QString& root, const QString& source) {
    const QString folder = GetFolder(QDir::cleanPath(source));
    if (!folder.startsWith(root))
        return std::nullopt;
    return folder.mid(root.size());
}

}  // namespace

int RunBatchConversion(const CommandLineRequest& request, const QStringList& arguments,
                       Services& services, QTextStream& out, QTextStream& err) {
    FillProductIdentity();
    Startup::PrepareEnvironment(arguments);
    if (const QString problem = SettingsStore::FileProblem(SettingsStore::DefaultFile());
        !problem.isEmpty()) {
        err << problem << Qt::endl;
        return 2;
    }
    SettingsStore store;
    store.KeyRoot = SettingsStore::ProgramKeyRoot();
    store.Subkey = QStringLiteral("General");
    if (!store.KeyExists()) {
        err << "The main reistry key doesn't existed. This program cannot run, please reinstall "
               "the "
               "software or connect to the sofrware aurhor."
            << Qt::endl;
        return 2;
    }
    g_Options = ReadOptionsFromStore();
    // The report is this program's own: no lines of the media libraries.
    SilenceMediaLibraryLog();
    if (!services.createEngine) {
        err << "No video engine." << Qt::endl;
        return 2;
    }

    ConsoleMessages messages(err, request.overwrite == CommandLineRequest::Yes);
    Messages* windowMessages = services.messages;
    services.messages = &messages;
    struct Restore {
        Services& s;
        Messages* m;
        ~Restore() { s.messages = m; }
    } restore{services, windowMessages};

    // The scenario: one of the application folder's by name, or a file
    // anywhere; either is checked the same way before anything is converted.
    std::optional<Scenario> settings;
    if (!request.scenarioFile.isEmpty()) {
        const QString path = AbsoluteUserPath(request.scenarioFile, QDir::currentPath());
        if (const QString problem = Scenarios::FileProblem(path); !problem.isEmpty()) {
            err << problem << Qt::endl;
            return 2;
        }
        QString loadError;
        settings = Scenarios::ReadFile(path, &loadError);
        if (!settings) {
            err << "The converting scenario file " << path << " cannot be loaded: "
                << QString(loadError).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
            return 2;
        }
    } else {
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
                err << (problem.isEmpty() ? Scenarios::NotLoadedText(scenario) : problem)
                    << Qt::endl;
                return 2;
            }
            err << "There is no converting scenario named \"" << scenario
                << "\". The scenarios are:" << Qt::endl;
            for (const QString& name : names) err << "  " << name << Qt::endl;
            return 2;
        }
        if (const QString problem = Scenarios::Problem(scenario); !problem.isEmpty()) {
            err << problem << Qt::endl;
            return 2;
        }
        QString loadError;
        settings = Scenarios::Find(scenario, &loadError);
        if (!settings) {
            err << "The converting scenario \"" << scenario << "\" cannot be loaded: "
                << QString(loadError).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
            return 2;
        }
    }
    const QString scenario = settings->name;

    // The destination folder.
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
        return 2;
    }

    // --keep-tree: the root must be a folder that is there.
    if (!request.keepTree.isEmpty()) {
        const QString given = AbsoluteUserPath(request.keepTree, QDir::currentPath());
        struct stat st {};
        QString why;
        if (::stat(QFile::encodeName(given).constData(), &st) != 0)
            why = errno == ENOENT ? QStringLiteral("there is no such folder")
                                  : QString::fromLocal8Bit(std::strerror(errno));
        else if (!S_ISDIR(st.st_mode))
            why = QStringLiteral("it is not a folder");
        if (!why.isEmpty()) {
            err << "--keep-tree " << request.keepTree << ": " << why << "." << Qt::endl;
            return 2;
        }
    }

    std::unique_ptr<VideoEngine> engine = services.createEngine();
    ItemsListModel items;

    // The items: a list of the lists folder, or files checked as Add does.
    int missing = 0;
    if (!request.listName.isEmpty()) {
        const QString file =
            g_Options.General.txtToPath + request.listName + QStringLiteral(".flst");
        if (!QFileInfo::exists(file)) {
            err << "There is no items list named \"" << request.listName << "\" in "
                << g_Options.General.txtToPath << Qt::endl;
            return 2;
        }
        ItemsListContent content = ReadItemsList(file);
        if (!content.error.isEmpty()) {
            err << content.error << Qt::endl;
            return 2;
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
            if (!info.exists()) {
                err << f << ": no such file" << Qt::endl;
                ++missing;
            } else if (info.isDir()) {
                err << f << ": is a folder" << Qt::endl;
                ++missing;
            } else if (const QString kind = SpecialFileKind(path); !kind.isEmpty()) {
                err << f << ": is " << kind << ", not a media file" << Qt::endl;
                ++missing;
            } else if (const QString reason = ReadFailure(path); !reason.isEmpty()) {
                err << f << ": cannot be read (" << reason << ")" << Qt::endl;
                ++missing;
            } else if (info.size() == 0) {
                err << f << ": the file is empty" << Qt::endl;
                ++missing;
            } else {
                paths << path;
            }
        }
        AddMediaFiles(paths, items, *engine, messages);
    }
    std::vector<RunItem> runItems = ConversionRun::Snapshot(items);

    // --keep-tree: each output goes into the folder below the destination
    // that its source's folder has below the root; a source outside the root
    // has no such folder and is not converted.
    // Paths are compared as the user named them, so that a source reached
    // through a link (a name that is not UTF-8 text) is still found below
    // the root.
    const auto shown = [&request](const QString& path) {
        return request.shownPath ? request.shownPath(path) : path;
    };
    QString root;
    int leftOut = 0;
    if (!request.keepTree.isEmpty()) {
        root = WithTrailingSlash(shown(AbsoluteUserPath(request.keepTree, QDir::currentPath())));
        const QString outputs = shown(destination);
        std::vector<RunItem> below;
        for (RunItem& runItem : runItems) {
            // The destination inside the root holds the outputs of earlier
            // runs: they are no sources.
            if (shown(runItem.item.source).startsWith(outputs)) {
                err << runItem.item.source << ": is inside the destination " << destination
                    << " (an output of an earlier run), so it is not converted" << Qt::endl;
                ++leftOut;
            } else if (MirroredFolder(root, shown(runItem.item.source))) {
                below.push_back(std::move(runItem));
            } else {
                err << runItem.item.source << ": is not below " << root
                    << " (--keep-tree), so it is not converted" << Qt::endl;
                ++missing;
            }
        }
        runItems = std::move(below);
    }
    const int rows = static_cast<int>(runItems.size());

    out << "Converting " << rows << (rows == 1 ? " item" : " items") << " with \"" << scenario
        << "\" to " << destination << Qt::endl;

    ConversionRun job(*engine, messages);
    job.lastErrorFile = AppFolder() + QStringLiteral("last_error.txt");
    // Other runs may write the same names at the same time (the jobs of a
    // parallel conversion): what comes to a name meanwhile is never replaced.
    job.setClash(Run::Clash::Number);
    // Items at once: --jobs, else the option; never more runners than items.
    int atOnce = request.jobs == CommandLineRequest::kJobsAuto
                     ? AutoItemsAtOnce(*settings, QThread::idealThreadCount())
                 : request.jobs > 0 ? request.jobs
                                    : g_Options.General.ItemsAtOnce;
    atOnce = qBound(1, qMin(atOnce, rows), kMaxItemsAtOnce);
    // Every engine of the run, for a stop at once.
    std::vector<VideoEngine*> allEngines{engine.get()};
    if (atOnce > 1) {
        std::vector<std::unique_ptr<VideoEngine>> engines;
        for (int k = 1; k < atOnce; ++k) {
            engines.push_back(services.createEngine());
            allEngines.push_back(engines.back().get());
        }
        job.SetRunners(std::move(engines));
        out << "Up to " << atOnce << " items at once." << Qt::endl;
    }
    int converted = 0, skipped = 0, failed = 0, upToDate = 0;
    // --update: the output of an item, when it is there and newer than the
    // item's source.
    const auto outputUpToDate = [&job](int index) {
        const QString output = job.OutputPath(index);
        return NewerThan(output, job.item(index).item.source);
    };
    if (request.update) {
        messages.upToDate = [&job, outputUpToDate](const QString& output) {
            for (int index = 1; index <= job.items(); ++index)
                if (job.OutputPath(index) == output)
                    return outputUpToDate(index);
            return false;
        };
    }
    // The engine's words for a write that found no space left.
    static const QString kDiskFull = QStringLiteral("The disk is full");
    bool diskFull = false;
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
                                 ++converted;
                                 out << "converted to " << detail;
                                 break;
                             case ConversionRun::ItemOutcome::Skipped:
                                 if (detail.isEmpty() && request.update && outputUpToDate(index)) {
                                     ++upToDate;
                                     out << "up to date, " << job.OutputPath(index)
                                         << " is newer than the source";
                                     break;
                                 }
                                 ++skipped;
                                 if (detail.isEmpty())
                                     out << "skipped, " << job.OutputPath(index) << " exists";
                                 else
                                     out << "skipped: " << detail;
                                 break;
                             case ConversionRun::ItemOutcome::Failed:
                                 ++failed;
                                 diskFull = diskFull || detail.startsWith(kDiskFull);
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
    // Ctrl+C, a closed terminal or a polite kill stops the item under way
    // cleanly (no half-written output).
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
        ConversionRun::ForScenario(std::move(runItems), *settings, destination);
    if (!root.isEmpty()) {
        setup.outputName = [root, shown, name = std::move(setup.outputName)](
                               const ItemRecord& item, int index) {
            return MirroredFolder(root, shown(item.source)).value_or(QString()) +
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
    engine->Shutdown();

    const int refused = messages.refused + missing;
    out << "Done: " << converted << " converted, " << failed << " failed, " << skipped
        << " skipped";
    if (upToDate > 0)
        out << ", " << upToDate << " up to date";
    if (refused > 0)
        out << ", " << refused << " not added";
    if (leftOut > 0)
        out << ", " << leftOut << " inside the destination left out";
    if (job.aborted())
        out << ", aborted";
    out << "." << Qt::endl;
    if (diskFull)
        out << "The disk is full: no space is left for the outputs in " << destination << Qt::endl;
    const bool allConverted = !job.aborted() && failed == 0 && skipped == 0 && refused == 0 &&
                              converted + upToDate == rows;
    return allConverted ? 0 : 1;
}
