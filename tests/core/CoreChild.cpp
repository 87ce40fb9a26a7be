// A child process for the tests that need a second writer or a writer killed
// mid-way:
//   core_child settings <file> <prefix> <count>  writes <prefix>_<i> = i under General
//   core_child text <path> <seed>                rewrites <path> forever with one of two texts
//   core_child hold <path>                       starts replacing <path>, says "ready" and
//                                                waits forever (to be killed)
#include "Helpers.h"
#include "ProductIdentity.h"
#include "SafeFiles.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == QLatin1String("settings")) {
        FillProductIdentity();
        SettingsStore store(args[2]);
        store.KeyRoot = SettingsStore::ProgramKeyRoot();
        store.Subkey = QStringLiteral("General");
        const int count = args[4].toInt();
        for (int i = 0; i < count; ++i) {
            if (!store.SetRegistryValue(args[3] + QLatin1Char('_') + QString::number(i),
                                        QString::number(i), SettingsStore::REG_SZ))
                return 2;
        }
        return 0;
    }
    if (args.size() >= 3 && args[1] == QLatin1String("text")) {
        const QString a(200000, QLatin1Char('a'));
        const QString b(300000, QLatin1Char('b'));
        for (unsigned i = 0;; ++i) WriteTextFile(i % 2 ? a : b, args[2]);
    }
    if (args.size() >= 3 && args[1] == QLatin1String("hold")) {
        AtomicFile file(args[2]);
        if (!file.open() || !file.write(QByteArray(100000, 'h')))
            return 2;
        std::puts("ready");
        std::fflush(stdout);
        for (;;) QThread::sleep(1);
    }
    return 1;
}
