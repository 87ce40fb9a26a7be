/*
 * Tests the command-line parser and how the built program reacts to a bad start. The parser tests
 * call ParseCommandLine through a helper that puts a program name first, then check the resulting
 * mode, files, convert options and error text. The process tests run the executable named by
 * VIDTROVE_EXE with a fresh temporary --home. They expect exit status 2, the program's own message
 * on standard error, and a home directory left empty. The last test checks that the options listed
 * under "Options:" in CommandLineHelp are the same set as those under ".SH OPTIONS" in the manual
 * page.
 */
#include "CommandLine.h"
#include "Startup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The list is taken by value, so adding the program name in front never changes the caller's list,
// and each test passes only the arguments that follow it.
CommandLineRequest parse(QStringList args) {
    args.prepend(QStringLiteral("vidtrove"));
    return ParseCommandLine(args);
}

TEST(CommandLine, ReadsTheBatchOptionsAndRefusesMistakes) {
    // "-st" is accepted and dropped even when it follows the value of --home.
    EXPECT_EQ(parse({}).mode, CommandLineRequest::Windows);
    EXPECT_EQ(parse({"-st"}).mode, CommandLineRequest::Windows);
    EXPECT_EQ(parse({"--home", "/x", "-st"}).mode, CommandLineRequest::Windows);
    EXPECT_EQ(parse({"--help"}).mode, CommandLineRequest::Help);
    EXPECT_EQ(parse({"--version"}).mode, CommandLineRequest::Version);
    EXPECT_FALSE(parse({"-st"}).fullEdition);
    EXPECT_TRUE(parse({"--full-edition", "-st"}).fullEdition);
    EXPECT_TRUE(CommandLineHelp().contains("--full-edition"));

    // Files without --convert go to the open items list ("vidtrove %F").
    CommandLineRequest w = parse({"/v/a b.mkv", "-st", "c.opus"});
    // Without --convert, every non-option argument is kept in order as a file, spaces included,
    // and "-st" between files is skipped.
    EXPECT_EQ(w.mode, CommandLineRequest::Windows);
    EXPECT_EQ(w.files, QStringList({"/v/a b.mkv", "c.opus"}));

    // "--to=/out" shows the joined form of a valued option. The "--" makes the next argument a
    // file even though it starts with dashes.
    CommandLineRequest r = parse({"--convert", "a.avi", "--scenario", "MP4 Phone", "--to=/out",
                                  "--overwrite", "yes", "--", "--odd name.mp4"});
    EXPECT_EQ(r.mode, CommandLineRequest::Convert);
    EXPECT_EQ(r.files, QStringList({"a.avi", "--odd name.mp4"}));
    EXPECT_EQ(r.scenario, "MP4 Phone");
    EXPECT_EQ(r.destination, "/out");
    EXPECT_EQ(r.overwrite, CommandLineRequest::Yes);

    // The scenario file path is stored as given, so "~" is not expanded by the parser.
    r = parse({"--convert", "a.avi", "--scenario-file=~/s.xml", "--keep-tree", "/films"});
    EXPECT_EQ(r.mode, CommandLineRequest::Convert);
    EXPECT_EQ(r.scenarioFile, "~/s.xml");
    EXPECT_EQ(r.keepTree, "/films");

    // --list stands in place of files, so a convert request with no file is valid here.
    r = parse({"--convert", "--list", "Holiday"});
    EXPECT_EQ(r.mode, CommandLineRequest::Convert);
    EXPECT_EQ(r.listName, "Holiday");

    // Each case must give Error with a reason: nothing to convert, a list plus files, an unknown
    // overwrite answer, convert-only options without --convert, both scenario kinds at once, or
    // "-st" in a convert.
    for (const QStringList& bad :
         {QStringList{"--convert"}, QStringList{"--convert", "--list", "L", "a.avi"},
          QStringList{"--convert", "a.avi", "--overwrite", "maybe"},
          QStringList{"--convert", "a.avi", "--frobnicate"}, QStringList{"--scenario", "X"},
          QStringList{"--convert", "--to"}, QStringList{"a.avi", "--frobnicate"},
          QStringList{"--convert", "a.avi", "-st"},
          QStringList{"--convert", "a.avi", "--scenario", "X", "--scenario-file", "x.xml"},
          QStringList{"--convert", "a.avi", "--keep-tree"}, QStringList{"--keep-tree", "/f"},
          QStringList{"--scenario-file", "x.xml", "a.avi"}}) {
        r = parse(bad);
        EXPECT_EQ(r.mode, CommandLineRequest::Error) << bad.join(' ').toStdString();
        EXPECT_FALSE(r.error.isEmpty());
    }
}

