/*
 * Plans a split and runs it one part at a time. PlanSplit turns the typed number into a part
 * length, a count, a bar maximum and the start seconds. Start checks the number, loads the
 * scenario, opens the source once and plans, then partStep converts one part per engine
 * conversion. Each done event reaches conversionEnded, which moves to the next part number and
 * start second and schedules ConvertTracks from the event loop; ConvertTracks starts the next part
 * or ends the run. conversionProgress maps the current part's percent onto an overall bar whose
 * maximum is about count × 100.
 */
#include "SplitJob.h"

#include "AppFolder.h"
#include "ConversionJob.h"
#include "DestinationNaming.h"
#include "Helpers.h"
#include "ItemRange.h"
#include "ItemRecord.h"
#include "ItemsGrid.h"
#include "Messages.h"
#include "ProductIdentity.h"
#include "RunChoices.h"
#include "VideoEngine.h"

#include <cmath>

namespace {
const QString kTooSmall = QStringLiteral("Source file length is to small.       ");

// std::nearbyint uses the current rounding mode; with the default mode halves go to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
qint64 evenRound(double value) {
    return static_cast<qint64>(std::nearbyint(value));
}
}  // namespace

QString SplitNumberError(SplitMode mode) {
    return mode == SplitMode::Parts
               ? QStringLiteral("Type the number of parts to split into: 1 or more.")
               : QStringLiteral("Type the length of each part in seconds: 1 or more.");
}

namespace {
// The number typed in a mode's box, or 0 when it gives no part.
double splitNumber(const QString& text) {
    // Text that is not a number, is not finite, or is below 1 gives 0. For example "abc", "0" and
    // "0.5" give 0, and " 2 " gives 2 because it is trimmed first.
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(number) && number >= 1 ? number : 0;
}
}  // namespace

SplitPlan PlanSplit(SplitMode mode, qint64 totalLength, const QString& numberText) {
    SplitPlan plan;
    const double number = splitNumber(numberText);
    if (number == 0) {
        plan.error = SplitNumberError(mode);
        return plan;
    }
    if (mode == SplitMode::Parts) {
        // For example, 100 seconds and "3" give a part length of 33, a bar maximum of 300, a count
        // of 3 and starts 0, 33, 66 and 99. The fourth start makes a last part of 1 second.
        plan.partLength = evenRound(static_cast<double>(totalLength) / number);
        // A number much larger than the length rounds the part length to 0, for example 3 seconds
        // and "10". That case is refused here.
        if (plan.partLength < 1) {
            plan.error = kTooSmall;
            return plan;
        }
        plan.barMaximum = static_cast<int>(evenRound(number * 100));
        plan.count = static_cast<int>(evenRound(number));
    } else {
        // A fractional entry is cut down, so "30.7" gives 30-second parts. A source of 30 seconds
        // or less then has nothing to split.
        plan.partLength = static_cast<qint64>(std::floor(number));
        if (totalLength <= plan.partLength) {
            plan.error = kTooSmall;
            return plan;
        }
        const double parts =
            static_cast<double>(totalLength) / static_cast<double>(plan.partLength);
        // For example, 100 seconds in 30-second parts gives 3.33 parts, so the bar maximum is 333,
        // the count is 3 and the starts are 0, 30, 60 and 90.
        plan.barMaximum = static_cast<int>(evenRound(parts * 100));
        plan.count = static_cast<int>(evenRound(parts));
    }
    for (qint64 s = 0; s < totalLength; s += plan.partLength) plan.starts << s;
    return plan;
}

SplitJob::SplitJob(ItemsGrid& grid, VideoEngine& engine, Messages& messages, QObject* parent)
    : ToolJob(engine, messages, parent), m_grid(grid) {}

QString SplitJob::PartPath(int p) const {
    return WithTrailingSlash(destination) + QString::number(p) + QLatin1Char('.') + m_extension;
}

