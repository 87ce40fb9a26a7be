#pragma once

#include "ChoiceTable.h"

#include <QString>

// One conversion as one value: the output's format, codecs and numbers (a
// scenario's choices, as the table's entries), and the item's source, span,
// size limit, tags and output file. It is made once, before the engine starts
// (from a scenario by JobFromScenario, then for an item), and the engine
// converts from it and from nothing else. What the engine decides from the
// source it probes (frame size and rate, deinterlacing, the tracks kept) is
// the plan's (ConversionPlan.h).
struct ConversionJob {
    // --- the output: the scenario's choices ---------------------------------
    ChoiceTable::FormatChoice format = ChoiceTable::Formats().first();
    ChoiceTable::VideoCodecChoice videoCodec = ChoiceTable::VideoCodecs().first();
    ChoiceTable::ResolutionChoice videoResolution = ChoiceTable::Resolutions().first();
    ChoiceTable::VideoRateChoice videoRate = ChoiceTable::VideoRates().first();
    ChoiceTable::AspectChoice videoAspect = ChoiceTable::Aspects().first();
    ChoiceTable::FrameRateChoice videoFPS = ChoiceTable::FrameRates().first();
    ChoiceTable::AudioCodecChoice audioCodec = ChoiceTable::AudioCodecs().first();
    ChoiceTable::AudioRateChoice audioRate = ChoiceTable::AudioRates().first();
    // 1 or 2 channels, 0 for the source's.
    int audioChannels = 0;

    // --- the scenario's numbers, -1 where one is not set -------------------
    int videoBitrate = -1, videoMinRate = -1, videoMaxRate = -1;  // kbit/s
    int videoBufferSize = -1;                                     // kbit
    int videoQMin = -1, videoQMax = -1;                           // quantiser, 1 (best) to 31
    double videoFPSx = -1;     // frames per second of a manual rate
    int audioBitrate = -1;     // kbit/s
    int audioSampleRate = -1;  // Hz

    // --- the item -----------------------------------------------------------
    QString source;
    // The output file; the engine writes it under a temporary name and gives
    // it this one when it is whole.
    QString output;
    double start = 0, length = 0;  // seconds; length 0 = to the end
    double sizeLimitMB = 0;        // megabytes of 1,048,576 bytes; 0 = no limit
    bool writeTags = false;
    QString title, author, comment;
    // Whether the output may replace the file that has its name when the
    // conversion is prepared (the user said so when the item started). A
    // file that has come to its name since (another program wrote it), or
    // any file when this is false, is never replaced: DestinationTaken
    // follows, and the converted file waits for ResolveTaken.
    bool replaceExisting = false;

    // --- for parts joined one after the other -------------------------------
    // A picture without sound gets a silent track of its length (in the
    // format's sound), so that the sound of the parts after it stays with
    // their pictures.
    bool silenceWithoutSound = false;
    // The shape (width over height) every part's frame is shown at, 0 for
    // each source's own. The picture is fitted into that frame with bars and
    // keeps its shape; parts made with the same shape share one pixel shape.
    double frameAspect = 0;
    // Where the part's times begin (seconds), so that the joined file's times
    // run on without a jump.
    double timeOffset = 0;
    // For a source joined from such parts: its sound is laid on its times
    // (what overlaps at a join is dropped, a gap is filled with silence).
    bool soundOnItsTimes = false;
};
