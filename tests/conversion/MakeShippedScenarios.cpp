// Writes the scenario library shipped with the program:
//     make_shipped_scenarios <folder that holds Scens/>
// (the source tree's resources/shipped). Each scenario is set up in a fresh
// scenario editor the way a user would: the lists are chosen in file order, so
// the editor's handlers fill the number boxes with the engine's numbers, and
// the editor then saves it as a new scenario. A scenario whose numbers equal
// the engine's opens in the editor without OK asking to save it.

#include "AppFolder.h"
#include "FfmpegEngine.h"
#include "Helpers.h"
#include "Messages.h"
#include "ProductIdentity.h"
#include "Scenario.h"
#include "Services.h"
#include "frmConvertProperites.h"
#include "mdlScens.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <cstdio>

namespace {

class PrintedMessages : public Messages {
public:
    int count = 0;
    void Information(const QString& text, const QString&, QObject*) override { print(text); }
    Answer YesNo(const QString& text, const QString&, QObject*) override {
        print(text);
        return Yes;
    }
    Answer YesNoCancel(const QString& text, const QString&, QObject*) override {
        print(text);
        return Yes;
    }
    Answer OkCancel(const QString& text, const QString&, QObject*) override {
        print(text);
        return Ok;
    }

private:
    void print(const QString& text) {
        ++count;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
};

struct Shipped {
    const char* name;
    const char* convertTo;
    const char* videoCodec;
    const char* resolution;
    const char* videoRate;
    const char* fps;
    const char* audioCodec;
    const char* audioRate;
    const char* audioSample;
    const char* channels;
    const char* profile = "As Default";
};

// Video entries for the audio-only formats; the editor disables them.
constexpr const char* kNoVideo = "Empty";

const Shipped kLibrary[] = {
    // The default scenario: MP4 (H.264 and AAC at the engine's own settings)
    // at the source's size and rate, which suits phone and camera clips.
    {"A General", "MP4 - MPEG4 Container", "As Default", "Same Video Resolution", "As Default",
     "As Default", "MP4-AAC", "128 kbps", "44.1 KHz (CD)", "Stereo", "AAC_LOW"},
    // The two built-in format scenarios.
    {"Video AVI - Audio Video Interleave (DIVX)", "AVI - Audio-Video Interleave", "DivX Codec",
     "Same Video Resolution", "1500 kbps", "As Default", "MP3 (LAME)", "128 kbps", "44.1 KHz (CD)",
     "Stereo"},
    {"Video MPEG - Moving Picture Experts Group", "MPEG - Moving Picture Experts Group",
     "MPEG-2 (DVD)", "Same Video Resolution", "Avg/Max 1500/3000 kbps (HDTV Compliant)",
     "As Default", "MP2", "192 kbps", "48 KHz (DVD)", "Stereo"},
    // The joiner's bridge: one MPEG-2 picture size, rate and sound for every
    // item, so the bridged files can be joined end to end.
    {"Joining Bridge", "MPEG - Moving Picture Experts Group", "MPEG-2 (DVD)",
     "640x480 - FullScreen (PC)", "3000 kbps", "25 fps PAL", "MP2", "192 kbps", "48 KHz (DVD)",
     "Stereo"},
    // The other formats of the format table.
    {"Video WMV - Windows Media Video", "WMV - Windows Media Video", "Windows Media Video v2",
     "Same Video Resolution", "1500 kbps", "As Default", "Windows Media Audio v2", "128 kbps",
     "44.1 KHz (CD)", "Stereo"},
    {"Video FLV - Flash Video", "FLV - Flash Video", "Flash Video", "Same Video Resolution",
     "700 kbps", "As Default", "MP3 (LAME)", "96 kbps", "44.1 KHz (CD)", "Stereo"},
    {"Audio MP3 - MPEG-1 Audio Layer 3", "MP3 - MPEG-1 Audio Layer 3", kNoVideo, "As Default",
     "As Default", "As Default", "MP3 (LAME)", "128 kbps", "44.1 KHz (CD)", "Stereo"},
    {"Audio WAV - Waveform Audio Format", "WAV - Waveform Audio Format", kNoVideo, "As Default",
     "As Default", "As Default", "pcm signed 16 bit little endian format", "As Default",
     "44.1 KHz (CD)", "Stereo"},
    // One or more for every other destination format.
    {"Video AVI - XviD MPEG4 Codec", "AVI - Audio-Video Interleave", "XviD MPEG4 Codec",
     "Same Video Resolution", "Avg/Max 1200/2400 kbps (DVD Compliant)", "As Default", "MP3 (LAME)",
     "128 kbps", "44.1 KHz (CD)", "Stereo"},
    {"Video MPEG-1 - VCD 352x288", "MPEG - Moving Picture Experts Group", "MPEG-1 (VCD)",
     "352x288 - Common Intermediate Format", "Avg/Max 700/1400 kbps (VCD Compliant)", "25 fps PAL",
     "MP2", "192 kbps", "44.1 KHz (CD)", "Stereo"},
    {"Video MOV - Apple Quicktime Movie", "MOV - Apple Quicktime Movie", "As Default",
     "Same Video Resolution", "As Default", "As Default", "MP4-AAC", "128 kbps", "44.1 KHz (CD)",
     "Stereo", "AAC_LOW"},
    {"Video SWF - Shockwave Flash Multimedia", "SWF - Shockwave Flash Multimedia", "Flash Video",
     "Same Video Resolution", "700 kbps", "As Default", "MP3 (LAME)", "96 kbps", "44.1 KHz (CD)",
     "Stereo"},
    {"Video MP4 - MPEG4 Container", "MP4 - MPEG4 Container", "As Default", "Same Video Resolution",
     "Avg/Max 1500/3000 kbps (HDTV Compliant)", "As Default", "MP4-AAC", "128 kbps",
     "44.1 KHz (CD)", "Stereo", "AAC_LOW"},
    {"Video MP4 - iPhone and PSP 480x272", "MP4 - MPEG4 Container", "MPEG-4 Simple Profile",
     "480x272 - WideScreen 16:9 (iPhone/PSP 3.3)", "Avg/Max 600/1200 kbps (480x360 Mobile)",
     "As Default", "MP4-AAC", "128 kbps", "48 KHz (DVD)", "Stereo", "AAC_LOW"},
    {"Video ASF - Advanced Systems Format", "ASF - Advanced Systems Format",
     "Windows Media Video v2", "Same Video Resolution", "1500 kbps", "As Default",
     "Windows Media Audio v2", "128 kbps", "44.1 KHz (CD)", "Stereo"},
    {"Video 3GP - Mobile Phones (H.263)", "3GP - 3rd Generation Portables", "H.263 Profile 0",
     "176x144 - Quarter CIF (Mobile)", "Avg/Max 200/400 kbps (Mobile)", "15 fps Mobile", "MP4-AAC",
     "64 kbps", "22.05 KHz (Radio/Voice)", "Mono", "AAC_LOW"},
    {"Video 3GP2 - Mobile Phones (MPEG-4)", "3GP2 - 3rd Generation Portables",
     "MPEG-4 Simple Profile", "320x180 - WideScreen 16:9 (Mobile)",
     "Avg/Max 300/600 kbps (240x180 Mobile)", "15 fps Mobile", "MP4-AAC", "96 kbps",
     "22.05 KHz (Radio/Voice)", "Stereo", "AAC_LOW"},
    {"Video OGM - Ogg Theora Video", "OGM - Ogg Vorbis Video Streaming", "OGG Theora",
     "Same Video Resolution", "1500 kbps", "As Default", "OGG Vorbis", "128 kbps", "44.1 KHz (CD)",
     "Stereo"},
    {"Audio OGG - Ogg Vorbis Audio Streaming", "OGG - Ogg Vorbis Audio Streaming", kNoVideo,
     "As Default", "As Default", "As Default", "OGG Vorbis", "128 kbps", "44.1 KHz (CD)", "Stereo"},
    {"Audio AAC - Advanced Audio Coding", "AAC - Advanced Audio Coding", kNoVideo, "As Default",
     "As Default", "As Default", "MP4-AAC", "128 kbps", "44.1 KHz (CD)", "Stereo", "AAC_LOW"},
    {"Audio AC3 - Dolby Digital", "AC3 - Dolby Digital", kNoVideo, "As Default", "As Default",
     "As Default", "AC3 (Dolby)", "192 kbps", "48 KHz (DVD)", "Stereo"},
    {"Audio MP2 - MPEG-1 Audio Layer II", "MP2 - MPEG-1 Audio Layer II", kNoVideo, "As Default",
     "As Default", "As Default", "MP2", "192 kbps", "44.1 KHz (CD)", "Stereo"},
    {"Audio WMA - Windows Media Audio", "WMA - Windows Media Audio", kNoVideo, "As Default",
     "As Default", "As Default", "Windows Media Audio v2", "128 kbps", "44.1 KHz (CD)", "Stereo"},
    // Today's formats: H.264 for playing anywhere, H.265 and FLAC for keeping,
    // VP9 and AV1 with Opus for the web, and the lossless and Opus sound files.
    {"Video MP4 - H.264 (web and phones)", "MP4 - MPEG4 Container", "H.264 (x264)",
     "Same Video Resolution", "As Default", "As Default", "MP4-AAC", "128 kbps", "48 KHz (DVD)",
     "Stereo", "AAC_LOW"},
    {"Video MKV - H.265 (archive)", "MKV - Matroska Video", "H.265 (x265)", "Same Video Resolution",
     "Insane Quality", "As Default", "FLAC", "As Default", "As Default", "As Default"},
    {"Video WEBM - VP9", "WEBM - WebM Video", "VP9", "Same Video Resolution", "As Default",
     "As Default", "Opus", "128 kbps", "48 KHz (DVD)", "Stereo"},
    {"Video MKV - AV1", "MKV - Matroska Video", "AV1", "Same Video Resolution", "As Default",
     "As Default", "Opus", "128 kbps", "48 KHz (DVD)", "Stereo"},
    {"Audio OPUS - Opus", "OPUS - Opus Audio", kNoVideo, "As Default", "As Default", "As Default",
     "Opus", "128 kbps", "48 KHz (DVD)", "Stereo"},
    {"Audio FLAC - Lossless", "FLAC - Free Lossless Audio Codec", kNoVideo, "As Default",
     "As Default", "As Default", "FLAC", "As Default", "As Default", "As Default"},
    {"Audio M4A - MPEG-4 Audio", "M4A - MPEG-4 Audio", kNoVideo, "As Default", "As Default",
     "As Default", "MP4-AAC", "128 kbps", "44.1 KHz (CD)", "Stereo", "AAC_LOW"},
};

bool choose(QComboBox* combo, const char* entry, const char* scenario) {
    const int i = combo->findText(QString::fromUtf8(entry));
    if (i < 0) {
        std::fprintf(stderr, "%s: no entry \"%s\" in %s\n", scenario, entry,
                     qPrintable(combo->objectName()));
        return false;
    }
    combo->setCurrentIndex(i);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder that holds Scens/>\n", argv[0]);
        return 2;
    }
    FillProductIdentity();
    InstallAppPaths({QString::fromLocal8Bit(argv[1]), QString(), QString()});
    MakeFolder(Scenarios::Folder());

