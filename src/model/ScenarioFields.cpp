/*
 * Holds the fixed table of scenario fields and finds a field's position in it by element name. The
 * table's order is the order in which ScenarioFile writes the fields, and it is also the index
 * into every ScenarioValues array. Moving an entry therefore changes which value each element
 * reads.
 */
#include "ScenarioFields.h"

const std::array<ScenarioField, ScenarioFieldCount>& ScenarioFields() {
    // Built once, on first use. The function-local static keeps a single shared table whose
    // references stay valid.
    static const std::array<ScenarioField, ScenarioFieldCount> fields = {{
        {"Prefix", "cboPrefix", ScenarioField::Combo},
        {"ConvertTo", "cboConvertTo", ScenarioField::Combo},
        {"VideoCodec", "cboVideoCodec", ScenarioField::Combo},
        {"VideoResolution", "cboVideoResolution", ScenarioField::Combo},
        {"ManualRes", "chkManualRes", ScenarioField::Check},
        {"ManualResX", "txtManualResX", ScenarioField::Text},
        {"ManualResY", "txtManualResY", ScenarioField::Text},
        {"VideoRate", "cboVideoRate", ScenarioField::Combo},
        {"VideoAspect", "cboVideoAspect", ScenarioField::Combo},
        {"VideoFPS", "cboVideoFPS", ScenarioField::Combo},
        {"VideoBitrate", "txtVideoBitrate", ScenarioField::Text},
        {"VideoMinRate", "txtVideoMinRate", ScenarioField::Text},
        {"VideoMaxRate", "txtVideoMaxRate", ScenarioField::Text},
        {"VideoBufferSize", "txtVideoBufferSize", ScenarioField::Text},
        {"VideoQMin", "txtVideoQMin", ScenarioField::Text},
        {"VideoQMax", "txtVideoQMax", ScenarioField::Text},
        {"VideoFPSx", "txtVideoFPSx", ScenarioField::Text},
        {"AudioCodec", "cboAudioCodec", ScenarioField::Combo},
        {"AudioRate", "cboAudioRate", ScenarioField::Combo},
        {"AudioBitrate", "txtAudioBitrate", ScenarioField::Text},
        {"AudioSample", "cboAudioSample", ScenarioField::Combo},
        {"txtAudioSample", "txtAudioSample", ScenarioField::Text},
        {"AudioChannels", "cboAudioChannels", ScenarioField::Combo},
        {"AudioProfile", "cboAudioProfile", ScenarioField::Combo},
    }};
    return fields;
}

int ScenarioFieldIndex(const QString& element) {
    const auto& fields = ScenarioFields();
    // Scans the 24 entries one by one and compares case-sensitively: "ConvertTo" gives 1, and
    // "convertto" gives -1.
    for (int i = 0; i < ScenarioFieldCount; ++i) {
        if (element == QLatin1String(fields[i].element))
            return i;
    }
    return -1;
}
