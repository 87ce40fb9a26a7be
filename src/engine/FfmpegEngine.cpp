#include "FfmpegEngine.h"

#include "AvsScript.h"
#include "ChoiceTable.h"
#include "Helpers.h"
#include "ProductIdentity.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

#include <sys/stat.h>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>
#endif

extern "C" {
#include <libavutil/error.h>
}

namespace {
constexpr qsizetype kStderrKeep = 16 * 1024;
constexpr int kMessageLines = 12;
// Conversions of an item with a size limit before it fails for its size.
constexpr int kSizeAttempts = 3;
constexpr int kDefaultStallSeconds = 60;

// The stall timeout the settings ask for (seconds), or the default.
int stallSecondsFromSettings() {
    if (SettingsStore::DefaultFile().isEmpty() || ProductIdentity.ProductName.isEmpty())
        return kDefaultStallSeconds;
    SettingsStore store;
    store.KeyRoot = SettingsStore::ProgramKeyRoot();
    store.Subkey = QStringLiteral("General");
    bool ok = false;
    const int seconds =
        store.GetRegistryValue(QStringLiteral("ConverterStallSeconds")).toString().toInt(&ok);
    return ok && seconds > 0 ? seconds : kDefaultStallSeconds;
}

// The converters this program runs at the moment, whichever engine started
// them (the runners of a run, the windows converting side by side).
std::atomic<int> convertersRunning{0};

// The arguments with ffmpeg's own threads limited to `threads` each for
// decoding (before every input), filtering and encoding (before the output,
// the last argument).
QStringList withThreads(const QStringList& arguments, int threads) {
    const QString n = QString::number(threads);
    QStringList out{QStringLiteral("-filter_threads"), n, QStringLiteral("-filter_complex_threads"),
                    n};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("-i") || i == arguments.size() - 1)
            out << QStringLiteral("-threads") << n;
        out << arguments.at(i);
    }
    return out;
}

// What tells one file at a name from another that came there since: its
// device, inode and change time (a rename or a rewrite in place changes it);
// empty when there is nothing of that name.
QString FileStamp(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QStringLiteral("%1:%2:%3.%4")
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_ctim.tv_sec))
        .arg(qint64(st.st_ctim.tv_nsec));
}

QString crlfJoin(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n"));
}

// Why the system would refuse to start a program with these arguments (one
// of them, or all of them with the environment, longer than it takes), or
// the empty text. Linux takes at most 32 pages in one argument.
QString CommandLineTooLong(const QString& program, const QStringList& arguments) {
    const long page = ::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096;
    const qint64 oneMax = 32 * qint64(page);
    const long argMax = ::sysconf(_SC_ARG_MAX);
    qint64 total = QFile::encodeName(program).size() + 1 + qint64(sizeof(char*));
    qint64 longest = 0;
    for (const QString& argument : arguments) {
        const qint64 bytes = QFile::encodeName(argument).size() + 1;
        longest = std::max(longest, bytes);
        total += bytes + qint64(sizeof(char*));
    }
    for (char** e = environ; e && *e; ++e)
        total += qint64(std::strlen(*e)) + 1 + qint64(sizeof(char*));
    if (longest > oneMax)
        return QStringLiteral(
                   "The converter's command line is too long for the system: one of its "
                   "arguments (the filter graph of a long subtitle or of many effects, or a long "
                   "tag) takes %1 bytes, and at most %2 are allowed.")
            .arg(longest - 1)
            .arg(oneMax - 1);
    if (argMax > 0 && total > argMax)
        return QStringLiteral(
                   "The converter's command line is too long for the system: its arguments and "
                   "the environment take %1 bytes, and at most %2 are allowed.")
            .arg(total)
            .arg(argMax);
    return QString();
}
}  // namespace

