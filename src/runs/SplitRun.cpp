/*
 * Plans and runs the splitting of one item into numbered parts. PlanSplit turns the typed number
 * into part starts and lengths over the source's exact length. Start checks the number, opens the
 * source, plans the parts, sets up the progress record and calls partStep. Each part passes the
 * overwrite question and then startConversion. When the conversion ends, conversionEnded advances
 * `m_p` and schedules ConvertTracks from the event loop, which starts the next part or ends the
 * run.
 */
#include "SplitRun.h"

#include "AppFolder.h"
#include "DestinationNaming.h"
#include "Helpers.h"
#include "ItemRange.h"
#include "ItemRecord.h"
#include "VideoEngine.h"

#include <cmath>

namespace {
const QString kTooSmall = QStringLiteral("Source file length is to small.       ");

// nearbyint rounds halves to even in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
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
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    // Anything that is not a finite number of at least 1 ("", "abc", "0.5", "inf") gives 0,
    // meaning no part.
    return ok && std::isfinite(number) && number >= 1 ? number : 0;
}
}  // namespace

SplitPlan PlanSplit(SplitMode mode, double totalLength, const QString& numberText) {
    SplitPlan plan;
    const double number = splitNumber(numberText);
    if (number == 0) {
        plan.error = SplitNumberError(mode);
        return plan;
    }
    if (mode == SplitMode::Parts) {
        // The length of each part is rounded: 99.4 s in 3 parts gives 33 s. A total of 0.4 s in 1
        // part gives 0, which is too small.
        plan.partLength = evenRound(totalLength / number);
        if (plan.partLength < 1) {
            plan.error = kTooSmall;
            return plan;
        }
        // The bar counts 100 per part, and the count is the typed number rounded.
        plan.barMaximum = static_cast<int>(evenRound(number * 100));
        plan.count = static_cast<int>(evenRound(number));
    } else {
        // The typed length is floored, so "10.7" gives 10-second parts. Count and bar follow
        // total/length: 95 s gives 9.5, so the count is 10 and the bar maximum 950.
        plan.partLength = static_cast<qint64>(std::floor(number));
        const double parts = totalLength / static_cast<double>(plan.partLength);
        plan.barMaximum = static_cast<int>(evenRound(parts * 100));
        plan.count = static_cast<int>(evenRound(parts));
    }
    // Starts step by the part length from 0 while below the total, and each length is capped by
    // what remains. For 99.4 s in 33 s parts this gives starts 0, 33, 66, 99 and lengths 33, 33,
    // 33, 0.4.
    for (qint64 s = 0; static_cast<double>(s) < totalLength; s += plan.partLength) {
        plan.starts << s;
        plan.lengths << qMin(static_cast<double>(plan.partLength), totalLength - double(s));
    }
    // A tail of less than a second is no part of its own.
    if (plan.starts.size() > 1 && plan.lengths.last() < 1) {
        const double tail = plan.lengths.takeLast();
        plan.starts.removeLast();
        plan.lengths.last() += tail;
    }
    // Parts of a number of seconds: a source that is not longer than one
    // part (give or take less than a second) has nothing to split.
    if (mode == SplitMode::Seconds && plan.starts.size() < 2) {
        // The whole plan is reset, so no starts remain beside the error.
        plan = SplitPlan{};
        plan.error = kTooSmall;
    }
    return plan;
}

SplitRun::SplitRun(VideoEngine& engine, RunQuestions& questions, QObject* parent)
    : Run(engine, questions, parent) {}

QString SplitRun::PartPath(int p) const {
    // Parts are named by their number in the destination, so part 3 goes to
    // "<destination>/3.<extension>".
    return WithTrailingSlash(m_setup.destination) + QString::number(p) + QLatin1Char('.') +
           m_extension;
}

