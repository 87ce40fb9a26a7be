#pragma once

#include <QString>

#include <array>

// The 24 settings of a converting scenario, in file order: the element name of
// each in the scenario file and the editor control that holds it.
struct ScenarioField {
    enum Kind { Combo, Check, Text };
    const char* element;
    const char* control;
    Kind kind;
};

inline constexpr int ScenarioFieldCount = 24;

// The values of the 24 fields in file order, each as the text its control
// shows ("0"/"1" for the check box).
using ScenarioValues = std::array<QString, ScenarioFieldCount>;

// The fields in file order.
const std::array<ScenarioField, ScenarioFieldCount>& ScenarioFields();

// The position of `element` in file order, or -1.
int ScenarioFieldIndex(const QString& element);