FfmpegEngine::FfmpegEngine(const QString& ffmpegProgram, QObject* parent)
    : VideoEngine(parent), m_program(ffmpegProgram) {
    m_terminateTimer.setSingleShot(true);
    m_killTimer.setSingleShot(true);
    connect(&m_terminateTimer, &QTimer::timeout, this, [this] {
        if (m_process) {
            m_process->terminate();
            m_killTimer.start(m_graceAfterTerminateMs);
        }
    });
    connect(&m_killTimer, &QTimer::timeout, this, [this] {
        if (m_process)
            m_process->kill();
    });
    connect(&m_stallTimer, &QTimer::timeout, this, &FfmpegEngine::onStallTimer);
    m_stallTimeoutMs = stallSecondsFromSettings() * 1000;
}

FfmpegEngine::~FfmpegEngine() {
    Shutdown();
}

void FfmpegEngine::setGracePeriods(int afterQuitMs, int afterTerminateMs) {
    m_graceAfterQuitMs = afterQuitMs;
    m_graceAfterTerminateMs = afterTerminateMs;
}

int FfmpegEngine::OpenSource(const QString& path) {
    // Nothing of the previous source may carry over.
    m_totalLength.clear();
    m_totalSeconds = 0;
    m_fileInfoText.clear();
    m_sourceVideoCodec.clear();
    m_sourceVideoResolution.clear();
    m_sourceVideoFPS.clear();
    m_sourceVideoBitrate.clear();
    m_sourceAudioCodec.clear();
    m_sourceAudioSample.clear();
    m_sourceAudioBitrate.clear();
    m_sourceAudioChannels = 0;
    m_convertNotes.clear();
    m_prepared = false;

    m_openedPath = path;
    m_openError.clear();
    m_script = ScriptGraph{};
    int rc = 0;
    if (IsAvsScriptPath(path)) {
        m_script = RenderAvsScript(path);
        m_source = m_script.info;
        m_openError = m_script.error;
        rc = m_script.ok ? 0 : AVERROR_INVALIDDATA;
    } else {
        rc = ProbeMediaFile(path, m_source, &m_openError);
    }
    m_sourceOk = rc == 0;
    if (!m_sourceOk)
        return rc;
    // A header without the length (Flash, raw streams): count it, briefly.
    if (m_source.durationSeconds <= 0)
        m_source.durationSeconds = ScanMediaDuration(path, 2000);

    const qint32 seconds = qint32(std::lround(m_source.durationSeconds));
    m_totalLength = QString::number(seconds);
    m_totalSeconds = std::max(0.0, m_source.durationSeconds);
    m_fileInfoText = SecondsAsTimeString(seconds);
    if (m_source.hasVideo) {
        m_sourceVideoCodec = m_source.videoCodec;
        m_sourceVideoResolution = QStringLiteral("%1x%2").arg(m_source.width).arg(m_source.height);
        if (m_source.fps() > 0)
            m_sourceVideoFPS = QString::number(m_source.fps(), 'g', 4) + QStringLiteral(" fps");
        if (m_source.videoBitrate > 0)
            m_sourceVideoBitrate = QString::number(std::lround(m_source.videoBitrate / 1000.0)) +
                                   QStringLiteral(" kbps");
    }
    if (m_source.hasAudio) {
        m_sourceAudioCodec = m_source.audioCodec;
        if (m_source.sampleRate > 0)
            m_sourceAudioSample = QString::number(m_source.sampleRate) + QStringLiteral(" Hz");
        if (m_source.audioBitrate > 0)
            m_sourceAudioBitrate = QString::number(std::lround(m_source.audioBitrate / 1000.0)) +
                                   QStringLiteral(" kbps");
        m_sourceAudioChannels = m_source.channels;
    }
    return 0;
}

ConversionSettings FfmpegEngine::CurrentSettings() const {
    ConversionSettings s(m_job);
    s.start = std::max(0.0, s.start);
    s.length = std::max(0.0, s.length);
    s.sizeLimitMB = std::max(0.0, s.sizeLimitMB);
    s.sizeBudget = m_sizeBudget;
    s.rateBudget = m_rateBudget;
    if (m_coverFile.isOpen())
        s.coverFile = m_coverFile.path();
    return s;
}

