#include "SettingsTransfer.h"

#include "ScenarioLists.h"
#include "ScenarioRules.h"
#include "VideoEngine.h"
#include "frmConvertProperites.h"

namespace {
const QString& value(const ScenarioValues& values, const char* element) {
    return values[ScenarioFieldIndex(QLatin1String(element))];
}

// Position + 1 of the field's text in its list, or 0 when it is no entry.
int choice(const ScenarioValues& values, const char* element, const QStringList& list) {
    return static_cast<int>(list.indexOf(value(values, element))) + 1;
}

// A number box's whole number when it is set: not exactly "-1" and holding a
// number at its start (an emptied box is not set either).
bool setNumber(const ScenarioValues& values, const char* element, int* out) {
    const QString& text = value(values, element);
    if (text == QLatin1String("-1"))
        return false;
    bool found = false;
    const int number = ScenarioRules::WholeNumber(text, &found);
    if (!found)
        return false;
    *out = number;
    return true;
}
}  // namespace

void TransferScenarioSettings(const frmConvertProperites& editor, VideoEngine& engine) {
    TransferScenarioValues(editor.Values(), engine);
}

void TransferScenarioValues(const ScenarioValues& values, VideoEngine& engine) {
    using namespace ScenarioLists;
    // 1. The choices.
    if (int c = choice(values, "ConvertTo", ConvertTo()))
        engine.setConvertTo(c);
    if (int c = choice(values, "VideoCodec", VideoCodec()))
        engine.setVideoCodec(c);
    if (int c = choice(values, "VideoResolution", VideoResolution()))
        engine.setVideoResolution(c);
    if (int c = choice(values, "VideoRate", VideoRate()))
        engine.setVideoRate(c);
    if (int c = choice(values, "VideoAspect", VideoAspect()))
        engine.setVideoAspect(c);
    if (int c = choice(values, "VideoFPS", VideoFPS()))
        engine.setVideoFPS(c);
    if (int c = choice(values, "AudioCodec", AudioCodec()))
        engine.setAudioCodec(c);
    if (int c = choice(values, "AudioRate", AudioRate()))
        engine.setAudioRate(c);

    // 2. The sample rate, whatever the box holds.
    engine.setAudioSampleRate(ScenarioRules::WholeNumber(value(values, "txtAudioSample")));

    // 3. The channels: the position itself.
    if (int c = choice(values, "AudioChannels", AudioChannels()))
        engine.setAudioChannels(c - 1);

    // 4. The numbers that are set.
    int n = 0;
    if (setNumber(values, "VideoBitrate", &n))
        engine.setVideoBitrate(n);
    if (setNumber(values, "VideoMinRate", &n))
        engine.setVideoMinRate(n);
    if (setNumber(values, "VideoMaxRate", &n))
        engine.setVideoMaxRate(n);
    if (setNumber(values, "VideoBufferSize", &n))
        engine.setVideoBufferSize(n);
    if (setNumber(values, "VideoQMin", &n))
        engine.setVideoQMin(n);
    if (setNumber(values, "VideoQMax", &n))
        engine.setVideoQMax(n);
    const QString& fps = value(values, "VideoFPSx");
    bool fpsFound = false;
    const double fpsValue = ScenarioRules::LeadingNumber(fps, &fpsFound);
    if (fps != QLatin1String("-1") && fpsFound)
        engine.setVideoFPSx(fpsValue);
    if (setNumber(values, "AudioBitrate", &n))
        engine.setAudioBitrate(n);
    if (setNumber(values, "txtAudioSample", &n))
        engine.setAudioSampleRate(n);
}
