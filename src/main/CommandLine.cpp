/*
 * Turns the program's arguments into a CommandLineRequest, and supplies the toolkit-option check
 * and the help text. ParseCommandLine walks the arguments once after the program name and fills
 * the request field by field; an option's value may follow "=" or be the next argument. Help and
 * version return at once, and the first bad option returns an Error request holding its message.
 * After the walk, the convert-only options are refused without --convert; with it, the choices
 * that exclude each other are checked before the mode becomes Convert. ToolkitOptionLength lets
 * the toolkit's own options through, so that their values are not taken for files.
 */
#include "CommandLine.h"

#include "Options.h"

// The "=" form always counts as one argument. An exact value-taking name counts as two only when
// another argument follows, else 0. Example: ["vidtrove", "-style", "fusion"] at 1 gives 2, and
// "-style=fusion" gives 1. A trailing "-style" gives 0, so the parser reports it as an unknown
// option.
int ToolkitOptionLength(const QStringList& arguments, int at) {
    // The options the toolkit takes from the command line itself.
    static const char* const kWithValue[] = {
        "-platform",      "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
        "-qwindowicon",   "-qwindowtitle",       "-session",       "-style",  "-stylesheet",
        "-display",       "-geometry",           "-title",         "-name",   "-visual",
        "-qmljsdebugger",
    };
    // These take no value, so they are always one argument long.
    static const char* const kAlone[] = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
    const QString& a = arguments.at(at);
    for (const char* option : kAlone)
        if (a == QLatin1String(option))
            return 1;
    // The "=" form is tested before the bare name, so "-style=fusion" never eats the argument
    // after it.
    for (const char* option : kWithValue) {
        const QLatin1String name(option);
        if (a.startsWith(name + QLatin1Char('=')))
            return 1;
        if (a == name)
            return at + 1 < arguments.size() ? 2 : 0;
    }
    // Anything else, including these names in another letter case, is not a toolkit option.
    return 0;
}

