#include "SettingsTransfer.h"

#include "ScenarioLists.h"
#include "ScenarioRules.h"
#include "VideoEngine.h"

#include <algorithm>

namespace {
const QString& value(const ScenarioValues& values, const char* element) {
    return values[ScenarioFieldIndex(QLatin1String(element))];
}

// Position + 1 of the field's text in its list; 1 (the first entry) when it
// is no entry.
int choice(const ScenarioValues& values, const char* element, const QStringList& list) {
    return std::max(1, static_cast<int>(list.indexOf(value(values, element))) + 1);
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

void TransferScenarioValues(const ScenarioValues& values, VideoEngine& engine) {
    using namespace ScenarioLists;
    // 1. The choices (the rate choices fill in the engine's own numbers,
    // which step 4 then replaces with the scenario's).
    engine.setConvertTo(choice(values, "ConvertTo", ConvertTo()));
    engine.setVideoCodec(choice(values, "VideoCodec", VideoCodec()));
    engine.setVideoResolution(choice(values, "VideoResolution", VideoResolution()));
    engine.setVideoRate(choice(values, "VideoRate", VideoRate()));
    engine.setVideoAspect(choice(values, "VideoAspect", VideoAspect()));
    engine.setVideoFPS(choice(values, "VideoFPS", VideoFPS()));
    engine.setAudioCodec(choice(values, "AudioCodec", AudioCodec()));
    engine.setAudioRate(choice(values, "AudioRate", AudioRate()));

    // 2. The sample rate, whatever the box holds.
    engine.setAudioSampleRate(ScenarioRules::WholeNumber(value(values, "txtAudioSample")));

    // 3. The channels: the position itself.
    engine.setAudioChannels(choice(values, "AudioChannels", AudioChannels()) - 1);

    // 4. Every number, -1 where it is not set.
    engine.setVideoBitrate(number(values, "VideoBitrate"));
    engine.setVideoMinRate(number(values, "VideoMinRate"));
    engine.setVideoMaxRate(number(values, "VideoMaxRate"));
    engine.setVideoBufferSize(number(values, "VideoBufferSize"));
    engine.setVideoQMin(number(values, "VideoQMin"));
    engine.setVideoQMax(number(values, "VideoQMax"));
    const QString& fps = value(values, "VideoFPSx");
    bool fpsFound = false;
    const double fpsValue = ScenarioRules::LeadingNumber(fps, &fpsFound);
    engine.setVideoFPSx(fps != QLatin1String("-1") && fpsFound ? fpsValue : -1);
    engine.setAudioBitrate(number(values, "AudioBitrate"));
    engine.setAudioSampleRate(number(values, "txtAudioSample"));
}