QString FfmpegEngine::describeItem() const {
    return QStringLiteral("\"%1\" to \"%2\"").arg(GetFileName(m_job.source), m_job.format.text);
}

void FfmpegEngine::Prepare(const ConversionJob& job) {
    // An output left waiting for an answer is given up.
    if (std::exchange(m_waitingTaken, false))
        m_temporary.remove();
    m_job = job;
    m_destinationFile = job.output;
    m_prepared = true;
    m_prepareError = 0;
    m_prepareMessage.clear();
    m_plan = ConversionPlan{};
    m_convertNotes.clear();
    m_finalName = m_destinationFile;
    m_replaceStamp = m_job.replaceExisting ? FileStamp(m_finalName) : QString();
    m_sizeAttempt = 1;
    m_sizeBudget = 1.0;
    m_rateBudget = 1.0;
    m_temporary.remove();
    m_coverFile.remove();

    // A job may name another source than the one opened last.
    if (!m_job.source.isEmpty() && m_job.source != m_openedPath) {
        OpenSource(m_job.source);
        m_prepared = true;
    }
    if (!m_sourceOk || m_job.source.isEmpty() || !QFileInfo(m_job.source).isFile()) {
        m_prepareError = NoSource;
        m_prepareMessage = QStringLiteral("The source file could not be opened: ") + m_job.source;
        if (!m_openError.isEmpty())
            m_prepareMessage += QStringLiteral("\r\n") + m_openError;
        return;
    }
    if (m_finalName.isEmpty()) {
        m_prepareError = DestinationNotWritable;
        m_prepareMessage = QStringLiteral("No destination file was given.");
        return;
    }
    const QFileInfo destination(m_finalName);
    const QString folder = destination.absolutePath();
    if (!QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable()) {
        m_prepareError = DestinationNotWritable;
        m_prepareMessage = QStringLiteral(
                               "The destination folder does not exist or cannot be "
                               "written: ") +
                           folder;
        return;
    }
    if (!m_script.ok)
        MeasureVariableRate(m_job.source, m_source);
    m_plan = PlanConversion(CurrentSettings(), m_source, m_job.source, QString(), script());
    if (m_plan.ok && m_plan.coverStream >= 0) {
        // Beside the output, so that it goes with it (the plan notes a
        // picture that cannot be read).
        const QByteArray picture = ReadCoverPicture(m_job.source, m_plan.coverStream);
        if (picture.isEmpty() || !m_coverFile.create(m_finalName) ||
            !m_coverFile.write(picture.constData(), picture.size()) || !m_coverFile.sync())
            m_coverFile.remove();
    }
    if (m_plan.ok) {
        // A hidden name of its own beside the destination, so that the final
        // rename stays within one file system.
        if (!m_temporary.create(m_finalName)) {
            m_prepareError = DestinationNotWritable;
            m_prepareMessage = QStringLiteral("The destination folder cannot be written: %1 (%2)")
                                   .arg(folder, m_temporary.errorString());
            return;
        }
        m_plan =
            PlanConversion(CurrentSettings(), m_source, m_job.source, m_temporary.path(), script());
    }
    if (!m_plan.ok) {
        m_prepareError = SettingsCannotWork;
        m_prepareMessage = m_plan.error;
        return;
    }
    // Known now rather than as a converter that "could not be started".
    if (const QString tooLong = CommandLineTooLong(m_program, m_plan.arguments);
        !tooLong.isEmpty()) {
        m_prepareError = FfmpegNotStarted;
        m_prepareMessage = tooLong;
    }
    m_convertNotes = m_plan.notes;
}

void FfmpegEngine::Start() {
    if (IsConverting())
        return;
    if (!m_prepared) {
        m_prepareError = NoSource;
        m_prepareMessage = QStringLiteral("No conversion was prepared.");
    }
    m_prepared = false;
    m_aborting = false;
    m_lastPercent = -1;
    m_stderrTail.clear();
    m_progressReader = FfmpegProgressReader{};

    if (m_prepareError != 0) {
        finishWithError(m_prepareError, m_prepareMessage);
        return;
    }
    launch();
}

