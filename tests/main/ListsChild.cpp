// A child process for the tests that need a list save killed mid-way:
//   lists_child save <path> <sourceFolder>
// rewrites <path> forever, alternating between the two lists of
// ListsChildContent (2,000 and 3,000 items); prints "ready" once both are built.
#include "ItemsListFile.h"
#include "ListsChildContent.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("save")) {
        const std::vector<ItemRecord> a = ChildListItems(2000, args[3], QStringLiteral("a"));
        const std::vector<ItemRecord> b = ChildListItems(3000, args[3], QStringLiteral("b"));
        std::puts("ready");
        std::fflush(stdout);
        for (unsigned i = 0;; ++i) WriteItemsList(i % 2 ? a : b, args[2]);
    }
    return 1;
}
