#pragma once

#include "AddItems.h"
#include "RunQuestions.h"
#include "Services.h"
#include "TestDoubles.h"
#include "TestFolder.h"
#include "TestMedia.h"

#include <QString>

// A test's own application folder (TestFolder) with every outside component
// that cannot run here replaced by a recording double; the video engine is
// the real one.
class TestEnvironment : public TestFolder {
public:
    // With `install` false no settings file is created (first-start cases).
    explicit TestEnvironment(bool install = true);

    ScriptedMessages messages;
    // A run's and adding's questions, as the windows ask them: boxes through
    // `messages`.
    BoxRunQuestions runQuestions{messages};
    BoxAddQuestions addQuestions{messages};
    ScriptedDialogs dialogs;
    RecordingShell shell;
    RecordingSound sound;
    RecordingPowerOff powerOff;
    Services services;
};