qint64 FfmpegEngine::ProcessId() const {
    return m_process ? m_process->processId() : 0;
}

void FfmpegEngine::launch() {
    m_progressReader = FfmpegProgressReader{};
    m_stderrTail.clear();
    m_stalled = false;
    m_diskFull = false;
    m_lastOutTime = -1;
    m_lastTotalSize = -1;
    m_lastFrame = -1;
    m_process = new QProcess(this);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &FfmpegEngine::onStdout);
    connect(m_process, &QProcess::readyReadStandardError, this, &FfmpegEngine::onStderr);
    connect(m_process, &QProcess::finished, this, &FfmpegEngine::onFinished);
    connect(m_process, &QProcess::errorOccurred, this, &FfmpegEngine::onProcessError);
    m_process->setProgram(m_program);
    // Converters side by side share the cores: each gets its part for its
    // own threads, rather than every one starting a thread per core and all
    // of them fighting over the same cores. One alone takes what it likes.
    if (!m_countedRunning) {
        m_countedRunning = true;
        ++convertersRunning;
    }
    const int sharing = convertersRunning.load();
    const int cores = std::max(1, QThread::idealThreadCount());
    m_launchedArguments = sharing > 1 ? withThreads(m_plan.arguments, std::max(1, cores / sharing))
                                      : m_plan.arguments;
    m_process->setArguments(m_launchedArguments);
#ifdef Q_OS_LINUX
    // ffmpeg ends when this program ends, however it ends.
    const pid_t parent = ::getpid();
    m_process->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
#endif
    // Standard input stays open: "q" on it asks ffmpeg to stop.
    m_process->start(QIODevice::ReadWrite);
    // Looked at a few times per timeout, at most every five seconds.
    m_sinceProgress.start();
    m_lastTicks = 0;
    if (m_stallTimeoutMs > 0)
        m_stallTimer.start(std::clamp(m_stallTimeoutMs / 4, 50, 5000));
}

