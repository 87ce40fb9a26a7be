#pragma once

#include <QString>

// Destination file names and tag texts from a pattern with four tokens:
// "[123]" (the number given, for the conversion run the item's row),
// "[file_name]" (the base name of the item's file-name cell),
// "[source_extension]" (that cell's extension in lower case) and
// "[convert_extension]" (the destination format entry's text before its first
// " -", e.g. "AVI" for "AVI - Audio-Video Interleave").

// The destination format's short name, or nothing (the empty text and
// `found` false) when the entry holds no " -".
QString ConvertExtension(const QString& convertToEntry, bool* found = nullptr);

// Replaces the four tokens in `text`, in this order and each everywhere with
// exact case: [123], [file_name], [source_extension], [convert_extension]. A
// token whose value cannot be made (a format entry without " -") stays.
QString ExpandNameTokens(const QString& text, qint64 number, const QString& fileNameCell,
                         const QString& convertToEntry);

// The destination file name: the pattern's tokens replaced, then the whole
// name in lower case ("[file_name]_[123].[convert_extension]" for My.Holiday.avi
// in row 2 as MP4 gives "myholiday_2.mp4").
QString MakeDestinationName(const QString& pattern, qint64 number, const QString& fileNameCell,
                            const QString& convertToEntry);
