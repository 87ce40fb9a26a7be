/*
 * Reads and writes scenario files for the conversion tests. WriteScenario composes the values into
 * bytes and passes them to WriteScenarioBytes, which stores them at Scenarios::Path.
 * ReadScenarioBytes reads that same path back through ReadFileBytes.
 */
#include "ConversionTestSupport.h"
#include "Scenario.h"

#include "Helpers.h"
#include "ScenarioFile.h"
#include "mdlScens.h"

#include <QFile>

namespace ConversionTest {

void WriteScenarioBytes(const QString& name, const QByteArray& bytes) {
    // The folder is made first so that the open below can create the file. A failed open writes
    // nothing and reports nothing.
    MakeFolder(Scenarios::Folder());
    QFile f(Scenarios::Path(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

void WriteScenario(const QString& name, const ScenarioValues& values) {
    WriteScenarioBytes(name, ScenarioFile::Compose(values));
}

QByteArray ReadScenarioBytes(const QString& name) {
    return ReadFileBytes(Scenarios::Path(name));
}

QByteArray ReadFileBytes(const QString& path) {
    QFile f(path);
    // A missing or unreadable file yields an empty array, just as an empty file does.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ScenarioValues SampleValues() {
    return {"[file_name]_[123].[convert_extension]",
            "MP4 - MPEG4 Container",
            "MPEG-4 Simple Profile",
            "320x240 - FullScreen 4:3 (Mobile/PC)",
            "0",
            "320",
            "240",
            "Avg/Max 400/800 kbps (320x240 Mobile)",
            "4:3",
            "25 fps PAL (MP4)",
            "400",
            "",
            "800",
            "1000",
            "2",
            "31",
            "25",
            "MP4-AAC",
            "96 kbps",
            "96",
            "22.05 KHz (Radio/Voice)",
            "22050",
            "Mono",
            "AAC_LOW"};
}

}  // namespace ConversionTest