quint64 FfmpegEngine::processorTicks() const {
#ifdef Q_OS_LINUX
    // User and system time of all of ffmpeg's threads: they grow while it
    // works, also where it prints nothing; a stopped process, or one waiting
    // on a source that does not answer, uses none.
    const qint64 pid = ProcessId();
    if (pid <= 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Fields after the command name (which may hold blanks) in brackets:
    // state is the 3rd, utime the 14th, stime the 15th.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return fields.at(11).toULongLong() + fields.at(12).toULongLong();
#else
    return 0;
#endif
}

void FfmpegEngine::onStallTimer() {
    if (!m_process || m_aborting)
        return;
    const quint64 ticks = processorTicks();
    if (ticks != 0 && ticks != m_lastTicks) {
        if (m_lastTicks != 0)
            m_sinceProgress.restart();
        m_lastTicks = ticks;
    }
    if (m_sinceProgress.elapsed() < m_stallTimeoutMs)
        return;
    // Stopped, or waiting for a source that does not answer: SIGKILL ends it
    // even while it is stopped.
    m_stallTimer.stop();
    m_stalled = true;
    m_process->kill();
}

void FfmpegEngine::finishWithError(int code, const QString& message) {
    // Events follow Start() rather than happen inside it.
    m_finishing = true;
    QTimer::singleShot(0, this, [this, code, message] {
        removeTemporary();
        m_destinationFile.clear();
        m_finishing = false;
        emit ConvertError(code, message);
        emit ConvertDone();
    });
}

void FfmpegEngine::onStdout() {
    if (!m_process)
        return;
    const QList<FfmpegProgress> blocks = m_progressReader.Feed(m_process->readAllStandardOutput());
    for (const FfmpegProgress& block : blocks) {
        // Pictures go into an encoder that looks ahead (VP9, AV1, x264)
        // long before anything comes out of it.
        if ((block.outTimeSeconds >= 0 && block.outTimeSeconds != m_lastOutTime) ||
            (block.totalSize >= 0 && block.totalSize != m_lastTotalSize) ||
            (block.frame >= 0 && block.frame != m_lastFrame)) {
            m_lastOutTime = block.outTimeSeconds;
            m_lastTotalSize = block.totalSize;
            m_lastFrame = block.frame;
            m_sinceProgress.restart();
        }
        if (block.outTimeSeconds < 0 || m_aborting)
            continue;
        const double length = m_plan.expectedSeconds;
        double percent = 0;
        if (length > 0)
            percent = std::floor(std::min(99.0, block.outTimeSeconds / length * 100.0));
        if (percent == m_lastPercent)
            continue;
        m_lastPercent = percent;
        emit ConvertProgress(percent, m_job.start + block.outTimeSeconds,
                             block.fps >= 0 ? block.fps : 0);
    }
}

void FfmpegEngine::onStderr() {
    if (!m_process)
        return;
    const QByteArray said = m_process->readAllStandardError();
    m_stderrTail += said;
    if (m_stderrTail.size() > kStderrKeep)
        m_stderrTail.remove(0, m_stderrTail.size() - kStderrKeep);
    // Nothing more can be written: stopped at the first failed write rather
    // than left to go on encoding into nothing.
    // (The words may come in two pieces.)
    if (!m_diskFull && !m_aborting &&
        m_stderrTail.right(said.size() + 32).contains("No space left on device")) {
        m_diskFull = true;
        m_stallTimer.stop();
        m_process->kill();
    }
}

QString FfmpegEngine::lastOutputLines() const {
    QStringList lines;
    const QStringList all =
        QString::fromUtf8(m_stderrTail)
            .split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (qsizetype i = std::max<qsizetype>(0, all.size() - kMessageLines); i < all.size(); ++i)
        lines << all.at(i).trimmed();
    return crlfJoin(lines);
}

void FfmpegEngine::stopCountingRunning() {
    if (std::exchange(m_countedRunning, false))
        --convertersRunning;
}

void FfmpegEngine::onProcessError(QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart || !m_process)
        return;
    const QString detail = m_process->errorString();
    m_process->deleteLater();
    m_process = nullptr;
    stopCountingRunning();
    finishWithError(FfmpegNotStarted, crlfJoin({QStringLiteral("The converter program could not "
                                                               "be started: ") +
                                                    m_program,
                                                detail}));
}

