/*
 * Builds the conversion job's choices and numbers from a scenario's field texts. Each choice field
 * is resolved by its text through ChoiceTable's *Named lookups. Each number box goes through
 * ScenarioRules' leading-number parsing, with -1 meaning "not set".
 */
#include "ScenarioJob.h"

#include "ChoiceTable.h"
#include "ConversionJob.h"
#include "ScenarioRules.h"

namespace {
const QString& value(const ScenarioValues& values, const char* element) {
    return values[ScenarioFieldIndex(QLatin1String(element))];
}

// A number box's whole number, or -1 ("not set") when it holds exactly "-1"
// or no number at its start (an emptied box).
int number(const ScenarioValues& values, const char* element) {
    const QString& text = value(values, element);
    bool found = false;
    const int n = ScenarioRules::WholeNumber(text, &found);
    return found && text != QLatin1String("-1") ? n : -1;
}
}  // namespace

ConversionJob JobFromScenario(const ScenarioValues& values) {
    using namespace ChoiceTable;
    ConversionJob job;
    // Choices are matched by text, not by list position, and no field depends on another, so the
    // order of these assignments does not matter.
    job.format = FormatNamed(value(values, "ConvertTo"));
    job.videoCodec = VideoCodecNamed(value(values, "VideoCodec"));
    job.videoResolution = ResolutionNamed(value(values, "VideoResolution"));
    job.videoRate = VideoRateNamed(value(values, "VideoRate"));
    job.videoAspect = AspectNamed(value(values, "VideoAspect"));
    job.videoFPS = FrameRateNamed(value(values, "VideoFPS"));
    job.audioCodec = AudioCodecNamed(value(values, "AudioCodec"));
    job.audioRate = AudioRateNamed(value(values, "AudioRate"));
    job.audioChannels = ChannelsNamed(value(values, "AudioChannels"));

    job.videoBitrate = number(values, "VideoBitrate");
    job.videoMinRate = number(values, "VideoMinRate");
    job.videoMaxRate = number(values, "VideoMaxRate");
    job.videoBufferSize = number(values, "VideoBufferSize");
    job.videoQMin = number(values, "VideoQMin");
    job.videoQMax = number(values, "VideoQMax");
    const QString& fps = value(values, "VideoFPSx");
    bool fpsFound = false;
    const double fpsValue = ScenarioRules::LeadingNumber(fps, &fpsFound);
    // Same rule as number(), without rounding. "-1" and a box with no digits give -1, and "29.97
    // fps" gives 29.97. Any other negative text such as "-2" passes through as it reads.
    job.videoFPSx = fps != QLatin1String("-1") && fpsFound ? fpsValue : -1;
    job.audioBitrate = number(values, "AudioBitrate");
    // The sample rate comes from the txtAudioSample box, not from the AudioSample list, so the
    // list's choice never reaches the job.
    job.audioSampleRate = number(values, "txtAudioSample");
    return job;
}
