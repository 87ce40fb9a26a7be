#include "frmNotes.h"

#include "AppFolder.h"
#include "Helpers.h"
#include "ImageLists.h"
#include "Twips.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>

QString frmNotes::NotesFile() {
    return AppFolder() + QStringLiteral("Notes");
}

frmNotes::frmNotes(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmNotes"));
    setWindowTitle(QStringLiteral("Notes"));
    setWindowIcon(ImageLists::AppIcon(QStringLiteral("AAA")));
    setAttribute(Qt::WA_DeleteOnClose);
    m_txtNotes = new QPlainTextEdit(this);
    m_txtNotes->setObjectName(QStringLiteral("txtNotes"));
    m_txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resize(480, 360);

    const QString file = NotesFile();
    if (!QFileInfo::exists(file))
        WriteTextFile(QString(), file);
    QString problem;
    QString text = ReadTextFile(file, &problem);
    if (!problem.isEmpty()) {
        // Shown instead of the notes, and the file is left as it is.
        m_refused = true;
        m_txtNotes->setReadOnly(true);
        m_txtNotes->setPlainText(problem);
        return;
    }
    // A file holding no text (one empty line) leaves the box empty.
    if (text == QLatin1String("\r\n"))
        text.clear();
    m_txtNotes->setPlainText(text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    m_loaded = m_txtNotes->toPlainText();
}

void frmNotes::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The box fills the window less 100 twips across and 500 down, as the
    // window's outer size is measured; here that is the frame around it.
    const int w = width() - TwipsToPixelsX(100) + (frameGeometry().width() - width());
    const int h = height() - TwipsToPixelsY(500) + (frameGeometry().height() - height());
    m_txtNotes->setGeometry(0, 0, qMax(0, qMin(w, width())), qMax(0, qMin(h, height())));
}

void frmNotes::closeEvent(QCloseEvent* event) {
    if (m_refused) {
        event->accept();
        return;
    }
    // Notes left as they were are not written again (a file in another
    // encoding keeps its bytes).
    QString text = m_txtNotes->toPlainText();
    if (text == m_loaded && QFileInfo::exists(NotesFile())) {
        event->accept();
        return;
    }
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    WriteTextFile(text, NotesFile());
    event->accept();
}
