/*
 * Computes what the burner window shows (the list's playing time, a drive's speed list, capacity
 * and state texts) and runs an audio CD in two phases. Start checks the chosen drive and speed,
 * puts fixed WAV settings on the engine, and lets a ConversionJob convert every grid row into the
 * temporary folder; the job's itemFinished events mark in m_made which rows' WAVs exist. When the
 * job's runEnded arrives, conversionEnded adds those WAVs as tracks, and StartBurn checks the
 * drive again and starts the burner. The burner's events reach the bars only in State::Burning,
 * and a finished or failed burn returns to State::Idle.
 */
#include "CdBurnRun.h"

#include "AudioCdBurner.h"
#include "ConversionJob.h"
#include "Helpers.h"
#include "ItemRecord.h"
#include "ItemsGrid.h"
#include "Messages.h"
#include "VideoEngine.h"

#include <QDir>

#include <cmath>

namespace {
constexpr int kCdMinutes = 80;
}

// Sums the time column of rows 1 to Rows() in seconds. For 4830 s the minutes are 80.5: the shown
// figure rounds to 80 (halves to even), yet tooBig is set, since the test uses the unrounded
// minutes.
CdDataSize MeasureCdData(const ItemsGrid& grid) {
    CdDataSize size;
    size.files = grid.Rows();
    qint64 seconds = 0;
    for (int row = 1; row <= size.files; ++row)
        seconds += TimeStringAsSeconds(grid.CellText(row, COL_TIME));
    size.minutes = static_cast<double>(seconds) / 60.0;
    const auto rounded = static_cast<qint64>(std::nearbyint(size.minutes));
    // The bar value is capped at 83, however long the list.
    size.barValue = static_cast<int>(qMin<qint64>(rounded, 83));
    size.tooBig = size.minutes > kCdMinutes;
    size.text =
        size.tooBig
            ? QStringLiteral("Data is to big (more then 80 min). Please remove some tracks.")
            : QStringLiteral("Data Size: %1 files, %2 Min / %3 Min.")
                  .arg(size.files)
                  .arg(rounded)
                  .arg(kCdMinutes);
    return size;
}

// Speeds are read at indexes 1 to SpeedCount(drive). "Max." with kCdMaxSpeed is appended even when
// the drive reports no speeds.
QList<CdSpeedEntry> CdSpeedEntries(AudioCdBurner& burner, QChar drive) {
    QList<CdSpeedEntry> entries;
    const int count = burner.SpeedCount(drive);
    for (int i = 1; i <= count; ++i) {
        const int speed = burner.Speed(i);
        entries.append({QStringLiteral("%1 KB/s (%2x)").arg(speed).arg(speed / 176), speed});
    }
    entries.append({QStringLiteral("Max."), kCdMaxSpeed});
    return entries;
}

// The minutes are rounded to the nearest whole number, with halves to even.
QString CdCapacityText(qint64 capacity) {
    return QString::number(static_cast<qint64>(
               std::nearbyint(static_cast<double>(capacity) / 153535.0 / 60.0))) +
           QStringLiteral(" Min");
}

QString CdStateText(const QString& state) {
    return state.isEmpty() ? QStringLiteral("OK - Ready to be burn.") : state;
}

CdBurnRun::CdBurnRun(ItemsGrid& grid, VideoEngine& engine, AudioCdBurner& burner,
                     Messages& messages, QObject* parent)
    : QObject(parent),
      m_grid(grid),
      m_engine(engine),
      m_burner(burner),
      m_messages(messages),
      m_job(std::make_unique<ConversionJob>(grid, engine, messages)) {
    // The job's captions, bars and log lines pass through unchanged, so the window only needs to
    // listen to this object.
    ConversionJob* job = m_job.get();
    connect(job, &ConversionJob::log, this, &CdBurnRun::log);
    connect(job, &ConversionJob::totalCaptionChanged, this, &CdBurnRun::totalCaptionChanged);
    connect(job, &ConversionJob::currentCaptionChanged, this, &CdBurnRun::currentCaptionChanged);
    connect(job, &ConversionJob::currentBarChanged, this, &CdBurnRun::currentBarChanged);
    connect(job, &ConversionJob::totalBarChanged, this, &CdBurnRun::totalBarChanged);
    connect(job, &ConversionJob::itemFinished, this,
            [this](int row, ConversionJob::ItemOutcome outcome, const QString& detail) {
                // Rows outside the list built by Start are ignored; m_wavs and m_made are indexed
                // from 0 for row 1.
                if (row < 1 || row > m_wavs.size())
                    return;
                switch (outcome) {
                    case ConversionJob::ItemOutcome::Converted:
                        // The job's detail becomes the row's WAV path, replacing the path that
                        // Start put there.
                        m_wavs[row - 1] = detail;
                        m_made[row - 1] = true;
                        break;
                    case ConversionJob::ItemOutcome::Skipped:
                        // "No" at the overwrite question keeps the WAV there; a
                        // source that is not there made none.
                        m_made[row - 1] = detail.isEmpty();
                        break;
                    // Any other outcome leaves the row without a track.
                    default:
                        m_made[row - 1] = false;
                }
            });
    connect(job, &ConversionJob::runEnded, this, &CdBurnRun::conversionEnded);

    // Every burner handler does nothing outside State::Burning; the step events only log and set
    // the caption.
    connect(&m_burner, &AudioCdBurner::BurnProgress, this, &CdBurnRun::OnProgress);
    connect(&m_burner, &AudioCdBurner::CachingTrack, this,
            [this] { OnStep(QStringLiteral("Caching track...")); });
    connect(&m_burner, &AudioCdBurner::WritingTrack, this,
            [this] { OnStep(QStringLiteral("Writing track...")); });
    connect(&m_burner, &AudioCdBurner::ClosingTrack, this,
            [this] { OnStep(QStringLiteral("Closing track...")); });
    connect(&m_burner, &AudioCdBurner::ClosingSession, this,
            [this] { OnStep(QStringLiteral("Closing session...")); });
    connect(&m_burner, &AudioCdBurner::BurnDone, this, &CdBurnRun::OnDone);
    connect(&m_burner, &AudioCdBurner::BurnError, this, &CdBurnRun::OnError);
}

