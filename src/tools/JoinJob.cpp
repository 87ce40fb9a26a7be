/*
 * Joins the grid's rows into one file in three phases. Bridging converts each row, with the bridge
 * scenario, into an MPEG file in the destination's tmp folder. Joining appends these files byte
 * for byte with cFileTools into TempJoinedFile.mpeg. Converting converts that file, with the
 * destination scenario, into the name built from the pattern. m_k counts the row under way (1 to
 * m_n, which is fixed when Join starts); the engine's conversionEnded and cFileTools' events lead
 * to the next step, which is scheduled rather than called directly. m_abort is checked before each
 * step, and an abort ends the run without the end-of-job events.
 */
#include "JoinJob.h"

#include "AppFolder.h"
#include "ConversionJob.h"
#include "Helpers.h"
#include "ItemRange.h"
#include "ItemRecord.h"
#include "ItemsGrid.h"
#include "MediaProbe.h"
#include "Messages.h"
#include "ProductIdentity.h"
#include "RunChoices.h"
#include "VideoEngine.h"
#include "cFileTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

JoinJob::JoinJob(ItemsGrid& grid, VideoEngine& engine, Messages& messages, QObject* parent)
    : ToolJob(engine, messages, parent), m_grid(grid) {}

JoinJob::~JoinJob() = default;

int JoinJob::rows() const {
    return m_grid.Rows();
}

QString JoinJob::TempFolder(const QString& destination) {
    return WithTrailingSlash(destination) + QStringLiteral("tmp/");
}

// The intermediate file is named after the row's "File Name" column plus ".mpeg", so rows with the
// same name share one file.
QString JoinJob::IntermediatePath(int row) const {
    return TempFolder(destination) + m_grid.CellText(row, COL_FILE) + QStringLiteral(".mpeg");
}

QString JoinJob::JoinedFile() const {
    return TempFolder(destination) + QStringLiteral("TempJoinedFile.mpeg");
}

// With "[time].[dest_extension]" at 13:05:09 and the entry "MP4 - MPEG-4", the result is
// "13-05-09.mp4"; an entry without " -" is used whole. [source_extension] takes the pattern's own
// extension, and the whole result is lower-cased.
QString JoinJob::ExpandJoinPattern(const QString& pattern, const QString& formatEntry,
                                   const QDateTime& when, const QString& shortDateFormat) {
    QString name = pattern;
    name.replace(QStringLiteral("[source_extension]"), GetExtension(pattern).toLower());
    const qsizetype dash = formatEntry.indexOf(QStringLiteral(" -"));
    name.replace(QStringLiteral("[dest_extension]"),
                 (dash < 0 ? formatEntry : formatEntry.left(dash)).toLower());
    name.replace(QStringLiteral("[time]"), when.time()
                                               .toString(QStringLiteral("HH:mm:ss"))
                                               .replace(QLatin1Char(':'), QLatin1Char('-')));
    name.replace(QStringLiteral("[date]"),
                 when.date().toString(shortDateFormat).replace(QLatin1Char('/'), QLatin1Char('-')));
    return name.toLower();
}

// Only files are removed; subfolders and the folder itself stay.
void JoinJob::EmptyTempFolder(const QString& destination) {
    QDir folder(TempFolder(destination));
    if (!folder.exists())
        return;
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(f.absoluteFilePath());
}

void JoinJob::setPhase(Phase phase) {
    m_phase = phase;
    emit phaseChanged(phase);
}

void JoinJob::Join() {
    if (running())
        return;
    // The final name is appended to the destination directly in finalConversion, so the trailing
    // slash is added here.
    destination = WithTrailingSlash(destination);
    m_errorShown = false;
    // The row count is fixed here; rows added later are neither bridged nor joined.
    m_n = rows();
    beginRun();
    const QString folder = TempFolder(destination);
    MakeFolder(folder);
    // Whether MakeFolder succeeded is judged by looking at the folder itself.
    if (!QFileInfo(folder).isDir()) {
        m_messages.Information(QStringLiteral("The path: ") + folder +
                               QStringLiteral(" cannot be created."));
        endRun(false);
        return;
    }
    startPhase(Phase::Bridging);
}

void JoinJob::startPhase(Phase phase) {
    setPhase(phase);
    const QString scenario = phase == Phase::Bridging ? bridgeScenario : destinationScenario;
    // An unset loader counts as a failed load: the error flag is set and the run ends.
    if (!loadScenario || !loadScenario(scenario)) {
        g_bJobError = true;
        const QString text = ScenarioNotLoadedText(scenario);
        emit log(text);
        m_messages.Information(text);
        setPhase(Phase::None);
        endRun(false);
        return;
    }
    g_bJobError = false;
    // Each phase restarts the row counter and clears m_abort.
    m_k = 1;
    m_abort = false;
    emit totalCaptionChanged(QStringLiteral("Total (%1/%2)").arg(m_k).arg(m_n));
    emit currentBarChanged(0, QStringLiteral("0 %"));
    emit totalBarChanged(0, 100, QStringLiteral("0 %"));
    if (phase == Phase::Bridging)
        bridgeStep();
    else
        finalConversion();
}

