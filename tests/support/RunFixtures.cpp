#include "RunFixtures.h"

#include "FfmpegEngine.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "Scenario.h"
#include "Startup.h"
#include "VideoEngine.h"
#include "frmMain.h"
#include "frmVideoConverter.h"

#include <QComboBox>
#include <QDir>
#include <QSignalSpy>

void RunRecord::follow(Run& run) {
    QObject::connect(&run, &Run::log, [this](const QString& line) { log << line; });
    QObject::connect(&run, &Run::errorLinkShown, [this] { ++errorLinks; });
    // Each caption list grows only when the new text differs from its last entry, so repeated
    // identical progress reports leave a single entry. The combined caption is also given the
    // previous one, and empty results are dropped.
    QObject::connect(&run, &Run::progressChanged, [this](const RunProgress& p) {
        last = p;
        const QString current = RunTexts::CurrentCaption(p);
        if (currentCaptions.isEmpty() || currentCaptions.last() != current)
            currentCaptions << current;
        const QString total = RunTexts::TotalCaption(p);
        if (totalCaptions.isEmpty() || totalCaptions.last() != total)
            totalCaptions << total;
        const QString caption =
            RunTexts::Caption(p, captions.isEmpty() ? QString() : captions.last());
        if (!caption.isEmpty() && (captions.isEmpty() || captions.last() != caption))
            captions << caption;
    });
}

// --- ListRunFixture ------------------------------------------------------------

ListRunFixture::ListRunFixture()
    : media(env.path(QStringLiteral("media/"))), out(env.path(QStringLiteral("out/"))) {
    QDir().mkpath(media);
    // The shipped scenarios, as the first start copies them in.
    Startup::InstallShippedFiles();
    // The run works on a list with a file of its own under Main, and that file is opened before
    // the engine and run are made.
    listFile = env.path(QStringLiteral("Main/Run.flst"));
    QDir().mkpath(env.path(QStringLiteral("Main")));
    WriteTextFile(QString(), listFile);
    items.open(listFile);
    engine = env.services.createEngine();
    run = std::make_unique<ConversionRun>(*engine, env.runQuestions);
    run->lastErrorFile = env.path(QStringLiteral("last_error.txt"));
    record.follow(*run);
}

ListRunFixture::~ListRunFixture() {
    // Aborting first keeps the run from using the engine after Shutdown.
    if (run && run->running())
        run->Abort();
    if (engine)
        engine->Shutdown();
}

int ListRunFixture::addItem(const QString& path, const QString& time) {
    items.append(ClipItem(path, time));
    return items.count();
}

bool ListRunFixture::start(const QString& scenario) {
    const std::optional<Scenario> settings = Scenarios::Find(scenario);
    // An unknown scenario name ends here, before the output folder is made or anything is started.
    if (!settings)
        return false;
    QDir().mkpath(out);
    run->Start(ConversionRun::ForScenario(ConversionRun::Snapshot(items), *settings, out), &items);
    return true;
}

bool ListRunFixture::waitForEnd(int timeoutMs) {
    // A run that has already ended would not emit ended again, so this returns at once.
    if (!run->running())
        return true;
    QSignalSpy ended(run.get(), &Run::ended);
    // Even after a timeout the answer is true when the run stopped in the meantime.
    return ended.wait(timeoutMs) || !run->running();
}

bool ListRunFixture::convert(const QString& scenario, int timeoutMs) {
    return start(scenario) && waitForEnd(timeoutMs);
}

// --- MainWindowFixture -------------------------------------------------------------

MainWindowFixture::MainWindowFixture()
    : startup(std::make_unique<Startup>(env.services)),
      media(env.path(QStringLiteral("media/"))),
      out(env.path(QStringLiteral("out/"))) {
    main = startup->Run({QStringLiteral("vidtrove"), QStringLiteral("--home"), env.folder()});
    QDir().mkpath(media);
}

MainWindowFixture::~MainWindowFixture() {
    if (main)
        main->hide();
}

ItemsGrid* MainWindowFixture::grid() const {
    return main->cGrid1();
}

ItemsListModel& MainWindowFixture::items() const {
    return *main->itemsList();
}

int MainWindowFixture::addItem(const QString& path, const QString& time) {
    items().append(ClipItem(path, time));
    return items().count();
}

std::unique_ptr<frmVideoConverter> MainWindowFixture::converter(const QString& scenario) {
    // The conversion window takes its destination and scenario from these combos of the main
    // window, so they are set before it is built.
    main->mainDestinationCombo()->setEditText(out);
    main->mainScenarioCombo()->setCurrentText(scenario);
    return std::make_unique<frmVideoConverter>(env.services, *main, main->scenarioEditor(), main);
}

bool MainWindowFixture::run(frmVideoConverter& w, int timeoutMs) {
    QSignalSpy finished(&w, &frmVideoConverter::runFinished);
    w.cmdStart_Click();
    // The spy is checked first because the run may finish before the Start handler returns, and a
    // later wait would then miss the signal.
    return !finished.isEmpty() || finished.wait(timeoutMs);
}

// --- the stand-in ffmpeg ---------------------------------------------------------------

QString FakeFfmpegPath() {
    return QStringLiteral(FAKE_FFMPEG);
}

std::unique_ptr<VideoEngine> FakeEngine(const QString& mode) {
    qputenv("FAKE_FFMPEG_MODE", mode.toUtf8());
    return std::make_unique<FfmpegEngine>(FakeFfmpegPath());
}
