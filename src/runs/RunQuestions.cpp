/*
 * BoxRunQuestions answers a run's questions with Messages boxes in front of the owner, mapping the
 * box buttons to Overwrite answers. QuestionGate wraps another RunQuestions and sends every
 * question through `through`, which counts the open ones. As a result, `opened` fires on the first
 * question and `closed` fires after the last. Told texts can be kept back and told later by
 * TellDeferred.
 */
#include "RunQuestions.h"

#include "Messages.h"

#include <utility>

QString BoxRunQuestions::OverwriteQuestion(const QString& path) {
    return QStringLiteral("The file: \r\n") + path +
           QStringLiteral("\r\nis already exists, overwrite it?");
}

RunQuestions::Overwrite BoxRunQuestions::AskOverwrite(const QString& path) {
    switch (m_messages.YesNoCancel(OverwriteQuestion(path), QString(), m_owner)) {
        case Messages::Yes:
            return Overwrite::Replace;
        case Messages::Cancel:
            return Overwrite::Cancel;
        // Any answer other than Yes or Cancel keeps the existing file.
        default:
            return Overwrite::Keep;
    }
}

bool BoxRunQuestions::ConfirmAbort() {
    return m_messages.YesNo(QStringLiteral("Abort operation?"), QString(), m_owner) ==
           Messages::Yes;
}

void BoxRunQuestions::Tell(const QString& text) {
    m_messages.Information(text, QString(), m_owner);
}

template <class Ask>
auto QuestionGate::through(Ask&& ask) {
    // The post-increment means only the outermost of nested questions calls `opened`.
    if (m_depth++ == 0 && opened)
        opened();
    // The guard's destructor runs after ask() returns or throws, so the depth always falls back
    // and `closed` follows the last question.
    struct Close {
        QuestionGate& gate;
        ~Close() {
            if (--gate.m_depth == 0 && gate.closed)
                gate.closed();
        }
    } close{*this};
    return ask();
}

RunQuestions::Overwrite QuestionGate::AskOverwrite(const QString& path) {
    return through([&] { return m_questions.AskOverwrite(path); });
}

bool QuestionGate::ConfirmAbort() {
    return through([&] { return m_questions.ConfirmAbort(); });
}

void QuestionGate::Tell(const QString& text) {
    if (deferTell) {
        if (!m_deferred.contains(text))
            m_deferred << text;
        return;
    }
    through([&] {
        m_questions.Tell(text);
        return 0;
    });
}

void QuestionGate::TellDeferred() {
    // Cleared first so that each Tell below reaches the gate instead of the list again, and the
    // list is swapped out before the loop.
    deferTell = false;
    const QStringList texts = std::exchange(m_deferred, {});
    for (const QString& text : texts) Tell(text);
}
