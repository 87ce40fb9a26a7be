/*
 * Holds the scenario editor's widget-free decisions: matching codecs to a chosen format, splitting
 * a resolution entry into X and Y, guarding scenario names, and reading leading numbers from
 * number boxes. The codec rules look entries up in ChoiceTable by their exact text. WholeNumber
 * builds on LeadingNumber, and both only report a number when digits were actually read.
 */
#include "ScenarioRules.h"

#include "ChoiceTable.h"
#include "Helpers.h"
#include "ProductIdentity.h"

#include <cmath>
#include <limits>

namespace ScenarioRules {

QString VideoCodecForFormat(const QString& convertToEntry) {
    // Example: "OGG Vorbis" gives "OGG" and returns "Empty". "MP 3 ..." gives "MP " and then "MP",
    // so it stays "As Default".
    QString head = convertToEntry.left(3);
    head.remove(QLatin1Char(' '));
    if (head == QLatin1String("MP3") || head == QLatin1String("WAV") ||
        head == QLatin1String("OGG"))
        return QStringLiteral("Empty");
    return QStringLiteral("As Default");
}

QString AudioCodecForFormat(const QString& convertToEntry, const QString& audioCodecEntry) {
    using namespace ChoiceTable;
    const FormatChoice* format = nullptr;
    // No break, so if two formats share a text the last one wins; an unmatched text leaves null
    // and keeps the chosen codec.
    for (const FormatChoice& f : Formats())
        if (f.text == convertToEntry)
            format = &f;
    const AudioCodecChoice* codec = nullptr;
    for (const AudioCodecChoice& c : AudioCodecs())
        if (c.text == audioCodecEntry)
            codec = &c;
    // The chosen codec is kept for an unknown format or codec, for the default, none and copy
    // encoders, and for any encoder the format lists.
    if (!format || !codec || codec->encoder == kDefault || codec->encoder == kNone ||
        codec->encoder == kCopy || format->audioEncoders.contains(codec->encoder))
        return audioCodecEntry;
    // A PCM codec also survives when the format lists one of its variants instead of the encoder
    // itself.
    for (const QString& variant : PcmVariants(codec->encoder))
        if (format->audioEncoders.contains(variant))
            return audioCodecEntry;
    // Falls back to the first audio codec entry, the list's default.
    return AudioCodecs().first().text;
}

std::optional<std::pair<QString, QString>> ResolutionFromEntry(const QString& entry) {
    const qsizetype blank = entry.indexOf(QLatin1Char(' '));
    // Only the text before the first blank counts. For "320x240 - QVGA" that is "320x240"; for "As
    // Default" it is "As".
    const QString head = blank < 0 ? entry : entry.left(blank);
    if (head == QLatin1String("Same"))
        return std::make_pair(QStringLiteral("-1"), QStringLiteral("-1"));
    const qsizetype x = head.indexOf(QLatin1Char('x'));
    if (x < 0)
        return std::nullopt;
    // The split is at the first lower-case x, so "320x" gives "320" and "", and "1280X720" gives
    // nothing.
    return std::make_pair(head.left(x), head.mid(x + 1));
}

bool CanEraseScenario(const QString& name) {
    if (name == QLatin1String("A General") || name.startsWith(QLatin1String("A ")))
        return false;
    if (name == MainFormat.Description)
        return false;
    // The size guard keeps front() from being called on an empty table.
    if (!FormatTable.empty() && name == FormatTable.front().Description)
        return false;
    return true;
}

bool IsValidScenarioName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (!IsValidFolderName(name))
        return false;
    for (QChar c : name) {
        // Each UTF-16 unit is tested: codes below 0x20 and DEL (0x7f) reject the name.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

double LeadingNumber(const QString& text, bool* found) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    bool digits = false;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (found)
        *found = digits;
    if (!digits)
        return 0;
    bool ok = false;
    // The slice runs from the sign to the last digit read: " +12.5kb" gives "+12.5" and so 12.5,
    // and ".5" gives 0.5.
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

int WholeNumber(const QString& text, bool* found) {
    const double value = LeadingNumber(text, found);
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // Clamped before the cast, which would be undefined out of range: "3000000000" gives
    // 2147483647.
    if (value <= lo)
        return std::numeric_limits<int>::min();
    if (value >= hi)
        return std::numeric_limits<int>::max();
    // nearbyint rounds halves to the even neighbour in the default mode.
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace ScenarioRules
