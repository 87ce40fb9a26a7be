#pragma once

#include <QString>

#include <optional>
#include <utility>

// The decisions of the scenario editor's handlers and of the settings
// transfer, free of widgets.
namespace ScenarioRules {

// The video codec entry a destination format entry calls for: "Empty" when the
// entry's first three characters (blanks removed) are "MP3", "WAV" or "OGG",
// "As Default" for every other format.
QString VideoCodecForFormat(const QString& convertToEntry);

// The audio codec entry a destination format entry calls for, from the entry
// chosen now: that entry when the format can hold its codec (or the engine
// stores it as the format's own PCM variant), and for "As Default", "Empty"
// and "Same Audio Codec"; "As Default" (the format's own codec) otherwise.
QString AudioCodecForFormat(const QString& convertToEntry, const QString& audioCodecEntry);

// The manual X and Y a resolution entry sets, read from the text before the
// entry's first blank: "-1"/"-1" for a "Same" entry, the two sides of a
// lower-case "x" ("320x240 - ..." gives "320"/"240"), nothing otherwise
// ("As Default").
std::optional<std::pair<QString, QString>> ResolutionFromEntry(const QString& entry);

// Whether the Erase button is offered for a scenario: not for "A General",
// any name beginning with "A " (capital A and a blank), nor the two built-in
// format descriptions (MainFormat and entry 0 of FormatTable).
bool CanEraseScenario(const QString& name);

// Whether `name` (already trimmed) can name a scenario file inside the
// scenario folder: not empty, not "." or "..", no path separators, no
// characters that file systems refuse, no control characters.
bool IsValidScenarioName(const QString& name);

// The number at the start of a text, as the settings transfer reads number
// boxes: leading blanks, an optional sign, digits and an optional fraction
// ("-1" -> -1, "29.97 fps" -> 29.97, "" -> 0). `found` tells whether any digit
// was read.
double LeadingNumber(const QString& text, bool* found = nullptr);

// LeadingNumber rounded to a whole number (halves to the even neighbour) and
// kept within the 32-bit range.
int WholeNumber(const QString& text, bool* found = nullptr);

}  // namespace ScenarioRules
