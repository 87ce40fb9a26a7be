/*
 * Runs one FfmpegEngine conversion to completion for a test. RunConversion hooks the engine's
 * progress, error and done signals, then prepares and starts the job. It spins a local event loop
 * until ConvertDone or the timeout and gathers everything into a ConvertRun. HiddenFiles lists
 * dot-named files so tests can check that none are left behind.
 */
#include "EngineTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

ConvertRun RunConversion(FfmpegEngine& engine, const ConversionJob& job, int timeoutMs,
                         const std::function<void(double)>& whileRunning) {
    ConvertRun run;
    QEventLoop loop;
    // True when the previous progress event reported 100 or more; any progress or error after that
    // sets percent100BeforeDone.
    bool seen100 = false;
    QList<QMetaObject::Connection> connections;
    connections << QObject::connect(&engine, &VideoEngine::ConvertProgress,
                                    [&](double percent, double position, double) {
                                        if (seen100)
                                            run.percent100BeforeDone = true;
                                        seen100 = percent >= 100;
                                        run.percents << percent;
                                        run.lastPosition = position;
                                        if (whileRunning)
                                            whileRunning(percent);
                                    });
    connections << QObject::connect(&engine, &VideoEngine::ConvertError,
                                    [&](int code, const QString& message) {
                                        if (seen100)
                                            run.percent100BeforeDone = true;
                                        run.errorCodes << code;
                                        run.errorMessages << message;
                                    });
    connections << QObject::connect(&engine, &VideoEngine::ConvertDone, [&] {
        ++run.doneCount;
        run.done = true;
        // Let any wrongly repeated event arrive before looking.
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
    });
    // Quits the loop even if ConvertDone never comes, so run.done stays false instead of the test
    // hanging.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    engine.Prepare(job);
    engine.Start();
    loop.exec();
    // The lambdas capture locals by reference, so they are cut off before this frame ends; a later
    // signal would otherwise write into dead storage.
    for (const auto& c : connections) QObject::disconnect(c);
    return run;
}

QStringList HiddenFiles(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::Files | QDir::Hidden | QDir::System)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}