void SplitJob::Start(int row, SplitMode mode, const QString& numberText) {
    if (running())
        return;
    destination = WithTrailingSlash(destination);
    m_errorShown = false;
    // The shared error flag is cleared for this run. checkConversion reads it to decide whether "
    // - Success." is logged.
    g_bJobError = false;
    m_row = row;
    // The run is marked as going before any check. Each early exit then goes through
    // endRun(false), which emits runEnded without the end-of-job events.
    beginRun();
    // A number that gives no part is told before anything is opened.
    if (splitNumber(numberText) == 0) {
        m_messages.Information(SplitNumberError(mode));
        endRun(false);
        return;
    }
    if (!loadScenario || !loadScenario(scenario)) {
        m_messages.Information(ScenarioNotLoadedText(scenario));
        endRun(false);
        return;
    }
    // Without a format callback, the extension comes from an empty entry.
    m_extension = ConvertExtension(destinationFormat ? destinationFormat() : QString());
    m_source = m_grid.CellText(m_row, COL_SOURCE);
    if (!openSource(m_source)) {
        endRun(false);
        return;
    }
    m_total = LeadingNumber(m_engine.TotalLength());
    m_plan = PlanSplit(mode, m_total, numberText);
    if (!m_plan.error.isEmpty()) {
        m_messages.Information(m_plan.error);
        endRun(false);
        return;
    }
    // Parts are numbered from 1, so the first file is D + "1." + the extension.
    m_p = 1;
    m_s = 0;
    emit totalCaptionChanged(QStringLiteral("Total (%1)").arg(m_plan.count));
    m_engine.setSourceFile(m_source);
    emit currentBarChanged(0, QStringLiteral("0 %"));
    // qMax keeps the bar maximum at 1 or more.
    emit totalBarChanged(0, qMax(1, m_plan.barMaximum), QStringLiteral("0 %"));
    partStep();
}

void SplitJob::partStep() {
    emit totalCaptionChanged(QStringLiteral("Total (%1/%2)").arg(m_p).arg(m_plan.count));
    const QString path = PartPath(m_p);
    // A part is never written over the file it is cut from.
    if (FileIdentity(path) == FileIdentity(m_source)) {
        g_bJobError = true;
        emit log(QStringLiteral("Cannot write over a source file: ") + path);
        conversionEnded(true);
        return;
    }
    // On No or Cancel, askOverwrite has already ended this part as skipped, so nothing more
    // happens here.
    if (!askOverwrite(path))
        return;
    m_engine.setConvertStart(static_cast<double>(m_s));
    m_engine.setConvertLength(static_cast<double>(m_plan.partLength));
    m_engine.setDestinationFile(path);
    emit currentBarChanged(0, QStringLiteral("0 %"));
    const QString name = GetFileName(m_source);
    emit log(QStringLiteral(" - Opening ") + name);
    emit currentCaptionChanged(QStringLiteral("Splitting - ") + ShortName(name));
    m_engine.setWriteTags(true);
    auto tag = [this](int column) {
        const QString text = m_grid.CellText(m_row, column);
        return expandTokens ? expandTokens(text, m_row) : text;
    };
    m_engine.setTagTitle(tag(COL_TAG_TITLE));
    m_engine.setTagAuthor(tag(COL_TAG_AUTH));
    m_engine.setTagComment(tag(COL_TAG_COMMENT));
    // The span for the time left is clipped to what remains of the source. For example, with 100
    // seconds, start 99 and parts of 33, the span is 1 second.
    startConversion(QStringLiteral(" - Start convert..."), static_cast<double>(m_s),
                    static_cast<double>(qMin(m_plan.partLength, m_total - m_s)));
}

void SplitJob::conversionEnded(bool skipped) {
    stopTimer();
    // The part number and start second move on before the check, so a skipped part is passed over
    // too. The next step waits for the event loop, not for this handler.
    ++m_p;
    m_s += m_plan.partLength;
    checkConversion(skipped);
    schedule([this] { ConvertTracks(); });
}

void SplitJob::ConvertTracks() {
    // Parts go on until the start second reaches the total or an abort is set, for example by
    // Cancel at the overwrite question.
    if (m_s < m_total && !m_abort) {
        partStep();
        return;
    }
    endRun(true);
}

void SplitJob::conversionProgress(double percent) {
    const int whole = static_cast<int>(std::floor(qBound(0.0, percent, 100.0)));
    emit currentBarChanged(whole, QString::number(whole) + QStringLiteral(" %"));
    // Finished parts count 100 each. For example, part 2 at 40 % gives 140 on a bar of 300.
    const int total = m_p * 100 + whole - 100;
    const QString totalText = ConversionJob::TotalPercentText(total, m_plan.count);
    emit totalBarChanged(total, qMax(1, m_plan.barMaximum), totalText);
    setCaptionFromTotal(totalText);
}