// Starts at index 1 to skip the program name. The first --help, -h or --version returns at once
// and ignores what follows, but a bad option before it fails first.
CommandLineRequest ParseCommandLine(const QStringList& arguments) {
    CommandLineRequest r;
    // Sets the Error mode and message, then returns a copy of the request; each use is "return
    // fail(...)", so parsing stops at the first problem.
    auto fail = [&r](const QString& message) {
        r.mode = CommandLineRequest::Error;
        r.error = message;
        return r;
    };
    // convert is true only from "--convert" on, so its final checks wait until after the loop. The
    // single-dash test below sees only what came before. Example: "-st" or "-platform x" is
    // accepted before "--convert" but is an unknown option after it.
    bool convert = false;
    bool filesOnly = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // With "name=VALUE" the text after "=" is taken; otherwise the next argument is consumed
        // by advancing i, whatever it looks like, so "--to --update" makes "--update" the
        // destination. It returns false only when no argument is left. "--list=" yields an empty
        // value, which the callers reject.
        auto value = [&](const QString& name, QString* out) {
            if (a.startsWith(name + QLatin1Char('='))) {
                *out = a.mid(name.size() + 1);
                return true;
            }
            if (i + 1 >= arguments.size())
                return false;
            *out = arguments.at(++i);
            return true;
        };
        // Matches the exact name or name followed by "=", so "--listing" is not --list and ends up
        // as an unknown option.
        auto is = [&a](const char* name) {
            const QLatin1String n(name);
            return a == n || a.startsWith(n + QLatin1Char('='));
        };
        // After "--", every argument is a file, even "--" again or "-x".
        if (filesOnly) {
            r.files << a;
        } else if (a == QLatin1String("--")) {
            filesOnly = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            r.mode = CommandLineRequest::Help;
            return r;
        } else if (a == QLatin1String("--version")) {
            r.mode = CommandLineRequest::Version;
            return r;
        } else if (is("--home")) {
            // The value is consumed and dropped so that it is not added as a file.
            QString ignored;
            if (!value(QStringLiteral("--home"), &ignored))
                return fail(QStringLiteral("--home needs a folder"));
        } else if (a == QLatin1String("--full-edition")) {
            r.fullEdition = true;
        } else if (a == QLatin1String("--convert")) {
            convert = true;
        } else if (is("--list")) {
            // An empty value fails just as a missing one does.
            if (!value(QStringLiteral("--list"), &r.listName) || r.listName.isEmpty())
                return fail(QStringLiteral("--list needs the name of an items list"));
        } else if (is("--scenario-file")) {
            if (!value(QStringLiteral("--scenario-file"), &r.scenarioFile) ||
                r.scenarioFile.isEmpty())
                return fail(QStringLiteral("--scenario-file needs the path of a scenario file"));
        } else if (is("--keep-tree")) {
            if (!value(QStringLiteral("--keep-tree"), &r.keepTree) || r.keepTree.isEmpty())
                return fail(QStringLiteral("--keep-tree needs the folder the sources are below"));
        } else if (is("--scenario")) {
            if (!value(QStringLiteral("--scenario"), &r.scenario) || r.scenario.isEmpty())
                return fail(QStringLiteral("--scenario needs the name of a converting scenario"));
        } else if (is("--to")) {
            if (!value(QStringLiteral("--to"), &r.destination) || r.destination.isEmpty())
                return fail(QStringLiteral("--to needs a destination folder"));
        } else if (is("--overwrite")) {
            QString answer;
            // Only lowercase "yes" and "no" are accepted, so "YES" fails. Without the option the
            // request keeps Ask.
            if (!value(QStringLiteral("--overwrite"), &answer))
                return fail(QStringLiteral("--overwrite needs yes or no"));
            if (answer == QLatin1String("yes"))
                r.overwrite = CommandLineRequest::Yes;
            else if (answer == QLatin1String("no"))
                r.overwrite = CommandLineRequest::No;
            else
                return fail(QStringLiteral("--overwrite takes yes or no, not \"%1\"").arg(answer));
        } else if (a == QLatin1String("--update")) {
            r.update = true;
        } else if (is("--jobs")) {
            QString count;
            if (!value(QStringLiteral("--jobs"), &count))
                return fail(QStringLiteral("--jobs needs a number or auto"));
            // "auto" is checked first, because toInt fails on it. A number outside 1 to
            // kMaxItemsAtOnce fails, "0" for example, as does text that is not a number.
            bool number = false;
            const int n = count.toInt(&number);
            if (count == QLatin1String("auto"))
                r.jobs = CommandLineRequest::kJobsAuto;
            else if (number && n >= 1 && n <= kMaxItemsAtOnce)
                r.jobs = n;
            else
                return fail(QStringLiteral("--jobs takes a number from 1 to %1 or auto, not \"%2\"")
                                .arg(kMaxItemsAtOnce)
                                .arg(count));
        } else if (a.startsWith(QLatin1String("--")) ||
                   (convert && a.startsWith(QLatin1Char('-')))) {
            return fail(QStringLiteral("unknown option %1").arg(a));
        } else if (a.trimmed().compare(QLatin1String("-st"), Qt::CaseInsensitive) == 0) {
            // The windows start hidden with "-st" exactly; its look-alikes
            // ("-ST", "-st ") start them as usual.
        } else if (const int length = ToolkitOptionLength(arguments, i)) {
            // The loop adds one more, so subtracting one skips the option's value as well.
            i += length - 1;  // the toolkit's own, with its value
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            // Neither an option nor, without "--" before it, a file: its
            // value would otherwise be added as one.
            return fail(QStringLiteral("unknown option %1").arg(a));
        } else {
            // Files to convert, or to add to the open items list.
            r.files << a;
        }
    }
    // jobs != 0 also catches kJobsAuto (-1). Without --convert the mode stays Windows and any
    // files are kept for the windows.
    if (!convert) {
        if (!r.listName.isEmpty() || !r.scenario.isEmpty() || !r.scenarioFile.isEmpty() ||
            !r.destination.isEmpty() || !r.keepTree.isEmpty() ||
            r.overwrite != CommandLineRequest::Ask || r.update || r.jobs != 0)
            return fail(
                QStringLiteral("--list, --scenario, --scenario-file, --to, --keep-tree, "
                               "--overwrite, --update and --jobs go with --convert"));
        return r;
    }
    // A list and files exclude each other. So do --scenario and --scenario-file below, and at
    // least one source must be named.
    if (!r.listName.isEmpty() && !r.files.isEmpty())
        return fail(QStringLiteral("give either --list NAME or files, not both"));
    if (!r.scenario.isEmpty() && !r.scenarioFile.isEmpty())
        return fail(
            QStringLiteral("give either --scenario NAME or --scenario-file PATH, not both"));
    if (r.listName.isEmpty() && r.files.isEmpty())
        return fail(QStringLiteral("--convert needs --list NAME or files to convert"));
    r.mode = CommandLineRequest::Convert;
    return r;
}

