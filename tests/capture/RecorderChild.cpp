// Records from the default input into the file named on the command line and
// says "recording" once it has started; it records until it is killed.
#include "PulseWaveRecorder.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    PulseWaveRecorder recorder;
    if (recorder.DeviceCount(WaveRecorder::InputDevices) < 1) {
        std::fprintf(stderr, "no input device\n");
        return 1;
    }
    WAVEFORMATEX format;  // 16 bits, 44100, stereo
    const int result = recorder.RecordStart(0, QString::fromLocal8Bit(argv[1]), format, 1600);
    if (result != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(recorder.ErrorText(result)));
        return 1;
    }
    std::printf("recording\n");
    std::fflush(stdout);
    return app.exec();
}
