/*
 * Builds destination names by plain text replacement. MakeDestinationName expands the pattern with
 * ExpandNameTokens and lower-cases the result, and ExpandNameTokens gets the format's short name
 * from ConvertExtension.
 */
#include "DestinationNaming.h"

#include "Helpers.h"

QString ConvertExtension(const QString& convertToEntry, bool* found) {
    // Only the first " -" counts. For "AVI - Audio-Video Interleave" dash is 3, so left(3) gives
    // "AVI".
    const qsizetype dash = convertToEntry.indexOf(QLatin1String(" -"));
    if (found)
        *found = dash >= 0;
    return dash < 0 ? QString() : convertToEntry.left(dash);
}

QString ExpandNameTokens(const QString& text, qint64 number, const QString& fileNameCell,
                         const QString& convertToEntry) {
    QString out = text;
    out.replace(QLatin1String("[123]"), QString::number(number));
    // Later replaces also act on text put in by earlier ones, so a file name holding
    // "[source_extension]" is expanded again by the next line.
    out.replace(QLatin1String("[file_name]"), GetBaseName(fileNameCell));
    out.replace(QLatin1String("[source_extension]"), GetExtension(fileNameCell).toLower());
    bool found = false;
    const QString extension = ConvertExtension(convertToEntry, &found);
    if (found)
        out.replace(QLatin1String("[convert_extension]"), extension);
    return out;
}

QString MakeDestinationName(const QString& pattern, qint64 number, const QString& fileNameCell,
                            const QString& convertToEntry) {
    return ExpandNameTokens(pattern, number, fileNameCell, convertToEntry).toLower();
}
