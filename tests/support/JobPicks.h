#pragma once

#include "ChoiceTable.h"
#include "ConversionJob.h"

#include <QtGlobal>

// The choice table's entries by their place in the scenario editor's lists
// (1 = the first, "As Default"), as tables of cases and sweeps name them; and
// the numbers a rate or sample choice brings, as the editor fills them in.
namespace Pick {
template <class Choice>
const Choice& At(const QList<Choice>& list, int place) {
    if (place < 1 || place > list.size())
        qFatal("no entry at place %d of a list of %d", place, int(list.size()));
    return list.at(place - 1);
}
inline const ChoiceTable::FormatChoice& Format(int n) {
    return At(ChoiceTable::Formats(), n);
}
inline const ChoiceTable::VideoCodecChoice& VideoCodec(int n) {
    return At(ChoiceTable::VideoCodecs(), n);
}
inline const ChoiceTable::ResolutionChoice& Resolution(int n) {
    return At(ChoiceTable::Resolutions(), n);
}
inline const ChoiceTable::AspectChoice& Aspect(int n) {
    return At(ChoiceTable::Aspects(), n);
}
inline const ChoiceTable::FrameRateChoice& FrameRate(int n) {
    return At(ChoiceTable::FrameRates(), n);
}
inline const ChoiceTable::AudioCodecChoice& AudioCodec(int n) {
    return At(ChoiceTable::AudioCodecs(), n);
}

inline const ChoiceTable::VideoRateChoice& VideoRate(int n) {
    return At(ChoiceTable::VideoRates(), n);
}
inline const ChoiceTable::AudioRateChoice& AudioRate(int n) {
    return At(ChoiceTable::AudioRates(), n);
}
inline const ChoiceTable::SampleRateChoice& SampleRate(int n) {
    return At(ChoiceTable::SampleRates(), n);
}

// A video rate choice and its numbers.
inline void VideoRate(ConversionJob& job, int n) {
    job.videoRate = At(ChoiceTable::VideoRates(), n);
    job.videoBitrate = job.videoRate.bitrate;
    job.videoMinRate = job.videoRate.minRate;
    job.videoMaxRate = job.videoRate.maxRate;
    job.videoBufferSize = job.videoRate.bufferSize;
    job.videoQMin = job.videoRate.qMin;
    job.videoQMax = job.videoRate.qMax;
}
// An audio rate choice and its bit rate.
inline void AudioRate(ConversionJob& job, int n) {
    job.audioRate = At(ChoiceTable::AudioRates(), n);
    job.audioBitrate = job.audioRate.bitrate;
}
// A sample choice's rate.
inline void AudioSample(ConversionJob& job, int n) {
    job.audioSampleRate = At(ChoiceTable::SampleRates(), n).sampleRate;
}
}  // namespace Pick