void JoinJob::bridgeStep() {
    // The overall bar spans 100 per row.
    emit totalBarChanged(0, m_n * 100, QStringLiteral("0 %"));
    // Past the last row, or after an abort, bridging ends; endBridging decides between joining and
    // stopping.
    if (m_k > m_n || m_abort) {
        endBridging();
        return;
    }
    const int row = m_k;
    emit totalCaptionChanged(QStringLiteral("Total (%1/%2)").arg(row).arg(m_n));
    emit currentCaptionChanged(QStringLiteral("Preparing..."));
    emit currentBarChanged(0, QStringLiteral("0 %"));
    const QString path = IntermediatePath(row);
    if (!askOverwrite(path))
        return;
    m_engine.setDestinationFile(path);
    const QString source = m_grid.CellText(row, COL_SOURCE);
    emit log(QStringLiteral(" - Opening ") + GetFileName(source));
    if (!openSource(source)) {
        // The item failed: what an earlier join left under its name is not
        // joined in its place.
        QFile::remove(path);
        // The next row is started through schedule, not by a direct call.
        ++m_k;
        schedule([this] { bridgeStep(); });
        return;
    }
    // Only the leading number of the engine's length text is used, as seconds.
    m_totalLength = static_cast<double>(LeadingNumber(m_engine.TotalLength()));
    m_engine.setSourceFile(source);
    emit currentCaptionChanged(QStringLiteral("Bridging - ") + ShortName(GetFileName(source)));
    // The row's own range picks the part of the source that is converted.
    const ItemSpan span = ApplyItemRange(m_grid, row, m_engine, m_totalLength);
    m_engine.setWriteTags(true);
    auto tag = [this, row](int column) {
        const QString text = m_grid.CellText(row, column);
        return expandTokens ? expandTokens(text, row) : text;
    };
    m_engine.setTagTitle(tag(COL_TAG_TITLE));
    m_engine.setTagAuthor(tag(COL_TAG_AUTH));
    m_engine.setTagComment(tag(COL_TAG_COMMENT));
    startConversion(QStringLiteral(" - Start bridging..."), span.start, span.seconds);
}

void JoinJob::conversionEnded(bool skipped) {
    stopTimer();
    if (m_phase == Phase::Bridging) {
        const QString path = IntermediatePath(m_k);
        // The intermediate is removed only for a failed conversion that was neither skipped nor
        // aborted; a skipped row keeps the file already there.
        if (!checkConversion(skipped) && !skipped && !m_abort)
            QFile::remove(path);  // failed: nothing stale is joined
        ++m_k;
        schedule([this] { bridgeStep(); });
        return;
    }
    // Converting: the run ends.
    ++m_k;
    checkConversion(skipped);
    if (!m_abort && !g_bJobError)
        emit log(QStringLiteral(" - Done."));
    setPhase(Phase::None);
    endRun(true);
}

void JoinJob::endBridging() {
    stopTimer();
    if (!m_abort && !g_bJobError)
        emit log(QStringLiteral(" - Done."));
    // An abort during bridging ends the run here, without joining.
    if (m_abort) {
        setPhase(Phase::None);
        endRun(false);
        return;
    }
    // Each join uses a fresh tool, which replaces the previous one together with its connections.
    m_fileTools = std::make_unique<cFileTools>();
    connect(m_fileTools.get(), &cFileTools::ProgressFileJoin, this, &JoinJob::onJoinProgress);
    connect(m_fileTools.get(), &cFileTools::Done, this, &JoinJob::onJoinDone);
    connect(m_fileTools.get(), &cFileTools::Error, this, &JoinJob::onJoinError);
    setPhase(Phase::Joining);
    m_fileTools->ResetFiles();
    m_joinedSeconds = 0;
    // Every row's intermediate is listed in row order, even one removed after a failure; a removed
    // file makes the join's open fail, and onJoinError ends the run. Probed lengths are summed,
    // and a file that gives no length adds nothing.
    for (int i = 1; i <= m_n; ++i) {
        m_fileTools->FilesAdd(IntermediatePath(i));
        const qint64 ms = ProbeMediaLengthMs(IntermediatePath(i));
        if (ms > 0)
            m_joinedSeconds += static_cast<double>(ms) / 1000.0;
    }
    emit totalBarChanged(0, m_n * 100, QStringLiteral("0 %"));
    m_fileTools->setBufferSize(bufferSize);
    m_fileTools->setDestinationFile(JoinedFile());
    emit currentCaptionChanged(QStringLiteral("Joining..."));
    emit log(QStringLiteral(" - Start joining..."));
    // The join's loop runs from the event loop, not inside the engine's
    // done event.
    schedule([this] { runJoin(); });
}

void JoinJob::runJoin() {
    if (m_abort) {
        setPhase(Phase::None);
        endRun(false);
        return;
    }
    m_fileTools->JoinFiles();
}

