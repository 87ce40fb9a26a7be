#include "TestEnvironment.h"

#include "FfmpegEngine.h"
#include "LinuxCdBurner.h"
#include "PulseWaveRecorder.h"
#include "V4l2CameraDevice.h"

TestEnvironment::TestEnvironment(bool install) : TestFolder(install) {
    services.messages = &messages;
    services.dialogs = &dialogs;
    services.shell = &shell;
    services.sound = &sound;
    services.powerOff = &powerOff;
    services.createEngine = [] { return std::unique_ptr<VideoEngine>(new FfmpegEngine); };
    services.createWaveRecorder = []() -> std::unique_ptr<WaveRecorder> {
        return std::make_unique<PulseWaveRecorder>();
    };
    services.createCameraDevice = [](QWidget* parent) -> CameraDevice* {
        return new V4l2CameraDevice(parent);
    };
    // The real writer: the drives libburn finds (none on a test machine) and
    // the disc-image drive.
    services.createCdBurner = []() -> std::unique_ptr<AudioCdBurner> {
        return std::make_unique<LinuxCdBurner>();
    };
}