// The fixed text. Its "1 to 16" for --jobs must match kMaxItemsAtOnce, which the parser uses for
// its range check and its error message.
QString CommandLineHelp() {
    return QStringLiteral(
        "Usage: vidtrove [--home DIR] [--full-edition] [-st] [--] [FILE...]\n"
        "       vidtrove [--home DIR] --convert [--list NAME | FILE...]\n"
        "                [--scenario NAME | --scenario-file PATH] [--to DIR]\n"
        "                [--keep-tree ROOT] [--overwrite yes|no] [--update]\n"
        "                [--jobs N|auto]\n"
        "\n"
        "Vidtrove converts video and audio files with named converting scenarios.\n"
        "Without options it opens its window; -st starts it with the window hidden.\n"
        "Files named without --convert are added to the open items list, by the\n"
        "window already running for the same application folder when there is one.\n"
        "\n"
        "Options:\n"
        "  --convert            convert without windows and exit: status 0 when every\n"
        "                       item converted, 1 when any item failed, was refused or\n"
        "                       was skipped or the run was interrupted, 2 when the\n"
        "                       request cannot be carried out (a usage error, a\n"
        "                       scenario or a settings file that cannot be used)\n"
        "  --list NAME          convert the items list NAME of the lists folder\n"
        "  FILE...              convert these files (checked as the Add command does)\n"
        "  --                   the arguments that follow are files, even those that\n"
        "                       begin with -\n"
        "  --scenario NAME      the converting scenario (default: the one chosen last\n"
        "                       in the main window)\n"
        "  --scenario-file PATH the converting scenario in this file, which may be\n"
        "                       outside the application folder (checked as the\n"
        "                       scenarios there are)\n"
        "  --to DIR             the destination folder, created when missing (default:\n"
        "                       the destination used last); ~ is the home folder, a\n"
        "                       relative path is taken from the current folder\n"
        "  --keep-tree ROOT     write each output into the folder below the destination\n"
        "                       that its source's folder has below ROOT (created when\n"
        "                       missing); a source outside ROOT, or inside the\n"
        "                       destination, is not converted\n"
        "  --overwrite yes|no   replace output files that exist when the run starts, or\n"
        "                       skip those items (default: no); a file that comes to an\n"
        "                       output's name while the run goes on is never replaced:\n"
        "                       the output is numbered (\"name (2).ext\")\n"
        "  --update             an output that exists and is newer than its source\n"
        "                       counts as converted and is left as it is (status 0 for\n"
        "                       it); older outputs follow --overwrite\n"
        "  --jobs N|auto        convert up to N items at once, N from 1 to 16 (default:\n"
        "                       the option \"Convert up to N items at once\", 1 at\n"
        "                       first); auto: one per core, or one per two cores for\n"
        "                       encoders that use every core themselves (H.264, H.265,\n"
        "                       VP9, AV1); items side by side share the cores\n"
        "  --full-edition       offer the joiner, the splitter and the audio CD burner\n"
        "                       too (also the settings value FullEdition=1:1 under\n"
        "                       General)\n"
        "  --home DIR           keep the application folder and the settings in DIR\n"
        "                       (also VIDTROVE_HOME)\n"
        "  -st                  start with the main window hidden\n"
        "  -h, --help           show this text\n"
        "  --version            show the version\n"
        "\n"
        "Environment:\n"
        "  VIDTROVE_HOME        the application folder and settings, as --home\n"
        "  VIDTROVE_FFMPEG      another ffmpeg program to convert with\n");
}
