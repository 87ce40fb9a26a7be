#include "JoinRun.h"

#include "AppFolder.h"
#include "DestinationNaming.h"
#include "Helpers.h"
#include "ItemRange.h"
#include "MediaProbe.h"
#include "VideoEngine.h"
#include "cFileTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <cmath>

namespace {
// How long reading through one intermediate may take.
constexpr int kScanMs = 120000;
// Where the first part's times begin: past what an MPEG writer keeps in hand
// before its first packet (its preload), so that no writer moves a part's
// times to make room for it and every part keeps the place it is given.
constexpr double kFirstPartAt = 1.0;
}  // namespace

JoinRun::JoinRun(VideoEngine& engine, RunQuestions& questions, QObject* parent)
    : Run(engine, questions, parent) {}

JoinRun::~JoinRun() = default;

QString JoinRun::TempFolder(const QString& destination) {
    return WithTrailingSlash(destination) + QStringLiteral("tmp/");
}

QString JoinRun::IntermediatePath(int k) const {
    return m_intermediates.value(k - 1);
}

QString JoinRun::JoinedFile() const {
    return TempFolder(m_setup.destination) + QStringLiteral("TempJoinedFile.mpeg");
}

QString JoinRun::ExpandJoinPattern(const QString& pattern, const QString& formatEntry,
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

void JoinRun::DeleteWrittenFiles() {
    for (const QString& path : std::as_const(m_written)) {
        // Only a file: what came to the name since is not ours to remove.
        if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink())
            QFile::remove(path);
    }
    m_written.clear();
}

void JoinRun::setPhase(Phase phase) {
    m_phase = phase;
    emit phaseChanged(phase);
}

QString JoinRun::expand(const QString& text, int k) const {
    const ItemRecord& item = m_setup.items[static_cast<size_t>(k - 1)].item;
    return ExpandNameTokens(text, k, item.fileName, m_setup.target.format());
}

void JoinRun::setTags(ConversionJob& job, int k) const {
    const ItemRecord& item = m_setup.items[static_cast<size_t>(k - 1)].item;
    job.writeTags = true;
    job.title = expand(item.tagTitle, k);
    job.author = expand(item.tagAuthor, k);
    job.comment = expand(item.tagComment, k);
}

void JoinRun::Join(Setup setup, ItemsListModel* list) {
    if (running())
        return;
    m_setup = std::move(setup);
    m_setup.destination = WithTrailingSlash(m_setup.destination);
    m_n = items();
    // One intermediate per item: names are compared as a file system that
    // ignores letter case would.
    m_intermediates.clear();
    QSet<QString> taken{JoinedFile().toCaseFolded()};
    for (const RunItem& i : m_setup.items) {
        const QString path =
            TempFolder(m_setup.destination) + i.item.fileName + QStringLiteral(".mpeg");
        QString free = path;
        for (int number = 2; taken.contains(free.toCaseFolded()); ++number)
            free = NumberedName(path, number);
        taken.insert(free.toCaseFolded());
        m_intermediates << free;
    }
    // The joined frame's shape: the first picture's, as it is shown.
    m_frameAspect = 0;
    for (const RunItem& i : m_setup.items) {
        MediaInfo info;
        if (ProbeMediaFile(i.item.source, info) != 0 || !info.hasVideo)
            continue;
        const double shown = info.displayAspect();
        if (shown > 0)
            m_frameAspect = info.turned() ? 1.0 / shown : shown;
        break;
    }
    beginRun();
    holdItems(list, m_setup.items);
    const QString folder = TempFolder(m_setup.destination);
    MakeFolder(folder);
    if (!QFileInfo(folder).isDir()) {
        m_questions.Tell(QStringLiteral("The path: ") + folder +
                         QStringLiteral(" cannot be created."));
        endRun(false);
        return;
    }
    startPhase(Phase::Bridging);
}

