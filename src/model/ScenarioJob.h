#pragma once

#include "ScenarioFields.h"

struct ConversionJob;

// The first stage of a conversion job: a scenario's 24 field texts made into
// the job's choices and numbers.
// - Each choice is the table's entry of the field's text (ChoiceTable); a text
//   that is no entry of its list gives the list's first entry ("As Default"),
//   so a stale or damaged scenario still converts.
// - AudioChannels: 1 for "Mono", 2 for "Stereo", 0 (the source's) otherwise.
// - The number boxes VideoBitrate, VideoMinRate, VideoMaxRate,
//   VideoBufferSize, VideoQMin, VideoQMax, AudioBitrate and the sample rate
//   box: the whole number at the start of the box, -1 ("not set") when it
//   holds exactly "-1" or no number at its start (an emptied box). VideoFPSx
//   is a real number, likewise.
// The Audio Sample choice, the AAC profile, the Manual box and the manual X
// and Y are not part of the job. The item's part of the job (source, output,
// range, size limit, tags) is left as a fresh job has it.
ConversionJob JobFromScenario(const ScenarioValues& values);
