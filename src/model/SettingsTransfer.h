#pragma once

#include "ScenarioFields.h"

class VideoEngine;

// Hands a scenario's settings to an engine at the start of a run, in this
// order:
// 1. the choices ConvertTo, VideoCodec, VideoResolution, VideoRate,
//    VideoAspect, VideoFPS, AudioCodec, AudioRate: list position + 1;
// 2. AudioSampleRate: the number at the start of the Sample box, whatever it
//    holds (-1 included);
// 3. AudioChannels: the list position itself;
// 4. the number boxes VideoBitrate, VideoMinRate, VideoMaxRate,
//    VideoBufferSize, VideoQMin, VideoQMax, VideoFPSx (a real number),
//    AudioBitrate and AudioSampleRate again.
// Every value is handed over, "not set" included: a box holding "-1" (or no
// number at all) gives the engine -1, and a choice that is no entry of its
// list gives 1 (the list's first entry). So nothing an earlier run set
// carries over to this one. The Audio Sample choice, the AAC profile, the
// Manual box and the manual X and Y are not handed over. List entries are
// looked up in the scenario lists.
void TransferScenarioValues(const ScenarioValues& values, VideoEngine& engine);
