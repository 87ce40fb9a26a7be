#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Messages;
class QObject;

// What a run asks of whoever started it, and what it tells them. The windows
// answer with message boxes (BoxRunQuestions); the command line answers by the
// policies its options chose. Each question is its own call: no answer
// depends on reading a text.
class RunQuestions {
public:
    enum class Overwrite { Replace, Keep, Cancel };

    virtual ~RunQuestions() = default;

    // A file is at `path`, where the output goes (it was there when the item
    // started, or came while it converted): may the output replace it?
    // Cancel stops the whole run.
    virtual Overwrite AskOverwrite(const QString& path) = 0;
    // The user asked to stop the run: true when it should stop.
    virtual bool ConfirmAbort() = 0;
    // Something the user must see at once: the first error of the run, a
    // source that does not open, settings or a destination the run refuses.
    virtual void Tell(const QString& text) = 0;
};

// The questions as message boxes with the program's texts, in front of
// `owner`'s window.
class BoxRunQuestions : public RunQuestions {
public:
    explicit BoxRunQuestions(Messages& messages, QObject* owner = nullptr)
        : m_messages(messages), m_owner(owner) {}

    Overwrite AskOverwrite(const QString& path) override;
    bool ConfirmAbort() override;
    void Tell(const QString& text) override;

    // "The file: <path> is already exists, overwrite it?"
    static QString OverwriteQuestion(const QString& path);

private:
    Messages& m_messages;
    QObject* m_owner;
};

// The questions of runs that work side by side go through one gate: while a
// question of any of them is open, `opened` has been called (they stand
// still), and `closed` follows when the last one has closed, so the user meets
// one question at a time. Without callbacks it only passes on.
class QuestionGate : public RunQuestions {
public:
    explicit QuestionGate(RunQuestions& questions) : m_questions(questions) {}

    std::function<void()> opened;
    std::function<void()> closed;
    bool open() const { return m_depth > 0; }
    // While set, what the user is told (an error report) waits instead of
    // stopping every runner until its OK: each text is kept once, in order,
    // and told by TellDeferred (when the run has ended).
    bool deferTell = false;
    void TellDeferred();

    Overwrite AskOverwrite(const QString& path) override;
    bool ConfirmAbort() override;
    void Tell(const QString& text) override;

private:
    template <class Ask>
    auto through(Ask&& ask);

    RunQuestions& m_questions;
    int m_depth = 0;
    QStringList m_deferred;
};