CdBurnRun::~CdBurnRun() = default;

void CdBurnRun::SetCdAudioSettings(VideoEngine& engine) {
    engine.setConvertTo(13);  // "WAV - Waveform Audio Format"
    engine.setVideoCodec(2);  // "Empty": no picture
    engine.setVideoResolution(1);
    engine.setVideoRate(1);
    engine.setVideoAspect(1);
    engine.setVideoFPS(1);
    engine.setAudioCodec(1);
    engine.setAudioRate(1);
    engine.setAudioSampleRate(44100);
    engine.setAudioChannels(2);  // "Stereo"
}

// The whole file name is lower-cased and ".wav" is appended to it: "Song.MP3" gives
// "song.mp3.wav".
QString CdBurnRun::WavName(const QString& fileName) {
    return fileName.toLower() + QStringLiteral(".wav");
}

void CdBurnRun::setState(State state) {
    m_state = state;
    emit stateChanged(state);
}

// Both callbacks may be unset: a missing selectedDrive counts as no drive, and a missing
// selectedSpeed counts as speed -1.
QString CdBurnRun::driveProblem() const {
    const QChar drive = selectedDrive ? selectedDrive() : QChar();
    if (drive.isNull())
        return QStringLiteral("There is no CD writer to burn with.");
    if ((selectedSpeed ? selectedSpeed() : -1) < 0)
        return QStringLiteral("No writing speed is chosen.");
    return {};
}

void CdBurnRun::Start() {
    // A second Start while converting or burning is ignored.
    if (m_state != State::Idle)
        return;
    // Converting is of no use when nothing can be burned afterwards.
    const QString problem = driveProblem();
    if (!problem.isEmpty()) {
        emit log(problem);
        m_messages.Information(problem);
        return;
    }
    // selectedDrive is set at this point, since driveProblem found a drive through it.
    if (readyToBurn && !readyToBurn(selectedDrive(), true))
        return;
    // WAV names are joined directly to the folder name, so the folder must end in "/".
    if (!tempFolder.endsWith(QLatin1Char('/')))
        tempFolder += QLatin1Char('/');
    MakeFolder(tempFolder);
    const int rows = m_grid.Rows();
    m_wavs.clear();
    m_made.clear();
    // Each row gets its expected WAV path and false up front, so both lists have one entry per row
    // before any itemFinished arrives.
    for (int row = 1; row <= rows; ++row) {
        m_wavs.append(tempFolder + WavName(m_grid.CellText(row, COL_FILE)));
        m_made.append(false);
    }
    SetCdAudioSettings(m_engine);
    m_job->destination = tempFolder;
    ItemsGrid* grid = &m_grid;
    // The job names each row's output the way WavName does, so the paths in m_wavs match the files
    // it writes.
    m_job->destinationName = [grid](int row) { return WavName(grid->CellText(row, COL_FILE)); };
    m_job->lastErrorFile = lastErrorFile;
    // The state becomes Converting before Run, so an AskAbort during the conversion reaches the
    // job.
    setState(State::Converting);
    m_job->Run();
}

bool CdBurnRun::AskAbort(QWidget* owner) {
    // While the disc is written there is nothing to abort.
    if (m_state != State::Converting)
        return false;
    return m_job->AskAbort(owner);
}

