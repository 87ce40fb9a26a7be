#include "CommandLine.h"

#include <gtest/gtest.h>

namespace {

CommandLineRequest parse(QStringList args) {
    args.prepend(QStringLiteral("vidtrove"));
    return ParseCommandLine(args);
}

TEST(CommandLine, ReadsTheBatchOptionsAndRefusesMistakes) {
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
    EXPECT_EQ(w.mode, CommandLineRequest::Windows);
    EXPECT_EQ(w.files, QStringList({"/v/a b.mkv", "c.opus"}));

    CommandLineRequest r = parse({"--convert", "a.avi", "--scenario", "MP4 Phone", "--to=/out",
                                  "--overwrite", "yes", "--", "--odd name.mp4"});
    EXPECT_EQ(r.mode, CommandLineRequest::Convert);
    EXPECT_EQ(r.files, QStringList({"a.avi", "--odd name.mp4"}));
    EXPECT_EQ(r.scenario, "MP4 Phone");
    EXPECT_EQ(r.destination, "/out");
    EXPECT_EQ(r.overwrite, CommandLineRequest::Yes);

    r = parse({"--convert", "--list", "Holiday"});
    EXPECT_EQ(r.mode, CommandLineRequest::Convert);
    EXPECT_EQ(r.listName, "Holiday");

    for (const QStringList& bad :
         {QStringList{"--convert"}, QStringList{"--convert", "--list", "L", "a.avi"},
          QStringList{"--convert", "a.avi", "--overwrite", "maybe"},
          QStringList{"--convert", "a.avi", "--frobnicate"}, QStringList{"--scenario", "X"},
          QStringList{"--convert", "--to"}, QStringList{"a.avi", "--frobnicate"},
          QStringList{"--convert", "a.avi", "-st"}}) {
        r = parse(bad);
        EXPECT_EQ(r.mode, CommandLineRequest::Error) << bad.join(' ').toStdString();
        EXPECT_FALSE(r.error.isEmpty());
    }
}

}  // namespace