void JoinJob::onJoinProgress(const QString& file, qint32 index, qint32 percent, qint64) {
    // Events that round to 0 % are dropped.
    if (percent == 0)
        return;
    emit currentBarChanged(percent, QString::number(percent) + QStringLiteral(" %"));
    // Earlier rows count 100 each: the second file at 40 % gives 140 on a bar of m_n*100.
    const int total = index * 100 + percent - 100;
    const QString totalText = ConversionJob::TotalPercentText(total, m_n);
    emit totalBarChanged(total, m_n * 100, totalText);
    emit currentCaptionChanged(QStringLiteral("Joining - ") + GetFileName(file));
    setCaptionFromTotal(totalText);
}

void JoinJob::onJoinDone() {
    // cFileTools emits Done after an aborted join too, so the abort is checked here.
    if (m_abort) {
        setPhase(Phase::None);
        endRun(false);
        return;
    }
    // The final conversion starts once the join's loop has returned.
    schedule([this] { startPhase(Phase::Converting); });
}

void JoinJob::onJoinError(qint32 code, const QString& text) {
    const QString line = text + QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
    // kNoBufferSize arrives after the tool has already taken its default size, so it is only
    // logged.
    if (code == cFileTools::kNoBufferSize) {  // a warning: the join goes on
        emit log(line);
        return;
    }
    stopTimer();
    g_bJobError = true;
    emit currentCaptionChanged(line);
    emit log(line);
    setPhase(Phase::None);
    // Without the end-of-job events: nothing was made. The label keeps the
    // error.
    endRun(false);
    emit currentCaptionChanged(line);
}

void JoinJob::finalConversion() {
    emit totalBarChanged(0, 100, QStringLiteral("0 %"));
    emit currentCaptionChanged(QStringLiteral("Preparing..."));
    emit currentBarChanged(0, QStringLiteral("0 %"));
    // The final name is the destination plus the expanded pattern, built with the format entry
    // from destinationFormat (empty when unset) and the system's short date format.
    const QString target =
        destination + ExpandJoinPattern(pattern,
                                        destinationFormat ? destinationFormat() : QString(), now(),
                                        QLocale::system().dateFormat(QLocale::ShortFormat));
    const QString source = JoinedFile();
    if (!askOverwrite(target))
        return;
    m_engine.setDestinationFile(target);
    emit log(QStringLiteral(" - Opening ") + source);
    // When the joined file does not open, conversionEnded(true) takes the Converting branch and
    // ends the run.
    if (!openSource(source)) {
        // Nothing to convert: the run ends.
        m_converting = false;
        conversionEnded(true);
        return;
    }
    // An MPEG stream joined from parts restarts its clock at each part, so
    // its header tells the last part's length only: the parts' sum holds.
    m_totalLength =
        qMax(static_cast<double>(LeadingNumber(m_engine.TotalLength())), m_joinedSeconds);
    m_engine.setSourceFile(source);
    emit currentCaptionChanged(
        QStringLiteral("Finishing - This may take some time, please wait... "));
    m_engine.setWriteTags(true);
    // Tags come from row 1 only: the joined file takes the first row's title, author and comment.
    auto tag = [this](int column) {
        const QString text = m_grid.CellText(1, column);
        return expandTokens ? expandTokens(text, 1) : text;
    };
    m_engine.setTagTitle(tag(COL_TAG_TITLE));
    m_engine.setTagAuthor(tag(COL_TAG_AUTH));
    m_engine.setTagComment(tag(COL_TAG_COMMENT));
    startConversion(QStringLiteral(" - Start convert..."), 0, m_totalLength);
}

void JoinJob::conversionProgress(double percent) {
    // The engine's percent is clamped to 0..100 and floored, so 57.9 gives 57.
    int whole = static_cast<int>(std::floor(qBound(0.0, percent, 100.0)));
    if (m_phase == Phase::Bridging) {
        emit currentBarChanged(whole, QString::number(whole) + QStringLiteral(" %"));
        // Row 3 at 50 % gives 250 on a bar of m_n*100.
        const int total = m_k * 100 + whole - 100;
        const QString totalText = ConversionJob::TotalPercentText(total, m_n);
        emit totalBarChanged(total, m_n * 100, totalText);
        setCaptionFromTotal(totalText);
        return;
    }
    // The joined file's own length (see finalConversion).
    if (m_totalLength > 0 && percent < 100)
        whole = static_cast<int>(qBound(1.0, std::floor(position() / m_totalLength * 100.0), 99.0));
    // Outside bridging, while the engine reports under 100, whole is computed from position() over
    // m_totalLength, floored and held between 1 and 99: 30 s of 120 s shows 25 %. At 100, the
    // engine's own figure stands.
    const QString text = QString::number(whole) + QStringLiteral(" %");
    emit currentBarChanged(whole, text);
    emit totalBarChanged(whole, 100, text);
    setCaptionFromTotal(text);
}

void JoinJob::abortOther() {
    // Only the join has a file tool to stop, and the tool stops before its next block.
    if (m_phase == Phase::Joining && m_fileTools)
        m_fileTools->Abort();
}
