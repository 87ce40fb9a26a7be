/*
 * Implements the common dialogs with Qt's QFileDialog and QColorDialog. It converts their answers
 * into the FileSelection and 0x00BBGGRR forms that Dialogs defines. The open dialog starts in the
 * folder remembered in the user settings and stores the folder of each accepted choice there; the
 * save dialog neither reads nor changes it. FilterToNameFilters turns the NUL-separated filter
 * text into Qt name filters for both file dialogs. The first ChooseColour call of each QtDialogs
 * object loads DefaultCustomColours into the colour dialog.
 */
#include "Dialogs.h"

#include "UserSettings.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// Falls back to the home folder when nothing is stored or the stored folder no longer exists.
QString rememberedFolder() {
    const QString folder =
        GetUserSetting(QStringLiteral("path"), QStringLiteral("last_path"), QString()).toString();
    return folder.isEmpty() || !QFileInfo(folder).isDir() ? QDir::homePath() : folder;
}

void rememberFolder(const QString& folder) {
    SaveUserSetting(QStringLiteral("path"), QStringLiteral("last_path"), folder);
}
}  // namespace

QStringList FilterToNameFilters(const QString& filter) {
    // The filter is read in pairs of description and patterns. Example: "AVI files
    // (*.avi)\0*.avi;*.divx\0" gives "AVI files (*.avi *.divx)". A trailing unpaired part is
    // dropped.
    const QStringList parts = filter.split(QChar(0), Qt::SkipEmptyParts);
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i);
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // The old pattern list in brackets is replaced by the real patterns; it is cut only when
        // "(" is not the first character.
        if (open > 0)
            description = description.left(open).trimmed();
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        out << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return out;
}

QList<quint32> DefaultCustomColours() {
    QList<quint32> colours = {qRgb(139, 155, 184), qRgb(188, 213, 254), qRgb(115, 172, 183),
                              qRgb(200, 249, 198), qRgb(189, 194, 253), qRgb(200, 249, 255),
                              qRgb(108, 213, 210), qRgb(236, 164, 236)};
    // The eight colours are followed by eight greys, filling sixteen slots, the number of custom
    // colours QColorDialog keeps.
    for (int i = 0; i < 8; ++i) colours << qRgb(160, 160, 160);
    return colours;
}

QtDialogs::QtDialogs() = default;

QString QtDialogs::BrowseForFolder(const QString& title, const QString& startFolder,
                                   QWidget* owner) {
    return QFileDialog::getExistingDirectory(owner, title, startFolder, QFileDialog::ShowDirsOnly);
}

FileSelection QtDialogs::OpenFilesDialog(QWidget* owner, const QString& title,
                                         const QString& filter, bool /*centre*/) {
    FileSelection result;
    QFileDialog dialog(owner, title, rememberedFolder());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(FilterToNameFilters(filter));
    // Cancelling returns the defaults: Cancelled true, Count 0 and no names.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    const QStringList files = dialog.selectedFiles();
    // Folder is taken from the first file, since one dialog choice comes from a single folder.
    result.Folder = QFileInfo(files.first()).absolutePath();
    for (const QString& f : files) result.Names << QFileInfo(f).fileName();
    result.Count = static_cast<int>(result.Names.size());
    result.Cancelled = false;
    rememberFolder(result.Folder);
    return result;
}

FileSelection QtDialogs::SaveFileDialog(QWidget* owner, const QString& title, const QString& filter,
                                        const QString& defaultExtension,
                                        const QString& proposedName, bool /*centre*/) {
    FileSelection result;
    QFileDialog dialog(owner, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The callers ask their own question about an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(FilterToNameFilters(filter));
    // Callers give the extension as a pattern ("*.avi").
    QString suffix = defaultExtension;
    // Strips every leading "*" and ".", so "*.avi" and ".avi" both become "avi".
    while (suffix.startsWith(QLatin1Char('*')) || suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    const QString path = dialog.selectedFiles().first();
    result.Names << path;
    result.Folder = QFileInfo(path).absolutePath();
    result.Count = 1;
    result.Cancelled = false;
    return result;
}

qint32 QtDialogs::ChooseColour(QWidget* owner, qint32 current, bool /*centre*/) {
    if (!m_customColoursSet) {
        const QList<quint32> colours = DefaultCustomColours();
        for (int i = 0; i < colours.size(); ++i)
            QColorDialog::setCustomColor(i, QColor::fromRgb(colours.at(i)));
        m_customColoursSet = true;
    }
    // The low byte is red: 0x000000FF opens on pure red and 0x00FF0000 opens on pure blue.
    const QColor start(current & 0xFF, (current >> 8) & 0xFF, (current >> 16) & 0xFF);
    const QColor c = QColorDialog::getColor(start, owner);
    if (!c.isValid())
        return -1;
    // A chosen colour always fits in 24 bits, so it never equals the -1 returned for cancel.
    return (c.blue() << 16) | (c.green() << 8) | c.red();
}
