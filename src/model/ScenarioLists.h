#pragma once

#include <QStringList>

// The entries of the scenario editor's lists, in list order. A list position
// plus 1 is the choice value the video engine receives (the audio channels
// list: the position itself). These texts are also the vocabulary of the
// scenario files, so they are kept exactly, double blanks included. The lists
// the engine reads are the texts of its choice table (ChoiceTable.h); Prefix,
// AudioProfile and Wizard are the editor's own.
namespace ScenarioLists {
const QStringList& ConvertTo();
const QStringList& Prefix();
const QStringList& VideoCodec();
const QStringList& VideoResolution();
const QStringList& VideoRate();
const QStringList& VideoFPS();
const QStringList& VideoAspect();
const QStringList& AudioCodec();
const QStringList& AudioRate();
const QStringList& AudioSample();
const QStringList& AudioChannels();
const QStringList& AudioProfile();
const QStringList& Wizard();
// The list of a scenario file's element ("ConvertTo", ...), or null for an
// element that holds no list entry.
const QStringList* ForElement(const QString& element);
}  // namespace ScenarioLists
