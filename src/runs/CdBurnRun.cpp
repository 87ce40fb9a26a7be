/*
 * Converts a list's items to CD-audio WAV files in a temporary folder through the inherited
 * conversion run, then hands the WAVs that were made to the burner as tracks and burns them. Start
 * checks the drive, the speed and, for an image writer, the total length before any converting.
 * The itemFinished handler keeps, per item, where its WAV is (m_wavs), whether it exists (m_made)
 * and which files this run wrote (m_written). allConverted adds the tracks and calls StartBurn.
 * The burner's signals then update the shared progress record; each is ignored outside the Burning
 * state, and every path ends back in Idle.
 */
#include "CdBurnRun.h"

#include "AppFolder.h"
#include "AudioCdBurner.h"
#include "ChoiceTable.h"
#include "Helpers.h"
#include "ItemRecord.h"
#include "ItemsListModel.h"
#include "VideoEngine.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {
// The limit for the data size text and the tooBig flag, in minutes.
constexpr int kCdMinutes = 80;
}

CdDataSize MeasureCdData(const ItemsListModel& items) {
    CdDataSize size;
    size.files = items.count();
    qint64 seconds = 0;
    // Sums every item's time in whole seconds. For example, 5,100 s gives 85 minutes: the bar
    // shows 83 and the list counts as too big.
    for (const ItemRecord& item : items.items()) seconds += TimeStringAsSeconds(item.time);
    size.minutes = static_cast<double>(seconds) / 60.0;
    const auto rounded = static_cast<qint64>(std::nearbyint(size.minutes));
    // The bar never goes past 83, however long the list.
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

QList<CdSpeedEntry> CdSpeedEntries(AudioCdBurner& burner, QChar drive) {
    QList<CdSpeedEntry> entries;
    const int count = burner.SpeedCount(drive);
    // The burner numbers its speeds from 1. A speed of 1764 shows as "1764 KB/s (10x)" because of
    // integer division by 176. "Max." is appended even when the drive reports no speeds.
    for (int i = 1; i <= count; ++i) {
        const int speed = burner.Speed(i);
        entries.append({QStringLiteral("%1 KB/s (%2x)").arg(speed).arg(speed / 176), speed});
    }
    entries.append({QStringLiteral("Max."), kCdMaxSpeed});
    return entries;
}

QString CdCapacityText(qint64 capacity) {
    // For example, a capacity of 736,968,000 divides to 4800, then to 80, giving "80 Min".
    return QString::number(static_cast<qint64>(
               std::nearbyint(static_cast<double>(capacity) / 153535.0 / 60.0))) +
           QStringLiteral(" Min");
}

QString CdStateText(const QString& state) {
    return state.isEmpty() ? QStringLiteral("OK - Ready to be burn.") : state;
}

CdBurnRun::CdBurnRun(VideoEngine& engine, AudioCdBurner& burner, RunQuestions& questions,
                     QObject* parent)
    : ConversionRun(engine, questions, parent), m_burner(burner) {
    // Item indexes are 1-based. An index outside m_wavs (for example, when no Start has filled it)
    // is ignored.
    connect(this, &ConversionRun::itemFinished, this,
            [this](int index, ConversionRun::ItemOutcome outcome, const QString& detail) {
                if (index < 1 || index > m_wavs.size())
                    return;
                switch (outcome) {
                    case ItemOutcome::Converted:
                        // For a converted item, detail is the WAV's path. It replaces the planned
                        // path, and the file is remembered for deletion.
                        m_wavs[index - 1] = detail;
                        m_made[index - 1] = true;
                        m_written.insert(detail);
                        break;
                    case ItemOutcome::Skipped:
                        // "No" at the overwrite question keeps the WAV there
                        // (under the name the item took); a source that is
                        // not there made none.
                        m_made[index - 1] = detail.isEmpty();
                        if (detail.isEmpty())
                            m_wavs[index - 1] = OutputPath(index);
                        break;
                    default:
                        // Any other outcome gives no track for this item.
                        m_made[index - 1] = false;
                }
            });

    // Each handler checks the state, so burner signals outside a burn of this run change nothing.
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

ConversionJob CdBurnRun::CdAudioJob() {
    ConversionJob job;
    job.format = ChoiceTable::FormatNamed(QStringLiteral("WAV - Waveform Audio Format"));
    job.videoCodec = ChoiceTable::VideoCodecNamed(QStringLiteral("Empty"));  // no picture
    // CD audio's sample rate and channel count; the empty video codec leaves the picture out.
    job.audioSampleRate = 44100;
    job.audioChannels = 2;
    return job;
}

QString CdBurnRun::WavName(const QString& fileName) {
    // The source name, lowercased, plus ".wav": "Song.MP3" becomes "song.mp3.wav".
    return fileName.toLower() + QStringLiteral(".wav");
}

void CdBurnRun::setState(State state) {
    m_state = state;
    // Emitted on every call, even when the state is unchanged.
    emit stateChanged(state);
}

QString CdBurnRun::driveProblem() const {
    // Checked both before converting and again before burning.
    if (m_choice.drive.isNull())
        return QStringLiteral("There is no CD writer to burn with.");
    if (m_choice.speed < 0)
        return QStringLiteral("No writing speed is chosen.");
    return {};
}

void CdBurnRun::Start(ItemsListModel& list, const Choice& choice) {
    // A second Start while converting or burning does nothing.
    if (m_state != State::Idle)
        return;
    m_choice = choice;
    // Converting is of no use when nothing can be burned afterwards.
    const QString problem = driveProblem();
    if (!problem.isEmpty()) {
        emit log(problem);
        m_questions.Tell(problem);
        return;
    }
    // A disc image has room for 99:59:74 (the two seconds before the first
    // track included): a list longer than that is known now, before hours
    // of converting.
    if (m_burner.WritesImage(m_choice.drive)) {
        // The count starts at 2 for the seconds before the first track. The message later
        // subtracts them again, so it shows only the items' own length.
        qint64 seconds = 2;
        for (const ItemRecord& item : list.items()) seconds += TimeStringAsSeconds(item.time);
        if (seconds * kCdSectorsPerSecond > kCdLastAddressableSectors) {
            const QString tooLong =
                QStringLiteral(
                    "The items last %1, more than a disc image holds: an audio CD (and its CUE "
                    "sheet) counts at most to 99:59:74. Remove some items.")
                    .arg(SecondsAsTimeString(static_cast<qint32>(seconds - 2)));
            emit log(tooLong);
            m_questions.Tell(tooLong);
            return;
        }
    }
    // The callback is optional; when it refuses, Start ends before anything is converted or any
    // folder is made.
    if (readyToBurn && !readyToBurn(m_choice.drive, true))
        return;
    // Stored with the trailing slash because the WAV paths are built by plain concatenation.
    const QString tempFolder = WithTrailingSlash(m_choice.tempFolder);
    m_choice.tempFolder = tempFolder;
    MakeFolder(tempFolder);
    Setup setup;
    setup.items = Snapshot(list);
    setup.destination = tempFolder;
    setup.job = CdAudioJob();
    setup.outputName = [](const ItemRecord& item, int) { return WavName(item.fileName); };
    m_wavs.clear();
    m_made.clear();
    // One planned path and one "not made" flag per snapshot item, so the handler's indexes line up
    // with the list order.
    for (const RunItem& i : setup.items) {
        m_wavs.append(tempFolder + WavName(i.item.fileName));
        m_made.append(false);
    }
    // Set before the run starts, since AskAbort only asks while Converting.
    setState(State::Converting);
    ConversionRun::Start(std::move(setup), &list);
}

bool CdBurnRun::AskAbort() {
    // Once burning has begun, this gives false without asking.
    if (m_state != State::Converting)
        return false;
    return Run::AskAbort();
}

void CdBurnRun::DeleteTempFiles() {
    // Only WAVs that this run converted are removed; WAVs that were kept after a "No" stay.
    for (const QString& path : std::as_const(m_written)) {
        // Only a file: what came to the name since is not ours to remove.
        if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink())
            QFile::remove(path);
    }
    m_written.clear();
}

void CdBurnRun::allConverted() {
    // An aborted run deletes its WAVs and ends without burning.
    if (m_abort) {
        DeleteTempFiles();
        setState(State::Idle);
        endRun(false);
        return;
    }
    // The tracks in list order; an item that made no WAV is left out.
    m_burner.ClearTracks();
    for (int i = 0; i < m_wavs.size(); ++i) {
        // For an item with no WAV, AddTrack is never called and no reason is shown; a refused
        // track shows the burner's reason.
        if (!m_made[i] || !m_burner.AddTrack(m_wavs[i])) {
            const QString why = m_made[i] ? m_burner.LastRefusal() : QString();
            emit log(QStringLiteral("Cannot add ") + m_wavs[i] +
                     (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
        }
    }
    // Runs even when no track was added; StartBurn then reports that there is nothing to burn.
    StartBurn();
}

void CdBurnRun::ended(bool error) {
    // The burner's messages stay in the caption.
    record().totalCaption = QStringLiteral("Ready.");
    setState(State::Idle);
    // Every end of a burn, done or failed, goes through here, so the state returns to Idle before
    // endRun.
    endRun(!error, true);
}

void CdBurnRun::StartBurn() {
    RunProgress& p = record();
    p.phase = RunProgress::Phase::Message;
    p.name = QStringLiteral("Ready.");
    // Each failure here ends the run as an error, without burning.
    if (m_burner.TrackCount() <= 0) {
        m_questions.Tell(QStringLiteral("Nothing to burn."));
        ended(true);
        return;
    }
    const QString problem = driveProblem();
    if (!problem.isEmpty()) {
        emit log(problem);
        m_questions.Tell(problem);
        ended(true);
        return;
    }
    if (readyToBurn && !readyToBurn(m_choice.drive, false)) {
        emit log(QStringLiteral("Nothing was burned."));
        ended(true);
        return;
    }
    // More than the disc holds: said, as the window's data size does; the
    // burner refuses what it cannot write.
    const qint64 capacity = m_burner.DiscCapacity(m_choice.drive);
    // A partial second counts as a whole one. When the capacity is 0 or less, the check is
    // skipped; an overlong burn is only warned about and still starts.
    const qint64 seconds =
        (m_burner.TrackSectors() + kCdSectorsPerSecond - 1) / kCdSectorsPerSecond;
    if (capacity > 0 && seconds > capacity / 153535) {
        const QString warning =
            QStringLiteral("The tracks last %1, more than the %2 minutes the disc holds.")
                .arg(SecondsAsTimeString(static_cast<qint32>(seconds)))
                .arg(capacity / 153535 / 60);
        emit log(warning);
        m_questions.Tell(warning);
    }
    m_tracks = m_burner.TrackCount();
    // Zero, so that the first progress event for track 1 sets the "Files" caption.
    m_lastTrack = 0;
    p.overallValue = 0;
    p.overallMaximum = m_tracks;
    p.overallPercent = 0;
    p.phase = RunProgress::Phase::Burning;
    p.name = QStringLiteral("Ready.");
    p.totalCaption = QStringLiteral("Burning... please wait.");
    p.caption = RunProgress::Caption::Title;
    m_burner.BurnOption = true;
    setState(State::Burning);
    publish();
    // From here the burner's signals drive the progress until OnDone or OnError.
    m_burner.Burn(m_choice.drive, m_choice.speed);
}

void CdBurnRun::OnProgress(qint16 percent, qint16 track) {
    if (m_state != State::Burning)
        return;
    RunProgress& p = record();
    p.itemPercent = qBound(0, static_cast<int>(percent), 100);
    if (track != m_lastTrack) {
        // The tracks written so far on the overall bar.
        const int written = qMax(0, track - 1);
        p.overallValue = written;
        p.overallMaximum = m_tracks;
        p.overallPercent = 100 * written / qMax(1, m_tracks);
        p.name = QStringLiteral("Files: %1/%2").arg(track).arg(m_tracks);
        m_lastTrack = track;
    }
    publish();
}

void CdBurnRun::OnStep(const QString& text) {
    if (m_state != State::Burning)
        return;
    emit log(text);
    record().name = text;
    publish();
}

void CdBurnRun::OnDone() {
    if (m_state != State::Burning)
        return;
    RunProgress& p = record();
    // Both bars are filled to the end even if the last progress event did not reach 100.
    p.overallValue = m_tracks;
    p.overallMaximum = m_tracks;
    p.overallPercent = 100;
    p.itemPercent = 100;
    if (m_burner.WritesImage(m_choice.drive))
        emit log(QStringLiteral(" - Disc image: ") + m_burner.ImageFile());
    emit log(QStringLiteral("Finished."));
    m_burner.EjectTray(m_choice.drive);
    // Set before ended() so that the finished phase is what the last publish shows.
    p.phase = RunProgress::Phase::Finished;
    ended(false);
}

void CdBurnRun::OnError(int code, const QString& text) {
    if (m_state != State::Burning)
        return;
    // For example, code 5 with text "No disc" gives "Error:No disc(5)".
    const QString message = QStringLiteral("Error:") + text + QLatin1Char('(') +
                            QString::number(code) + QLatin1Char(')');
    emit log(message);
    // Marks the job as failed before ended(true), and keeps the message as the shown name.
    setJobError();
    record().phase = RunProgress::Phase::Message;
    record().name = message;
    ended(true);
}