void JoinRun::startPhase(Phase phase) {
    setPhase(phase);
    m_phaseJob = (phase == Phase::Bridging ? m_setup.bridge : m_setup.target).Job();
    // The parts are made to be joined: each keeps its sound's place (a
    // picture without sound gets silence of its length) and its shape in
    // one frame shape for all.
    const bool bridging = phase == Phase::Bridging;
    m_phaseJob.silenceWithoutSound = bridging;
    m_phaseJob.frameAspect = bridging ? m_frameAspect : 0;
    m_partsEnd = 0;
    // The joined file's times run on from part to part; its sound is laid on
    // them, so that no join moves it away from its picture.
    m_phaseJob.soundOnItsTimes = !bridging;
    // Each phase reports its own errors.
    clearJobError();
    m_k = 1;
    RunProgress& p = record();
    p.item = m_k;
    p.items = m_n;
    p.itemPercent = 0;
    p.overallValue = 0;
    p.overallMaximum = 100;
    p.overallPercent = 0;
    publish();
    if (phase == Phase::Bridging)
        bridgeStep();
    else
        finalConversion();
}

void JoinRun::bridgeStep() {
    RunProgress& p = record();
    p.overallValue = 0;
    p.overallMaximum = m_n * 100;
    p.overallPercent = 0;
    if (m_k > m_n || m_abort) {
        endBridging();
        return;
    }
    const int k = m_k;
    const ItemRecord& item = m_setup.items[static_cast<size_t>(k - 1)].item;
    p.item = k;
    p.items = m_n;
    p.phase = RunProgress::Phase::Preparing;
    p.itemPercent = 0;
    publish();
    const QString path = IntermediatePath(k);
    if (askOverwrite(path) != Overwrite::Write)
        return;
    const QString source = item.source;
    emit log(QStringLiteral(" - Opening ") + GetFileName(source));
    if (!openSource(source)) {
        // The item failed: what an earlier join left under its name is not
        // joined in its place.
        QFile::remove(path);
        ++m_k;
        schedule([this] { bridgeStep(); });
        return;
    }
    m_totalLength = static_cast<double>(LeadingNumber(m_engine.TotalLength()));
    ConversionJob job = m_phaseJob;
    job.source = source;
    job.output = path;
    p.phase = RunProgress::Phase::Bridging;
    p.name = GetFileName(source);
    publish();
    const ItemSpan span = ApplyItemRange(item, job, m_totalLength);
    setTags(job, k);
    job.timeOffset = kFirstPartAt + m_partsEnd;
    startConversion(std::move(job), QStringLiteral(" - Start bridging..."), span.start,
                    span.seconds);
}

void JoinRun::conversionEnded(bool skipped) {
    stopTimer();
    if (m_phase == Phase::Bridging) {
        const QString path = IntermediatePath(m_k);
        if (checkConversion(skipped))
            m_written.insert(path);
        else if (!skipped && !m_abort)
            QFile::remove(path);  // failed: nothing stale is joined
        // The next part begins where this one's picture ends (or its sound,
        // when it has no picture).
        if (!m_abort && QFileInfo(path).isFile()) {
            double seconds = ScanPictureSeconds(path, kScanMs);
            if (seconds <= 0)
                seconds = ScanMediaDuration(path, kScanMs);
            m_partsEnd += seconds;
        }
        ++m_k;
        schedule([this] { bridgeStep(); });
        return;
    }
    // Converting: the run ends.
    ++m_k;
    checkConversion(skipped);
    if (!m_abort && !errorReported())
        emit log(QStringLiteral(" - Done."));
    setPhase(Phase::None);
    endRun(true);
}

void JoinRun::endBridging() {
    stopTimer();
    if (!m_abort && !errorReported())
        emit log(QStringLiteral(" - Done."));
    if (m_abort) {
        setPhase(Phase::None);
        endRun(false);
        return;
    }
    m_fileTools = std::make_unique<cFileTools>();
    connect(m_fileTools.get(), &cFileTools::ProgressFileJoin, this, &JoinRun::onJoinProgress);
    connect(m_fileTools.get(), &cFileTools::Done, this, &JoinRun::onJoinDone);
    connect(m_fileTools.get(), &cFileTools::Error, this, &JoinRun::onJoinError);
    setPhase(Phase::Joining);
    m_fileTools->ResetFiles();
    m_joinedSeconds = 0;
    for (int i = 1; i <= m_n; ++i) {
        m_fileTools->FilesAdd(IntermediatePath(i));
        const qint64 ms = ProbeMediaLengthMs(IntermediatePath(i));
        if (ms > 0)
            m_joinedSeconds += static_cast<double>(ms) / 1000.0;
    }
    RunProgress& p = record();
    p.overallValue = 0;
    p.overallMaximum = m_n * 100;
    p.overallPercent = 0;
    p.phase = RunProgress::Phase::Joining;
    p.name.clear();
    m_fileTools->setBufferSize(bufferSize);
    m_fileTools->setDestinationFile(JoinedFile());
    m_written.insert(JoinedFile());
    publish();
    emit log(QStringLiteral(" - Start joining..."));
    // The join's loop runs from the event loop, not inside the engine's
    // done event.
    schedule([this] { runJoin(); });
}

