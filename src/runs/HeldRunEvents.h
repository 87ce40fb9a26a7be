#pragma once

#include "RunQuestions.h"

#include <QList>
#include <QPair>
#include <QString>

#include <utility>

// While the question "Abort operation?" is open a run stands still: the
// engine's error, taken-name and done events and the run's next step wait
// here, and are handed back in that order once the user has answered.
struct HeldRunEvents {
    bool asking = false;
    QList<QPair<int, QString>> errors;
    QString taken;  // an output whose name was taken meanwhile
    bool done = false;
    bool step = false;

    // Asks the question, holding events meanwhile; true when answered Yes.
    bool Ask(RunQuestions& questions) {
        asking = true;
        const bool yes = questions.ConfirmAbort();
        asking = false;
        return yes;
    }

    template <class OnError, class OnTaken, class OnDone, class OnStep>
    void Replay(OnError&& onError, OnTaken&& onTaken, OnDone&& onDone, OnStep&& onStep) {
        const QList<QPair<int, QString>> held = std::exchange(errors, {});
        for (const auto& [code, message] : held) onError(code, message);
        if (const QString path = std::exchange(taken, {}); !path.isEmpty())
            onTaken(path);
        if (std::exchange(done, false))
            onDone();
        if (std::exchange(step, false))
            onStep();
    }
};
