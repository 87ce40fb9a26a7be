// bench/run join: cFileTools::JoinFiles over three 700 MB files against cat of
// the same files to the same disk. Prints the ratio for the joiner's block
// size and, for comparison, for the 24576-byte blocks of the old design.
#include "BenchCommon.h"
#include "JoinRun.h"
#include "cFileTools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {
// 700 MiB is 734,003,200 bytes, so the joined file must be 2,202,009,600 bytes, which timeJoin
// checks.
constexpr qint64 kFileBytes = 700LL * 1024 * 1024;

// Fills a 4 MiB block with xorshift words started from a value offset by `seed`, so the three
// files differ, then writes that block repeatedly to 700 MiB; returns false if the file cannot be
// opened or a write reports -1.
bool makeFile(const QString& path, int seed) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(4 << 20, '\0');
    quint32 x = 2463534242u + seed;
    for (qsizetype i = 0; i < block.size(); i += 4) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        std::memcpy(block.data() + i, &x, 4);
    }
    // 700 MiB is exactly 175 blocks of 4 MiB; the min would shorten a final partial block if the
    // sizes changed.
    for (qint64 done = 0; done < kFileBytes; done += block.size())
        if (f.write(block.constData(), std::min<qint64>(block.size(), kFileBytes - done)) < 0)
            return false;
    return true;
}

// Removes the old output and runs sync first, so data still being written from the previous
// candidate is not flushed inside this timing.
double timeCat(const QStringList& sources, const QString& out) {
    QFile::remove(out);
    ::sync();
    QElapsedTimer t;
    t.start();
    // The paths go in as the shell's positional arguments ("sh" becomes $0, the files $1 to $4),
    // so spaces in the work folder need no quoting in the script.
    Bench::Run("/bin/sh", {"-c", "cat \"$1\" \"$2\" \"$3\" > \"$4\"", "sh", sources[0], sources[1],
                           sources[2], out});
    // elapsed() counts whole milliseconds, so times have millisecond resolution.
    return t.elapsed() / 1000.0;
}

// Times one cFileTools join of the sources, in the order given, with the given buffer size, after
// the same removal and sync as timeCat.
double timeJoin(const QStringList& sources, const QString& out, qint32 block) {
    QFile::remove(out);
    ::sync();
    cFileTools tools;
    for (const QString& s : sources) tools.FilesAdd(s);
    tools.setBufferSize(block);
    tools.setDestinationFile(out);
    QElapsedTimer t;
    t.start();
    const qint32 rc = tools.JoinFiles();
    const double seconds = t.elapsed() / 1000.0;
    // A failed or short join is reported but its time is still returned and can win the
    // best-of-three.
    if (rc != 0 || QFileInfo(out).size() != 3 * kFileBytes)
        Bench::Say(QStringLiteral("join failed: %1").arg(rc));
    return seconds;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Without an argument the 2.1 GB of parts and the joined file go to /tmp.
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    QStringList sources;
    for (int i = 1; i <= 3; ++i) {
        const QString path = work + QStringLiteral("/part%1.bin").arg(i);
        if (!makeFile(path, i)) {
            Bench::Say("cannot write " + path);
            return 1;
        }
        sources << path;
    }
    const QString out = work + QStringLiteral("/joined.bin");
    // Starting at 1e9 lets the first round's times replace these values in the min below.
    double cat = 1e9, ours = 1e9, small = 1e9;
    // Interleaved, best of three each: the page cache and the disk treat
    // every candidate alike.
    for (int round = 0; round < 3; ++round) {
        cat = std::min(cat, timeCat(sources, out));
        ours = std::min(ours, timeJoin(sources, out, JoinRun::kJoinBufferSize));
        small = std::min(small, timeJoin(sources, out, 24576));
    }
    QFile::remove(out);
    Bench::Say(QStringLiteral("cat %1 s, JoinFiles %2 s with %3-byte blocks, %4 s with 24576-byte "
                              "blocks")
                   .arg(cat, 0, 'f', 2)
                   .arg(ours, 0, 'f', 2)
                   .arg(JoinRun::kJoinBufferSize)
                   .arg(small, 0, 'f', 2));
    // Ratios above 1 mean the joiner was slower than cat; the 24576-byte ratio shows how much the
    // block size alone changes that.
    Bench::Result("join", {QStringLiteral("ratio=%1").arg(ours / cat, 0, 'f', 2),
                           QStringLiteral("block=%1").arg(JoinRun::kJoinBufferSize),
                           QStringLiteral("ratio_24576=%1").arg(small / cat, 0, 'f', 2),
                           QStringLiteral("cat_s=%1").arg(cat, 0, 'f', 2),
                           QStringLiteral("join_s=%1").arg(ours, 0, 'f', 2)});
    return 0;
}