void JoinRun::runJoin() {
    if (m_abort) {
        setPhase(Phase::None);
        endRun(false);
        return;
    }
    m_fileTools->JoinFiles();
}

void JoinRun::onJoinProgress(const QString& file, qint32 index, qint32 percent, qint64) {
    if (percent == 0)
        return;
    RunProgress& p = record();
    p.itemPercent = qBound(0, static_cast<int>(percent), 100);
    const int total = index * 100 + percent - 100;
    p.overallValue = total;
    p.overallMaximum = m_n * 100;
    p.overallPercent = RunTexts::TotalPercent(total, m_n);
    p.phase = RunProgress::Phase::Joining;
    p.name = GetFileName(file);
    p.caption = RunProgress::Caption::Percent;
    publish();
}

void JoinRun::onJoinDone() {
    if (m_abort) {
        setPhase(Phase::None);
        endRun(false);
        return;
    }
    // The final conversion starts once the join's loop has returned.
    schedule([this] { startPhase(Phase::Converting); });
}

void JoinRun::onJoinError(qint32 code, const QString& text) {
    QString line = text + QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
    // The part that is missing, by name.
    if (code == cFileTools::kSourceNotOpened && m_fileTools &&
        !m_fileTools->failedSource().isEmpty())
        line += QStringLiteral(": ") + m_fileTools->failedSource();
    if (code == cFileTools::kNoBufferSize) {  // a warning: the join goes on
        emit log(line);
        return;
    }
    stopTimer();
    setJobError();
    emit log(line);
    setPhase(Phase::None);
    // Without the end-of-job events: nothing was made. The caption keeps the
    // error.
    record().phase = RunProgress::Phase::Message;
    record().name = line;
    endRun(false, true);
}

void JoinRun::finalConversion() {
    RunProgress& p = record();
    p.overallValue = 0;
    p.overallMaximum = 100;
    p.overallPercent = 0;
    p.phase = RunProgress::Phase::Preparing;
    p.itemPercent = 0;
    publish();
    const QString target =
        m_setup.destination + ExpandJoinPattern(m_setup.pattern, m_setup.target.format(), now(),
                                                QLocale::system().dateFormat(QLocale::ShortFormat));
    const QString source = JoinedFile();
    if (askOverwrite(target) != Overwrite::Write)
        return;
    emit log(QStringLiteral(" - Opening ") + source);
    if (!openSource(source)) {
        // Nothing to convert: the run ends.
        conversionEnded(true);
        return;
    }
    // An MPEG stream joined from parts restarts its clock at each part, so
    // its header tells the last part's length only: the parts' sum holds.
    m_totalLength =
        qMax(static_cast<double>(LeadingNumber(m_engine.TotalLength())), m_joinedSeconds);
    ConversionJob job = m_phaseJob;
    job.source = source;
    job.output = target;
    p.phase = RunProgress::Phase::Finishing;
    publish();
    setTags(job, 1);
    startConversion(std::move(job), QStringLiteral(" - Start convert..."), 0, m_totalLength);
}

void JoinRun::conversionProgress(double percent) {
    RunProgress& p = record();
    int whole = static_cast<int>(std::floor(qBound(0.0, percent, 100.0)));
    p.caption = RunProgress::Caption::Percent;
    if (m_phase == Phase::Bridging) {
        p.itemPercent = whole;
        const int total = m_k * 100 + whole - 100;
        p.overallValue = total;
        p.overallMaximum = m_n * 100;
        p.overallPercent = RunTexts::TotalPercent(total, m_n);
        return;
    }
    // The joined file's own length (see finalConversion).
    if (m_totalLength > 0 && percent < 100)
        whole = static_cast<int>(qBound(1.0, std::floor(position() / m_totalLength * 100.0), 99.0));
    p.itemPercent = whole;
    p.overallValue = whole;
    p.overallMaximum = 100;
    p.overallPercent = whole;
}

void JoinRun::abortOther() {
    if (m_phase == Phase::Joining && m_fileTools)
        m_fileTools->Abort();
}