// Window starts: "-st" and its look-alikes, the toolkit's own options with
// their values; any other single-dash option is an error, never a file.
TEST(CommandLine, SingleDashOptionsOfAWindowStart) {
    // Each row pairs a window-start argument list with the files it must yield. Toolkit options
    // and their values are dropped, case and trailing space on "-st" are tolerated, and after "--"
    // even "-q" is a file.
    const struct {
        QStringList args;
        QStringList files;  // for a window start
    } starts[] = {
        {{"-ST", "a.avi"}, {"a.avi"}},
        {{"-st ", "a.avi"}, {"a.avi"}},
        {{"-platform", "offscreen", "a.avi"}, {"a.avi"}},
        {{"-style=fusion", "-reverse", "a.avi", "-qwindowtitle", "T"}, {"a.avi"}},
        {{"--", "-q", "-"}, {"-q", "-"}},
        {{"-"}, {"-"}},
    };
    for (const auto& c : starts) {
        const CommandLineRequest r = parse(c.args);
        EXPECT_EQ(r.mode, CommandLineRequest::Windows) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.files, c.files) << c.args.join(' ').toStdString();
    }
    // "-q" is refused even with a following value, "-platform" is refused when its value is
    // missing, and "-stylesheetx" does not pass as a longer spelling of a known option.
    for (const QStringList& bad :
         {QStringList{"-q", "value"}, QStringList{"a.avi", "-x"}, QStringList{"-platform"},
          QStringList{"-stylesheetx", "s.qss"}}) {
        const CommandLineRequest r = parse(bad);
        EXPECT_EQ(r.mode, CommandLineRequest::Error) << bad.join(' ').toStdString();
        EXPECT_TRUE(r.error.startsWith("unknown option -")) << r.error.toStdString();
    }
    EXPECT_EQ(parse({"-h"}).mode, CommandLineRequest::Help);
    EXPECT_TRUE(CommandLineHelp().contains("  -h, --help "));
    // Startup::CommandLine drops the program name and "-platform offscreen", leaving only "-st".
    EXPECT_EQ(Startup::CommandLine({"vidtrove", "-platform", "offscreen", "-st"}), "-st");
}

// The program itself: an unknown option ends it with status 2 and the
// reason, before any window or file.
TEST(CommandLine, AnUnknownOptionEndsTheProgramWithStatusTwo) {
    QTemporaryDir home;
    QProcess program;
    program.start(QStringLiteral(VIDTROVE_EXE), {"--home", home.path(), "-q", "value.avi"});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 2);
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(said.contains("vidtrove: unknown option -q\nTry 'vidtrove --help'."))
        << said.toStdString();
    // An empty home shows that the program stopped before writing any settings or files.
    EXPECT_TRUE(QDir(home.path()).isEmpty());
}

// The window without a display (none named, or one that does not answer):
// said in the program's words with what works without one, status 2, and
// nothing written.
TEST(CommandLine, TheWindowWithoutADisplaySaysSoWithStatusTwo) {
    // "" names no display, and ":199" names one expected to have no server answering.
    for (const char* display : {"", ":199"}) {
        SCOPED_TRACE(display);
        QTemporaryDir home;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These are removed so that only DISPLAY decides which display the program tries.
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("DISPLAY", QLatin1String(display));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VIDTROVE_EXE), {"--home", home.path()});
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 2);
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_TRUE(said.startsWith("vidtrove: no display was found")) << said.toStdString();
        EXPECT_TRUE(said.contains("vidtrove --convert")) << said.toStdString();
        // The toolkit's own wording about platform plugins must not reach the user.
        EXPECT_FALSE(said.contains("plugin")) << said.toStdString();
        EXPECT_TRUE(QDir(home.path()).isEmpty());
    }
}

// The manual page's OPTIONS name exactly the options --help lists.
TEST(CommandLine, TheManualPageNamesTheOptionsOfTheHelp) {
    // A token counts as an option when it starts the text or follows whitespace or a comma, and is
    // followed by whitespace, a comma or the end. For example, "  -h, --help " yields "-h" and
    // "--help", while a token followed by "=" yields nothing.
    static const QRegularExpression option(
        QStringLiteral("(?:^|[\\s,])(--?[a-z][a-z-]*|--)(?=[\\s,]|$)"));
    auto options = [](const QString& text) {
        QSet<QString> found;
        for (auto it = option.globalMatch(text); it.hasNext();) found << it.next().captured(1);
        return found;
    };
    QSet<QString> help;
    bool inOptions = false;
    // Only lines after "Options:" that start with two spaces and a dash are read. The text before
    // the first three-space gap holds the option names, and the description after it is ignored.
    for (const QString& line : CommandLineHelp().split(QLatin1Char('\n'))) {
        if (line == QLatin1String("Options:"))
            inOptions = true;
        else if (inOptions && line.startsWith(QLatin1String("  -")))
            help += options(line.section(QStringLiteral("   "), 0, 0));
    }

    QFile man(QStringLiteral(VIDTROVE_SOURCE_DIR "/resources/desktop/vidtrove.1"));
    ASSERT_TRUE(man.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(man.readAll()).split(QLatin1Char('\n'));
    QSet<QString> page;
    inOptions = false;
    // The loop stops one line early because each ".TP" reads the line after it. Any ".SH" line
    // turns reading on only for OPTIONS, and "\-" is turned into "-" before matching.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1String(".SH")))
            inOptions = lines.at(i) == QLatin1String(".SH OPTIONS");
        else if (inOptions && lines.at(i) == QLatin1String(".TP"))
            page +=
                options(QString(lines.at(i + 1)).replace(QLatin1String("\\-"), QLatin1String("-")));
    }
    EXPECT_EQ(page, help) << "page: "
                          << QStringList(page.begin(), page.end()).join(' ').toStdString()
                          << "\nhelp: "
                          << QStringList(help.begin(), help.end()).join(' ').toStdString();
    // These checks keep an empty parse of both texts from passing as equal sets.
    EXPECT_TRUE(help.contains("--full-edition"));
    EXPECT_TRUE(help.contains("-h"));
}

}  // namespace