void FfmpegEngine::onFinished(int exitCode, QProcess::ExitStatus status) {
    if (!m_process)
        return;
    onStdout();
    onStderr();
    m_terminateTimer.stop();
    m_killTimer.stop();
    m_stallTimer.stop();
    m_process->deleteLater();
    m_process = nullptr;
    stopCountingRunning();

    if (m_aborting) {
        endItem(false);
        return;
    }
    if (m_diskFull) {
        finishWithError(DestinationNotWritable,
                        crlfJoin({QStringLiteral("The disk is full: no space was left in %1 "
                                                 "while converting %2, and the converter was "
                                                 "stopped.")
                                      .arg(QFileInfo(m_finalName).absolutePath(), describeItem()),
                                  lastOutputLines()}));
        return;
    }
    if (m_stalled) {
        finishWithError(FfmpegStalled,
                        crlfJoin({QStringLiteral("The converter made no progress for %1 seconds "
                                                 "while converting %2 and was stopped (the "
                                                 "settings value ConverterStallSeconds under "
                                                 "General sets how long it may take).")
                                      .arg(m_stallTimeoutMs / 1000.0)
                                      .arg(describeItem()),
                                  lastOutputLines()}));
        return;
    }
    if (status == QProcess::CrashExit) {
        finishWithError(FfmpegCrashed,
                        crlfJoin({QStringLiteral("The converter stopped unexpectedly while "
                                                 "converting ") +
                                      describeItem() + QLatin1Char('.'),
                                  lastOutputLines()}));
        return;
    }
    if (exitCode != 0) {
        finishWithError(
            FfmpegFailed,
            crlfJoin({QStringLiteral("Converting %1 failed (video %2, audio %3, "
                                     "exit code %4).")
                          .arg(describeItem(), m_job.videoCodec.text, m_job.audioCodec.text)
                          .arg(exitCode),
                      lastOutputLines()}));
        return;
    }

    // ffmpeg says it succeeded: look at what it wrote before believing it.
    const QString written = m_temporary.path();
    if (m_plan.limitBytes > 0) {
        const qint64 size = QFileInfo(written).size();
        if (size > m_plan.limitBytes) {
            if (m_sizeAttempt < kSizeAttempts) {
                restartTowardsLimit(size);
                return;
            }
            finishWithError(OutputCheckFailed,
                            QStringLiteral("Converting %1 gave a file of %2 bytes, more than its "
                                           "size limit of %3 bytes.")
                                .arg(describeItem())
                                .arg(size)
                                .arg(m_plan.limitBytes));
            return;
        }
    }
    MediaInfo out;
    QString probeError;
    QString problem;
    if (ProbeMediaFile(written, out, &probeError) != 0) {
        problem = QStringLiteral("The converted file cannot be read (%1).").arg(probeError);
    } else if (m_plan.expectVideo && !out.hasVideo) {
        problem = QStringLiteral("The converted file has no video.");
    } else if (m_plan.expectAudio && !out.hasAudio) {
        problem = QStringLiteral("The converted file has no audio.");
    } else if (out.audioTracks.size() < m_plan.audioTracks ||
               out.subtitleTracks.size() < m_plan.subtitleTracks) {
        problem = QStringLiteral(
                      "The converted file holds %1 of %2 audio and %3 of %4 subtitle "
                      "tracks.")
                      .arg(out.audioTracks.size())
                      .arg(m_plan.audioTracks)
                      .arg(out.subtitleTracks.size())
                      .arg(m_plan.subtitleTracks);
    } else if (m_plan.expectedSeconds > 0) {
        // Some containers (Flash) give no length in their header.
        if (out.durationSeconds <= 0)
            out.durationSeconds = ScanMediaDuration(written);
        const double tolerance = std::max(1.0, 0.02 * m_plan.expectedSeconds);
        if (out.durationSeconds < m_plan.expectedSeconds - tolerance) {
            if (m_plan.limitBytes > 0) {
                // The size limit's hard stop ended it early: lower the rates
                // by what was missing, or give up when they cannot go lower.
                if (m_sizeAttempt < kSizeAttempts &&
                    restartTowardsLength(std::max(0.0, out.durationSeconds)))
                    return;
                finishWithError(OutputCheckFailed, doesNotFit(out.durationSeconds));
                return;
            }
            problem = QStringLiteral("The converted file is %1 s long instead of %2 s.")
                          .arg(out.durationSeconds, 0, 'f', 1)
                          .arg(m_plan.expectedSeconds, 0, 'f', 1);
        }
    }
    if (!problem.isEmpty()) {
        finishWithError(
            OutputCheckFailed,
            crlfJoin(
                {QStringLiteral("Converting %1 gave a faulty file: ").arg(describeItem()) + problem,
                 lastOutputLines()}));
        return;
    }

    saveOutput();
}

void FfmpegEngine::saveOutput() {
    // Only the file the caller allowed replacing is replaced; one that has
    // come to the name since the item started (another program, another run
    // writing the same name) is never replaced without asking: the output
    // waits for the caller's answer.
    const bool replace = m_job.replaceExisting && FileStamp(m_finalName) == m_replaceStamp;
    const bool renamed =
        replace ? m_temporary.renameTo(m_finalName) : m_temporary.renameToFreeName(m_finalName);
    if (!renamed && !replace && m_temporary.nameTaken()) {
        m_waitingTaken = true;
        emit DestinationTaken(m_finalName);
        return;
    }
    if (!renamed) {
        finishWithError(DestinationNotWritable,
                        QStringLiteral("The converted file could not be saved as %1: %2")
                            .arg(m_finalName, m_temporary.errorString()));
        return;
    }
    finishSaved();
}