void SplitRun::Start(Setup setup, ItemsListModel* list) {
    // A Start while the run goes on is ignored.
    if (running())
        return;
    m_setup = std::move(setup);
    m_setup.destination = WithTrailingSlash(m_setup.destination);
    beginRun();
    // The item is held before any check, so each early return below lets it go through endRun.
    holdItems(list, {m_setup.item});
    // A number that gives no part is told before anything is opened.
    if (splitNumber(m_setup.numberText) == 0) {
        m_questions.Tell(SplitNumberError(m_setup.mode));
        endRun(false);
        return;
    }
    m_extension = ConvertExtension(m_setup.scenario.format());
    const QString source = m_setup.item.item.source;
    if (!openSource(source)) {
        endRun(false);
        return;
    }
    // The exact length: parts planned on a rounded one would leave the end
    // out.
    const double total = m_engine.TotalSeconds() > 0
                             ? m_engine.TotalSeconds()
                             : static_cast<double>(LeadingNumber(m_engine.TotalLength()));
    m_plan = PlanSplit(m_setup.mode, total, m_setup.numberText);
    if (!m_plan.error.isEmpty()) {
        m_questions.Tell(m_plan.error);
        endRun(false);
        return;
    }
    // `m_p` numbers parts from 1 and indexes `starts` and `lengths` as `m_p` - 1.
    m_p = 1;
    RunProgress& p = record();
    p.items = m_plan.count;
    p.itemPercent = 0;
    p.overallValue = 0;
    // qMax keeps the bar maximum at least 1.
    p.overallMaximum = qMax(1, m_plan.barMaximum);
    p.overallPercent = 0;
    partStep();
}

void SplitRun::partStep() {
    RunProgress& p = record();
    p.item = m_p;
    p.items = m_plan.count;
    const QString source = m_setup.item.item.source;
    const QString path = PartPath(m_p);
    // A part is never written over the file it is cut from.
    if (FileIdentity(path) == FileIdentity(source)) {
        setJobError();
        publish();
        emit log(QStringLiteral("Cannot write over a source file: ") + path);
        conversionEnded(true);
        return;
    }
    publish();
    // Skip and Cancel have already ended the conversion inside askOverwrite.
    if (askOverwrite(path) != Overwrite::Write)
        return;
    const double start = static_cast<double>(m_plan.starts.value(m_p - 1));
    const double length = m_plan.lengths.value(m_p - 1);
    ConversionJob job = m_setup.scenario.Job();
    job.source = source;
    job.output = path;
    job.start = start;
    job.length = length;
    p.itemPercent = 0;
    const QString name = GetFileName(source);
    emit log(QStringLiteral(" - Opening ") + name);
    p.phase = RunProgress::Phase::Splitting;
    p.name = name;
    publish();
    const ItemRecord& item = m_setup.item.item;
    // The item's tag texts have their name tokens expanded with the setup's index, the item's file
    // name and the format.
    auto tag = [this, &item](const QString& text) {
        return ExpandNameTokens(text, m_setup.index, item.fileName, m_setup.scenario.format());
    };
    job.writeTags = true;
    job.title = tag(item.tagTitle);
    job.author = tag(item.tagAuthor);
    job.comment = tag(item.tagComment);
    startConversion(std::move(job), QStringLiteral(" - Start convert..."), start, length);
}

void SplitRun::conversionEnded(bool skipped) {
    stopTimer();
    ++m_p;
    checkConversion(skipped);
    // The next step runs from the event loop, not inside this handler, so the stack does not grow
    // from part to part.
    schedule([this] { ConvertTracks(); });
}

void SplitRun::ConvertTracks() {
    // Parts continue while any remain and the run was not aborted. Otherwise endRun(true) lets the
    // owner run its end-of-job events.
    if (m_p <= m_plan.starts.size() && !m_abort) {
        partStep();
        return;
    }
    endRun(true);
}

void SplitRun::conversionProgress(double percent) {
    setItemPercent(percent);
    RunProgress& p = record();
    // The overall value is 100 per finished part plus the current percent: part 3 at 40 % gives
    // 240, and over 4 parts TotalPercent gives 60.
    const int total = m_p * 100 + p.itemPercent - 100;
    p.overallValue = total;
    p.overallMaximum = qMax(1, m_plan.barMaximum);
    p.overallPercent = RunTexts::TotalPercent(total, m_plan.count);
    p.caption = RunProgress::Caption::Percent;
}
