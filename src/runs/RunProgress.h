#pragma once

#include <QString>
#include <QtGlobal>

// Where a run stands: one record for every kind of run (conversion, join,
// split, burn), published whenever it changes. Windows and the command line
// format it into their own texts (RunTexts below).
struct RunProgress {
    enum class Phase {
        Ready,       // nothing under way
        Preparing,   // an item is being prepared
        Converting,  // an item converts (name: its file name)
        Bridging,    // the joiner converts a part into its intermediate
        Joining,     // the joiner joins the intermediates (name: the file, once known)
        Finishing,   // the joiner converts the joined file
        Splitting,   // the splitter converts a part
        Burning,     // the burner writes the disc (name: the step's text)
        Finished,    // the disc was finished
        Aborting,    // the user stopped the run; the conversion under way is stopping
        Aborted,     // the run was stopped by the user
        Message,     // `name` is a message to show as it stands (an error)
    };

    bool running = false;
    Phase phase = Phase::Ready;
    // The overall caption when the run words it itself (the burner's
    // "Burning... please wait."); empty: "Total (k/n)".
    QString totalCaption;
    QString name;
    int item = 0;         // the item, part or track under way, from 1; 0 before the first
    int items = 0;        // how many the run goes through
    int itemPercent = 0;  // the item's whole percent, 0 to 100
    // The overall bar: its value, its maximum and the percent it shows.
    int overallValue = 0;
    int overallMaximum = 100;
    int overallPercent = 0;
    // What the window captions show: left as they are (a run that reported
    // no progress yet), the overall percent, or the application's title.
    enum class Caption { Unchanged, Percent, Title };
    Caption caption = Caption::Unchanged;
    double fps = 0;
    // Seconds left for the item and for the whole run; -1 while not known.
    qint64 itemSecondsLeft = -1;
    qint64 listSecondsLeft = -1;
};

// The program's texts for a progress record.
namespace RunTexts {
// lblProgressCurrent: "Preparing...", "Converting - name", "Ready", ...
QString CurrentCaption(const RunProgress& p);
// lblProgressTotal: "Total (k/n)", or what the run words itself.
QString TotalCaption(const RunProgress& p);
// The item's bar text: "38 %".
QString ItemBarText(const RunProgress& p);
QString OverallBarText(const RunProgress& p);
// "Time Left: h:mm:ss" for the item; no figure while it is not known.
QString TimeLeft(const RunProgress& p);
// "List: h:mm:ss left", or nothing while the run's time left is not known.
QString ListTimeLeft(const RunProgress& p);
// "FPS:25", "FPS:29.9".
QString Fps(const RunProgress& p);
// The window caption: "(38 %) Vidtrove 1.0" while the run shows its
// percent, else the application title; `current` when it stays unchanged.
QString Caption(const RunProgress& p, const QString& current);
// "name" cut to its first 50 characters and "..." when longer.
QString ShortName(const QString& name);
// The overall percent text of a value over a number of items: the value
// divided by the items, halves to the even neighbour, and " %".
QString TotalPercentText(int value, int items);
// The whole percent of a value over items, as TotalPercentText shows it.
int TotalPercent(int value, int items);
}  // namespace RunTexts
