/*
 * Turns a RunProgress record into the texts that windows and the command line show: the current
 * and total captions, the bar texts, the time left, the fps and the window caption. Each function
 * reads only the record or its arguments and builds a new string. None keeps state, so they can be
 * called in any order whenever a record is published.
 */
#include "RunProgress.h"

#include "Helpers.h"
#include "ProductIdentity.h"

#include <cmath>

namespace RunTexts {

QString ShortName(const QString& name) {
    // A name longer than 50 characters keeps its first 50 and gains "...", so a 60-character name
    // becomes 53 characters.
    return name.size() > 50 ? name.left(50) + QStringLiteral("...") : name;
}

QString CurrentCaption(const RunProgress& p) {
    using Phase = RunProgress::Phase;
    switch (p.phase) {
        case Phase::Ready:
            return QStringLiteral("Ready");
        case Phase::Preparing:
            return QStringLiteral("Preparing...");
        case Phase::Converting:
            return QStringLiteral("Converting - ") + ShortName(p.name);
        case Phase::Bridging:
            return QStringLiteral("Bridging - ") + ShortName(p.name);
        case Phase::Joining:
            // Joining has no name until the joined file is known, and shows "Joining..." until
            // then.
            return p.name.isEmpty() ? QStringLiteral("Joining...")
                                    : QStringLiteral("Joining - ") + p.name;
        case Phase::Finishing:
            return QStringLiteral("Finishing - This may take some time, please wait... ");
        case Phase::Splitting:
            return QStringLiteral("Splitting - ") + ShortName(p.name);
        case Phase::Burning:
        // Burning and Message show `name` as it stands, with no prefix and no cut to 50
        // characters.
        case Phase::Message:
            return p.name;
        case Phase::Finished:
            return QStringLiteral("Finished.");
        case Phase::Aborting:
            return QStringLiteral("Aborting...");
        case Phase::Aborted:
            return QStringLiteral("Aborted");
    }
    // Reached only when `phase` holds a value outside the enumerators, and the caption is then
    // empty.
    return QString();
}

QString TotalCaption(const RunProgress& p) {
    if (!p.totalCaption.isEmpty())
        return p.totalCaption;
    // For example, item 2 of 5 gives "Total (2/5)".
    return QStringLiteral("Total (%1/%2)").arg(p.item).arg(p.items);
}

QString ItemBarText(const RunProgress& p) {
    return QString::number(p.itemPercent) + QStringLiteral(" %");
}

QString OverallBarText(const RunProgress& p) {
    return QString::number(p.overallPercent) + QStringLiteral(" %");
}

namespace {
QString clock(qint64 seconds) {
    // Clamped to 0..INT32_MAX before narrowing to qint32, so a negative count shows as zero and a
    // huge one cannot wrap.
    return SecondsAsTimeString(static_cast<qint32>(qBound<qint64>(0, seconds, qint64(INT32_MAX))));
}
}  // namespace

QString TimeLeft(const RunProgress& p) {
    // No figure while it is not known.
    if (p.itemSecondsLeft < 0)
        return QStringLiteral("Time Left: ");
    return QStringLiteral("Time Left: ") + clock(p.itemSecondsLeft);
}

QString ListTimeLeft(const RunProgress& p) {
    // A run that is not running shows no list time, even if `listSecondsLeft` still holds a
    // figure.
    if (!p.running || p.listSecondsLeft < 0)
        return QString();
    return QStringLiteral("List: ") + clock(p.listSecondsLeft) + QStringLiteral(" left");
}

QString Fps(const RunProgress& p) {
    // A whole fps prints with no decimals ("FPS:25"), any other value with one decimal (23.976
    // gives "FPS:24.0").
    return QStringLiteral("FPS:") + QString::number(p.fps, 'f', p.fps == std::floor(p.fps) ? 0 : 1);
}

QString Caption(const RunProgress& p, const QString& current) {
    switch (p.caption) {
        case RunProgress::Caption::Unchanged:
            return current;
        case RunProgress::Caption::Percent:
            // The overall bar text goes in parentheses before the title, for example "(38 %) " and
            // then AppTitle().
            return QStringLiteral("(") + OverallBarText(p) + QStringLiteral(") ") + AppTitle();
        case RunProgress::Caption::Title:
            break;
    }
    // Caption::Title breaks out of the switch to here.
    return AppTitle();
}

int TotalPercent(int value, int items) {
    // With no items the answer is 0 rather than a division by zero.
    if (items <= 0)
        return 0;
    // `value` sums the per-item percents, and nearbyint rounds halves to even in the default
    // rounding mode: 250 over 4 items is 62.5, giving 62, while 350 over 4 is 87.5, giving 88.
    return static_cast<int>(std::nearbyint(static_cast<double>(value) / items));
}

QString TotalPercentText(int value, int items) {
    return QString::number(TotalPercent(value, items)) + QStringLiteral(" %");
}

}  // namespace RunTexts
