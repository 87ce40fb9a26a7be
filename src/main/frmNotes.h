#pragma once

#include <QWidget>

class QPlainTextEdit;

// The Notes window: one text shared by all items lists, kept in the file
// "Notes" of the application folder (read when the window loads, written when
// it closes). A notes file that cannot be read (not a regular file, far too
// large) is not replaced: the window says why and stays read-only.
class frmNotes : public QWidget {
    Q_OBJECT
public:
    explicit frmNotes(QWidget* owner = nullptr);

    QPlainTextEdit* textBox() const { return m_txtNotes; }
    static QString NotesFile();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPlainTextEdit* m_txtNotes;
    bool m_refused = false;
    QString m_loaded;  // the text as read
};
