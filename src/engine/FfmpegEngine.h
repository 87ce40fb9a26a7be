#pragma once

#include "ConversionPlan.h"
#include "FfmpegProgress.h"
#include "MediaProbe.h"
#include "SafeFiles.h"
#include "VideoEngine.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

// The video engine on FFmpeg. Sources are inspected in process with
// libavformat; conversions run the ffmpeg program as a child process, one at a
// time, and report through the VideoEngine signals on the owning thread.
//
// An effects script (".avs") is rendered by the engine itself: OpenSource
// describes what the script makes and Start converts it through the script's
// filter graph (ScriptRender.h).
//
// Output is written under a temporary name in the destination folder (a hidden
// file that this process keeps locked, so that a later run can tell a leftover
// of a killed program from work under way), checked by probing it, and only
// then renamed over DestinationFile. After an abort or a failure no file
// exists under the final name (an older file of that name is kept), the
// temporary file is removed and DestinationFile reads back empty. ffmpeg dies
// with this process.
//
// A size limit is held: an output over it, or one its hard stop cut short, is
// converted again with a smaller budget; the item fails when it is still over
// or short after the last try, or when its rates cannot go lower. A range
// whose raw or copied streams alone exceed the limit is refused (code 2).
//
// ffmpeg that makes no progress for StallTimeout() (it is stopped, or stuck
// on a source that no longer answers) is killed and the item fails; the
// timeout is the settings value General\ConverterStallSeconds (default 60).
// Progress is what ffmpeg reports (pictures handed to the encoder, the time
// and size written), and, while it reports nothing (an encoder's look-ahead
// and its last pictures, an index moved to the front), the processor time it
// uses.
//
// Converters that run side by side (runners of a run, windows converting at
// once) share the cores: each ffmpeg started while others run gets its part
// of them for its own threads (decoding, filtering, encoding).
//
// A cover picture that Matroska takes only as an attached file is written to
// a hidden temporary file beside the output for the time of the item.
//
// ConvertError codes:
//   1  no source: OpenSource did not succeed for this item, or the source
//      can no longer be read; for an effects script the message names the
//      line that cannot be rendered
//   2  the settings cannot work: the codec cannot be stored in the chosen
//      format, or no stream is left to convert (the message names both), or
//      streams whose rate cannot be lowered do not fit in the size limit
//   3  the destination cannot be written: its folder is missing or not
//      writable, or the finished file could not be moved to its name
//   4  the ffmpeg program could not be started
//   5  ffmpeg failed; the message ends with its last lines of output
//   6  reserved, never sent (the conversion windows ignore code 6)
//   7  ffmpeg crashed or was killed from outside
//   8  the finished file failed the check: a stream is missing, it cannot be
//      read, it is larger than the size limit, or it is shorter than the range
//      by more than a second or 2 % (with a size limit: the range does not fit
//      in it with the scenario's codecs and rates)
//   9  ffmpeg made no progress for the stall timeout and was stopped
// A write that fails for want of space stops ffmpeg at once; that item fails
// with code 3 and a message that begins "The disk is full".
// Every message's first line says what went wrong; lines are ended by CR LF.
class FfmpegEngine : public VideoEngine {
    Q_OBJECT
public:
    enum ErrorCode {
        NoSource = 1,
        SettingsCannotWork = 2,
        DestinationNotWritable = 3,
        FfmpegNotStarted = 4,
        FfmpegFailed = 5,
        Reserved = 6,
        FfmpegCrashed = 7,
        OutputCheckFailed = 8,
        FfmpegStalled = 9,
    };

    // `ffmpegProgram` is the converter to run: a name looked up in PATH or a
    // full path (tests point it at stand-ins).
    explicit FfmpegEngine(const QString& ffmpegProgram = QStringLiteral("ffmpeg"),
                          QObject* parent = nullptr);
    ~FfmpegEngine() override;

