#include "AddFiles.h"

#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

QByteArray sourceFile(const char* relative) {
    QFile f(QStringLiteral(VIDTROVE_SOURCE_DIR "/") + QLatin1String(relative));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative;
    return f.readAll();
}

// The extensions the add routine accepts: the patterns of its filter's first
// entry ("*.avi;*.avs;...").
QStringList acceptedExtensions() {
    const QStringList parts = SupportedFormatsFilter().split(QChar(0));
    QStringList extensions;
    for (const QString& pattern : parts.value(1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        extensions << pattern.mid(2).toLower();
    return extensions;
}

// "Open with" offers the program for the MIME types of its desktop entry:
// they are the types the shared MIME database gives the extensions the
// program accepts, no more (a type the database gives only refused
// extensions, an alias, or a sub-type of a listed type, offers nothing new
// or offers files that are then refused), and the effects scripts' type of
// the package's own.
TEST(DesktopEntry, OffersTheProgramForTheTypesItAccepts) {
    const QString entry = QString::fromUtf8(sourceFile("resources/desktop/vidtrove.desktop"));
    const QRegularExpressionMatch line =
        QRegularExpression(QStringLiteral("^MimeType=(.*)$"), QRegularExpression::MultilineOption)
            .match(entry);
    ASSERT_TRUE(line.hasMatch());
    const QStringList listed = line.captured(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), listed.size()) << "twice";

    // Types that share an extension with media files but are none.
    const QSet<QString> notMedia = {QStringLiteral("text/vnd.trolltech.linguist")};
    QMimeDatabase db;
    QStringList expected;
    for (const QString& extension : acceptedExtensions()) {
        if (extension == QLatin1String("avs")) {
            expected << QStringLiteral("text/x-avisynth");
            continue;
        }
        QSet<QString> types;
        for (const QMimeType& type : db.mimeTypesForFileName(QStringLiteral("x.") + extension))
            if (!notMedia.contains(type.name()))
                types << type.name();
        // Where the extension's types are a type and its sub-types (".ogg":
        // audio/ogg and audio/x-vorbis+ogg), the type offers the program for
        // the sub-types too.
        for (const QString& name : QSet<QString>(types)) {
            for (const QString& parent : db.mimeTypeForName(name).allAncestors())
                if (types.contains(parent))
                    types.remove(name);
        }
        expected += QStringList(types.begin(), types.end());
    }
    expected.removeDuplicates();
    expected.sort();
    QStringList sortedListed = listed;
    sortedListed.sort();
    EXPECT_EQ(sortedListed, expected);

    // Every name the database gives a listed type is one the program accepts
    // (a file manager offers the program for all of them), but for the few
    // that name no media of that type (a Blu-ray disc's index and playlist
    // files among the transport streams' names, ".ass" among AAC's).
    const QSet<QString> noMedia = {"ass", "cpi", "clpi", "mpl", "mpls", "bdm", "bdmv"};
    const QStringList accepted = acceptedExtensions();
    for (const QString& name : listed) {
        if (name == QLatin1String("text/x-avisynth"))
            continue;
        for (const QString& glob : db.mimeTypeForName(name).globPatterns()) {
            if (!glob.startsWith(QLatin1String("*.")))
                continue;
            const QString extension = glob.mid(2).toLower();
            EXPECT_TRUE(accepted.contains(extension) || noMedia.contains(extension))
                << name.toStdString() << " " << glob.toStdString();
        }
    }

    // Every listed type is the name the database knows it by (no alias).
    for (const QString& name : listed) {
        if (name == QLatin1String("text/x-avisynth"))
            continue;
        EXPECT_EQ(db.mimeTypeForName(name).name(), name) << name.toStdString();
    }
}

// The package's MIME file gives the effects scripts that type by their
// extension.
TEST(DesktopEntry, EffectsScriptsHaveATypeOfTheirOwn) {
    QXmlStreamReader xml(sourceFile("resources/desktop/vidtrove-mime.xml"));
    QString type;
    QStringList globs;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("mime-type"))
            type = xml.attributes().value(QLatin1String("type")).toString();
        else if (xml.name() == QLatin1String("glob"))
            globs << xml.attributes().value(QLatin1String("pattern")).toString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(type, "text/x-avisynth");
    EXPECT_EQ(globs, QStringList{"*.avs"});
    EXPECT_TRUE(CheckFormatSupported("/x/effects.avs"));
}

}  // namespace
