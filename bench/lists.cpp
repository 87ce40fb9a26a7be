// bench/run lists [items]: a list of 100,000 items (by default) whose sources
// all exist is opened into the items grid through the lists tree, and saved
// again; then 1,000 media files are added to it (probed, checked against the
// items for duplicates, appended, the list saved). Prints each of three runs
// and the medians.
#include "BenchCommon.h"
#include "BenchHost.h"
#include "FfmpegEngine.h"
#include "ItemRecord.h"
#include "ItemsListFile.h"
#include "Options.h"
#include "ProductIdentity.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ctime>

namespace {

// Items as the add routine makes them for clips in `media`.
std::vector<ItemRecord> FillList(int count, const QString& media) {
    // Every record carries the same fixed text apart from its name and source; names are
    // zero-padded to six digits, so i = 42 gives "holiday clip 000042.mp4" under `media`.
    std::vector<ItemRecord> items(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ItemRecord& item = items[static_cast<size_t>(i)];
        const QString name = QStringLiteral("holiday clip %1.mp4").arg(i, 6, 10, QLatin1Char('0'));
        item.setIcon(COL_INC, ICON_MARKED);
        item.setIcon(COL_TYPE, ICON_VIDEO);
        item.setText(COL_FILE, name);
        item.setText(COL_TIME, QStringLiteral("0:03:25"));
        item.setText(COL_SIZE, QStringLiteral("48.2 MB"));
        item.setText(COL_RANGE, QStringLiteral("All"));
        item.setText(COL_PROGRESS, QStringLiteral("Ready."));
        item.setText(COL_SOURCE, media + name);
        item.setText(COL_RANGE_ALL, QStringLiteral("1"));
        item.setText(
            COL_FILE_INFO,
            QStringLiteral(
                "Video: h264, 1920x1080, 29.97 fps\r\nAudio: aac, 48000 Hz, 192 kb/s, STEREO"));
        item.setText(COL_TAG_TITLE, QStringLiteral("Holiday"));
        item.setText(COL_TAG_AUTH, QStringLiteral("Me"));
        item.setText(COL_FILEPROP_VIDEO_CODEC, QStringLiteral("h264"));
        item.setText(COL_FILEPROP_VIDEO_RESOLUTION, QStringLiteral("1920x1080"));
        item.setText(COL_FILEPROP_VIDEO_FPS, QStringLiteral("29.97 fps"));
        item.setText(COL_FILEPROP_VIDEO_BITRATE, QStringLiteral("1856 kb/s"));
        item.setText(COL_FILEPROP_VIDEO_AUDIO_CODEC, QStringLiteral("aac"));
        item.setText(COL_FILEPROP_VIDEO_AUDIO_SAMPLE, QStringLiteral("48000 Hz"));
        item.setText(COL_FILEPROP_VIDEO_AUDIO_BITRATE, QStringLiteral("192 kb/s"));
        item.setText(COL_FILEPROP_VIDEO_AUDIO_CHANNELS, QStringLiteral("2"));
        item.setText(COL_PERCENT, QStringLiteral("0"));
    }
    return items;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FillProductIdentity();
    if (argc < 2)
        return 2;
    const QString work = QString::fromLocal8Bit(argv[1]);
    // atoi of a non-number gives 0, which std::max raises to 1 item.
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : 100000;

    const QString media = work + QStringLiteral("/media/");
    const QString folder = work + QStringLiteral("/Main/");
    QDir().mkpath(media);
    QDir().mkpath(folder);
    g_Options.General.txtToPath = folder;

    std::fprintf(stderr, "making %d source files and the list...\n", count);
    {
        // The vector is scoped so the 100,000 records are freed before anything is timed.
        const std::vector<ItemRecord> grid = FillList(count, media);
        for (const ItemRecord& item : grid) {
            // Opening each record's source for writing creates it as an empty file in the media
            // folder.
            QFile f(item.source);
            f.open(QIODevice::WriteOnly);
        }
        if (!WriteItemsList(grid, folder + QStringLiteral("bench.flst")))
            return 1;
    }
    // The size of the freshly written list is the yardstick each run's save must match.
    const qint64 bytes = QFileInfo(folder + QStringLiteral("bench.flst")).size();

    AnsweringMessages messages;
    Services services;
    services.messages = &messages;
    services.createEngine = [] { return std::make_unique<FfmpegEngine>(); };
    BenchHost host(services);
    host.window().show();
    host.lists().setTree();
    // The first node under the tree root is the list each run opens.
    QTreeWidgetItem* node = host.lists().root()->child(0);
    QApplication::processEvents();

    // Clips to add: one short clip under 1,000 names.
    const QString clip = media + QStringLiteral("clip.mp4");
    if (!Bench::Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=3", "-f",
                        "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-ac",
                        "2", "-shortest", "file:" + clip})) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    QStringList added;
    // The 1,000 copies are named "take 00000.mp4" to "take 00999.mp4".
    for (int i = 0; i < 1000; ++i) {
        const QString path = media + QStringLiteral("take %1.mp4").arg(i, 5, 10, QLatin1Char('0'));
        if (!QFile::copy(clip, path))
            return 1;
        added << path;
    }

    std::vector<double> opens, saves, adds;
    for (int run = 0; run < 3; ++run) {
        host.lists().OpenList(host.lists().root());  // closes the list, empties the grid
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        // std::clock gives this process's CPU time, reported beside the wall time to show how much
        // of each step is waiting.
        std::clock_t cpu = std::clock();
        host.lists().OpenList(node);
        QApplication::processEvents();  // the grid is drawn
        const double open = t.nsecsElapsed() / 1e9;
        const double openCpu = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        // A row count other than `count` means the open did not load every item, and the benchmark
        // stops.
        if (host.cGrid1()->Rows() != count) {
            std::fprintf(stderr, "opened %d rows, expected %d\n", host.cGrid1()->Rows(), count);
            return 1;
        }
        t.restart();
        cpu = std::clock();
        // The save writes the open list back; matching the original size is the check that it
        // wrote the same items.
        host.lists().SaveGridToFile();
        const double save = t.nsecsElapsed() / 1e9;
        const double saveCpu = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        if (QFileInfo(folder + QStringLiteral("bench.flst")).size() != bytes) {
            std::fprintf(stderr, "the saved list differs in size\n");
            return 1;
        }
        t.restart();
        cpu = std::clock();
        // Each added file is probed and checked against the 100,000 items for duplicates before
        // being appended and the list saved.
        host.AddFilesToList(added);
        QApplication::processEvents();
        const double add = t.nsecsElapsed() / 1e9;
        const double addCpu = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        // Expects exactly count + 1,000 rows and no message box; a duplicate question would raise
        // messages.asked above 0.
        if (host.cGrid1()->Rows() != count + added.size() || messages.asked != 0) {
            std::fprintf(stderr, "added to %d rows, %d questions\n", host.cGrid1()->Rows(),
                         messages.asked);
            return 1;
        }
        // The list as it was for the next run.
        if (!WriteItemsList(FillList(count, media), folder + QStringLiteral("bench.flst")))
            return 1;
        std::printf(
            "run %d: %d items (%.1f MB): open %.3f s (cpu %.3f s), save %.3f s (cpu %.3f s), "
            "adding 1000 files %.3f s (cpu %.3f s)\n",
            run + 1, count, bytes / 1048576.0, open, openCpu, save, saveCpu, add, addCpu);
        opens.push_back(open);
        saves.push_back(save);
        adds.push_back(add);
    }
    // Each value is the median of three runs, the middle one after sorting.
    Bench::Result(QStringLiteral("lists"),
                  {QStringLiteral("open_s=%1").arg(Median(opens), 0, 'f', 3),
                   QStringLiteral("save_s=%1").arg(Median(saves), 0, 'f', 3),
                   QStringLiteral("add_1000_s=%1").arg(Median(adds), 0, 'f', 3)});
    return 0;
}