    QString FfmpegProgram() const { return m_program; }
    void setFfmpegProgram(const QString& program) { m_program = program; }
    // How long Abort waits after "q" before terminating, and after
    // terminating before killing (milliseconds).
    void setGracePeriods(int afterQuitMs, int afterTerminateMs);
    // How long ffmpeg may go without progress (milliseconds).
    int StallTimeout() const { return m_stallTimeoutMs; }
    void setStallTimeout(int ms) { m_stallTimeoutMs = ms; }
    // The running ffmpeg's process id, or 0.
    qint64 ProcessId() const;
    // The plan of the last conversion that was started (for diagnostics).
    const ConversionPlan& LastPlan() const { return m_plan; }

    int OpenSource(const QString& path) override;
    void Prepare(const ConversionJob& job) override;
    void Start() override;
    void Abort() override;
    void ResolveTaken(Taken answer) override;
    void ResolveTakenAs(const QString& path, bool replace) override;
    void Shutdown() override;

    // True from Start() until ConvertDone.
    bool IsConverting() const { return m_process != nullptr || m_finishing; }
    // The arguments of the last conversion that was started (for diagnostics).
    QStringList LastArguments() const {
        return m_launchedArguments.isEmpty() ? m_plan.arguments : m_launchedArguments;
    }
    // The job prepared last, as the plan builder takes it.
    ConversionSettings CurrentSettings() const;
    // Why the last OpenSource failed (for a script: the line at fault).
    QString OpenError() const override { return m_openError; }

private:
    // The opened source's filter graph when it is an effects script.
    const ScriptGraph* script() const { return m_script.ok ? &m_script : nullptr; }
    void launch();
    void restartTowardsLimit(qint64 size);
    // Converts again with rates lowered by the share of the range that fitted
    // in the size limit; false when they cannot go lower.
    bool restartTowardsLength(double seconds);
    QString doesNotFit(double seconds) const;
    void onStallTimer();
    // This engine's converter no longer counts among those running.
    void stopCountingRunning();
    // The processor time ffmpeg has used (clock ticks), 0 when unknown.
    quint64 processorTicks() const;
    void finishWithError(int code, const QString& message);
    void onStdout();
    void onStderr();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onProcessError(QProcess::ProcessError error);
    void endItem(bool produced);
    // Gives the checked output its name (or waits for ResolveTaken).
    void saveOutput();
    // The output has its name: the item is done.
    void finishSaved();
    void removeTemporary();
    QString lastOutputLines() const;
    QString describeItem() const;

    QString m_program;
    int m_graceAfterQuitMs = 3000;
    int m_graceAfterTerminateMs = 3000;

    QString m_openedPath;
    QString m_openError;
    MediaInfo m_source;
    ScriptGraph m_script;  // the opened source when it is an effects script
    bool m_sourceOk = false;

    ConversionJob m_job;  // the job prepared last
    bool m_prepared = false;
    int m_prepareError = 0;
    QString m_prepareMessage;
    ConversionPlan m_plan;
    LockedTemporary m_temporary;
    LockedTemporary m_coverFile;  // the cover picture for -attach, while an item needs it
    // A finished output waits for ResolveTaken.
    bool m_waitingTaken = false;
    QString m_finalName;
    // The file at the final name that the output may replace (its device,
    // inode and change time when the conversion was prepared).
    QString m_replaceStamp;
    int m_sizeAttempt = 0;
    double m_sizeBudget = 1.0;
    double m_rateBudget = 1.0;

    QProcess* m_process = nullptr;
    FfmpegProgressReader m_progressReader;
    QByteArray m_stderrTail;
    double m_lastPercent = -1;
    bool m_aborting = false;
    bool m_finishing = false;
    QTimer m_terminateTimer;
    QTimer m_killTimer;
    QTimer m_stallTimer;
    QElapsedTimer m_sinceProgress;
    int m_stallTimeoutMs = 60000;
    bool m_stalled = false;
    bool m_diskFull = false;  // a write failed for want of space: ffmpeg was stopped
    double m_lastOutTime = -1;
    qint64 m_lastTotalSize = -1;
    qint64 m_lastFrame = -1;
    bool m_countedRunning = false;  // counted among the converters running
    QStringList m_launchedArguments;
    quint64 m_lastTicks = 0;
};