void CdBurnRun::DeleteTempFiles() {
    // An empty folder name is skipped, since QDir would take it for the working directory.
    if (tempFolder.isEmpty())
        return;
    QDir folder(tempFolder);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(name);
}

// "Ready." is shown first; on an abort it is replaced by "Aborted", the WAVs are deleted and
// nothing is burned.
void CdBurnRun::conversionEnded(bool aborted) {
    emit currentCaptionChanged(QStringLiteral("Ready."));
    if (aborted) {
        emit currentCaptionChanged(QStringLiteral("Aborted"));
        DeleteTempFiles();
        setState(State::Idle);
        return;
    }
    // The tracks in list order; an item that made no WAV is left out.
    m_burner.ClearTracks();
    for (int i = 0; i < m_wavs.size(); ++i) {
        // A row is left out when it made no WAV or the burner refused its WAV. The burner's reason
        // is asked for only in the case of a refused WAV.
        if (!m_made[i] || !m_burner.AddTrack(m_wavs[i])) {
            const QString why = m_made[i] ? m_burner.LastRefusal() : QString();
            emit log(QStringLiteral("Cannot add ") + m_wavs[i] +
                     (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
        }
    }
    StartBurn();
}

void CdBurnRun::StartBurn() {
    // When no track was added, for example because every row failed, the run ends here.
    if (m_burner.TrackCount() <= 0) {
        setState(State::Idle);
        m_messages.Information(QStringLiteral("Nothing to burn."));
        return;
    }
    // The drive and speed are read again, since they may have changed while the rows were
    // converting.
    const QString problem = driveProblem();
    if (!problem.isEmpty()) {
        setState(State::Idle);
        emit log(problem);
        m_messages.Information(problem);
        return;
    }
    m_drive = selectedDrive();
    if (readyToBurn && !readyToBurn(m_drive, false)) {
        setState(State::Idle);
        emit log(QStringLiteral("Nothing was burned."));
        return;
    }
    // Setting m_lastTrack to 0 makes the first progress event with any track number update the
    // overall bar.
    m_tracks = m_burner.TrackCount();
    m_lastTrack = 0;
    emit totalBarChanged(0, m_tracks, QStringLiteral("0 %"));
    m_burner.BurnOption = true;
    // The state is set before Burn, so burner events emitted from inside Burn already pass the
    // handlers' guard.
    setState(State::Burning);
    emit totalCaptionChanged(QStringLiteral("Burning... please wait."));
    m_burner.Burn(m_drive, selectedSpeed());
}

void CdBurnRun::OnProgress(qint16 percent, qint16 track) {
    if (m_state != State::Burning)
        return;
    emit currentBarChanged(percent, QString::number(percent) + QStringLiteral(" %"));
    // The overall bar counts finished tracks: progress on track 3 of 5 sets 2 of 5 and "40 %", and
    // track 0 counts as 0.
    if (track != m_lastTrack) {
        // The tracks written so far on the overall bar.
        emit totalBarChanged(
            qMax(0, track - 1), m_tracks,
            QString::number(100 * qMax(0, track - 1) / qMax(1, m_tracks)) + QStringLiteral(" %"));
        emit currentCaptionChanged(QStringLiteral("Files: %1/%2").arg(track).arg(m_tracks));
        m_lastTrack = track;
    }
}

void CdBurnRun::OnStep(const QString& text) {
    if (m_state != State::Burning)
        return;
    emit log(text);
    emit currentCaptionChanged(text);
}

void CdBurnRun::OnDone() {
    if (m_state != State::Burning)
        return;
    emit totalBarChanged(m_tracks, m_tracks, QStringLiteral("100 %"));
    emit currentBarChanged(100, QStringLiteral("100 %"));
    // For a drive that writes an image, the image file's name is logged.
    if (m_burner.WritesImage(m_drive))
        emit log(QStringLiteral(" - Disc image: ") + m_burner.ImageFile());
    emit log(QStringLiteral("Finished."));
    emit currentCaptionChanged(QStringLiteral("Finished."));
    m_burner.EjectTray(m_drive);
    setState(State::Idle);
    emit totalCaptionChanged(QStringLiteral("Ready."));
    emit discFinished();
}

void CdBurnRun::OnError(int code, const QString& text) {
    if (m_state != State::Burning)
        return;
    // For text "no disc" and code 5, the message is "Error:no disc(5)".
    const QString message = QStringLiteral("Error:") + text + QLatin1Char('(') +
                            QString::number(code) + QLatin1Char(')');
    emit log(message);
    emit currentCaptionChanged(message);
    // Unlike an abort, a failed burn leaves the WAVs in the temporary folder.
    setState(State::Idle);
    emit totalCaptionChanged(QStringLiteral("Ready."));
}
