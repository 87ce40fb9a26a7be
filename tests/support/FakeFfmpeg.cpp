// A stand-in for ffmpeg that misbehaves on purpose. The behaviour comes from
// the environment variable FAKE_FFMPEG_MODE:
//   fail     prints progress and a few error lines, exits with code 1
//   crash    prints progress, then dies from SIGABRT
//   hang     prints progress, then ignores "q" and SIGTERM and waits forever
//   nothing  exits with success without writing any output
//   stall    prints slow progress (a tenth of a second of output every tenth
//            of a second) for as long as it is left running, and ends at once
//            when "q" arrives on its standard input
//   lookahead  for two seconds hands pictures to an encoder that gives nothing
//            back yet: progress with a growing frame count, the same time and
//            size, no work to speak of; then converts with the real ffmpeg
//   busy     for two seconds works without a word (an encoder's last
//            pictures): processor time only; then converts with the real ffmpeg
//   gate     waits until the file FAKE_FFMPEG_GATE is there, then runs the
//            real ffmpeg with its arguments (a conversion held at its start)
// Progress goes to standard output in ffmpeg's "-progress pipe:1" form.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <unistd.h>

static void progress(long us) {
    std::printf("frame=10\nfps=12.5\nout_time_us=%ld\nprogress=continue\n", us);
    std::fflush(stdout);
}

// The real ffmpeg with the same arguments, in this process.
static int realFfmpeg(char** argv) {
    argv[0] = const_cast<char*>("ffmpeg");
    execvp("ffmpeg", argv);
    return 127;
}

int main(int, char** argv) {
    const char* env = std::getenv("FAKE_FFMPEG_MODE");
    const char* mode = env ? env : "fail";
    if (std::strcmp(mode, "nothing") == 0)
        return 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    if (std::strcmp(mode, "lookahead") == 0) {
        for (int frame = 1; std::chrono::steady_clock::now() < until; ++frame) {
            std::printf("frame=%d\nfps=0.0\ntotal_size=48\nout_time_us=0\nprogress=continue\n",
                        frame);
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return realFfmpeg(argv);
    }
    if (std::strcmp(mode, "busy") == 0) {
        volatile unsigned long work = 0;
        while (std::chrono::steady_clock::now() < until) work = work + 1;
        return realFfmpeg(argv);
    }
    if (std::strcmp(mode, "gate") == 0) {
        const char* gate = std::getenv("FAKE_FFMPEG_GATE");
        while (gate && ::access(gate, F_OK) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return realFfmpeg(argv);
    }
    progress(500000);
    if (std::strcmp(mode, "fail") == 0) {
        for (int i = 1; i <= 20; ++i) std::fprintf(stderr, "[error] stand-in line %d\n", i);
        std::fprintf(stderr, "[error] Conversion failed!\n");
        return 1;
    }
    if (std::strcmp(mode, "crash") == 0) {
        std::abort();
    }
    if (std::strcmp(mode, "stall") == 0) {
        std::thread([] {
            for (int c; (c = std::getchar()) != EOF;) {
                if (c == 'q')
                    std::_Exit(255);
            }
        }).detach();
        for (long us = 600000;; us += 100000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            progress(us);
        }
    }
    if (std::strcmp(mode, "hang") == 0) {
        std::signal(SIGTERM, SIG_IGN);
        std::signal(SIGPIPE, SIG_IGN);
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return 2;
}