void FfmpegEngine::finishSaved() {
    m_destinationFile = m_finalName;
    emit ConvertProgress(100, m_job.start + m_plan.expectedSeconds, 0);
    endItem(true);
}

void FfmpegEngine::ResolveTaken(Taken answer) {
    if (!std::exchange(m_waitingTaken, false))
        return;
    if (answer == Taken::Skip) {
        endItem(false);
        return;
    }
    if (!m_temporary.renameTo(m_finalName)) {
        finishWithError(DestinationNotWritable,
                        QStringLiteral("The converted file could not be saved as %1: %2")
                            .arg(m_finalName, m_temporary.errorString()));
        return;
    }
    finishSaved();
}

void FfmpegEngine::ResolveTakenAs(const QString& path, bool replace) {
    if (!std::exchange(m_waitingTaken, false))
        return;
    m_finalName = path;
    m_job.replaceExisting = replace;
    m_replaceStamp = replace ? FileStamp(path) : QString();
    saveOutput();
}

void FfmpegEngine::restartTowardsLimit(qint64 size) {
    // Aim below the limit by what the last try overshot, and a little more.
    ++m_sizeAttempt;
    m_sizeBudget *= double(m_plan.limitBytes) / double(size) * 0.9;
    m_plan =
        PlanConversion(CurrentSettings(), m_source, m_job.source, m_temporary.path(), script());
    if (!m_plan.ok) {
        finishWithError(OutputCheckFailed, m_plan.error);
        return;
    }
    m_lastPercent = -1;
    launch();
}

bool FfmpegEngine::restartTowardsLength(double seconds) {
    // Aim at the share of the range that fitted, and a little less.
    const ConversionPlan previous = m_plan;
    const double fitted = std::clamp(seconds / m_plan.expectedSeconds, 0.05, 1.0);
    ++m_sizeAttempt;
    m_rateBudget *= fitted * 0.9;
    ConversionPlan plan =
        PlanConversion(CurrentSettings(), m_source, m_job.source, m_temporary.path(), script());
    // Rates already at their floor give the same command again, the hard
    // stop aside.
    const auto withoutStop = [](QStringList arguments) {
        const qsizetype at = arguments.indexOf(QStringLiteral("-fs"));
        if (at >= 0)
            arguments.remove(at, 2);
        return arguments;
    };
    if (!plan.ok || withoutStop(plan.arguments) == withoutStop(previous.arguments)) {
        m_plan = previous;
        return false;
    }
    m_plan = plan;
    m_lastPercent = -1;
    launch();
    return true;
}

QString FfmpegEngine::doesNotFit(double seconds) const {
    return crlfJoin({QStringLiteral("Converting %1 does not fit in its size limit of %2 MB: only "
                                    "%3 s of the %4 s fit with the scenario's codecs and rates.")
                         .arg(describeItem())
                         .arg(m_job.sizeLimitMB, 0, 'g', 4)
                         .arg(seconds, 0, 'f', 1)
                         .arg(m_plan.expectedSeconds, 0, 'f', 1),
                     QStringLiteral("Choose a larger limit, a shorter range, or lower rates.")});
}

void FfmpegEngine::endItem(bool produced) {
    m_coverFile.remove();
    if (!produced) {
        removeTemporary();
        m_destinationFile.clear();
    }
    emit ConvertDone();
}

void FfmpegEngine::removeTemporary() {
    m_temporary.remove();
    m_coverFile.remove();
}

void FfmpegEngine::Abort() {
    if (!m_process || m_aborting)
        return;
    m_aborting = true;
    // First ask ffmpeg to stop by itself, then insist.
    m_process->write("q");
    m_process->closeWriteChannel();
    m_terminateTimer.start(m_graceAfterQuitMs);
}

void FfmpegEngine::Shutdown() {
    m_terminateTimer.stop();
    m_killTimer.stop();
    m_stallTimer.stop();
    if (m_process) {
        QProcess* process = m_process;
        m_process = nullptr;
        process->disconnect(this);
        process->kill();
        process->waitForFinished(3000);
        delete process;
    }
    stopCountingRunning();
    removeTemporary();
}