    PrintedMessages messages;
    Services services;
    services.messages = &messages;
    services.createEngine = [] { return std::unique_ptr<VideoEngine>(new FfmpegEngine); };

    bool ok = true;
    for (const Shipped& s : kLibrary) {
        frmConvertProperites editor(services);
        // File order, so that each handler runs before the boxes it fills.
        ok &= choose(editor.cboPrefix(), "[file_name].[convert_extension]", s.name);
        ok &= choose(editor.cboConvertTo(), s.convertTo, s.name);
        ok &= choose(editor.cboVideoCodec(), s.videoCodec, s.name);
        ok &= choose(editor.cboVideoResolution(), s.resolution, s.name);
        editor.chkManualRes()->setChecked(false);
        ok &= choose(editor.cboVideoRate(), s.videoRate, s.name);
        ok &= choose(editor.cboVideoAspect(), "As Default", s.name);
        ok &= choose(editor.cboVideoFPS(), s.fps, s.name);
        ok &= choose(editor.cboAudioCodec(), s.audioCodec, s.name);
        ok &= choose(editor.cboAudioRate(), s.audioRate, s.name);
        ok &= choose(editor.cboAudioSample(), s.audioSample, s.name);
        ok &= choose(editor.cboAudioChannels(), s.channels, s.name);
        ok &= choose(editor.cboAudioProfile(), s.profile, s.name);
        mdlScens::SaveScenarioAs(editor, editor.cboScens(), QString::fromUtf8(s.name));
        if (!Scenarios::Exists(QString::fromUtf8(s.name)))
            ok = false;
        std::printf("%s\n", s.name);
    }
    return ok && messages.count == 0 ? 0 : 1;
}
