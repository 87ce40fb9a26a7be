#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the command line asks for. Without --convert, --help or --version the
// program starts its windows ("-st": hidden).
struct CommandLineRequest {
    enum Mode { Windows, Convert, Help, Version, Error };
    Mode mode = Windows;
    QString listName;      // --list NAME: an items list of the lists folder
    QStringList files;     // files to convert instead of a list
    QString scenario;      // --scenario NAME (default: the main window's choice)
    QString scenarioFile;  // --scenario-file PATH: a scenario file anywhere
    QString destination;   // --to DIR (default: the last destination used)
    QString keepTree;      // --keep-tree ROOT: outputs in the sources' folders below ROOT
    enum Overwrite { Ask, Yes, No } overwrite = Ask;
    // --update: an output that exists and is newer than its source counts as
    // converted and is left as it is (a rerun of an archive's conversion).
    bool update = false;
    // --jobs N|auto: items converted at once (kJobsAuto: chosen for the
    // scenario and the machine; 0: the option "Convert up to N items at once").
    static constexpr int kJobsAuto = -1;
    int jobs = 0;
    bool fullEdition = false;  // --full-edition: the joiner, splitter and CD burner too
    QString error;             // for Error: what was wrong
    // A path as the user named it, for paths the program reaches another way
    // (names that are not UTF-8 text: ByteNames.h); empty: paths as they are.
    std::function<QString(const QString&)> shownPath;
};

// Reads the program's arguments (program name first). "--home DIR" is left
// to the folder set-up and skipped here.
CommandLineRequest ParseCommandLine(const QStringList& arguments);

// How many arguments from `at` on form one of the toolkit's own options
// ("-platform offscreen", "-style=fusion", "-reverse"): 1 or 2, or 0 for
// anything else (also such an option that lacks its value).
int ToolkitOptionLength(const QStringList& arguments, int at);

// The text of --help.
QString CommandLineHelp();
