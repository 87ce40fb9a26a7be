#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// The tests of what runs without a display (the engine, the data, the runs):
// no widget, no platform plugin.
int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VidtroveTests"));
    QCoreApplication::setOrganizationName(QStringLiteral("VidtroveTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
