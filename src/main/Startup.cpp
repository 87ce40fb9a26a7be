#include "Startup.h"

#include "AppFolder.h"
#include "CommandLine.h"
#include "Helpers.h"
#include "InstanceLink.h"
#include "Messages.h"
#include "Options.h"
#include "PowerOff.h"
#include "ProductIdentity.h"
#include "ScriptRender.h"
#include "Services.h"
#include "SettingsStore.h"
#include "Splash.h"
#include "frmMain.h"
#include "frmNotes.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {
// How long a later start looks for the socket of the program that holds the
// application folder, and how much of a refused path it shows.
constexpr int kSocketWaitMs = 5000;
constexpr int kShownPathCharacters = 200;
// The exit status of a start that cannot be carried out (the settings file
// cannot be used, the program holding the folder does not answer), as
// "--convert" answers it.
constexpr int kCannotRun = 2;
}  // namespace

Startup::Startup(Services& services) : m_services(services) {}

Startup::~Startup() = default;

QString Startup::CommandLine(const QStringList& arguments) {
    QStringList words;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--home")) {
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1String("--home=")) || a == QLatin1String("--full-edition"))
            continue;
        // The toolkit's own options are the toolkit's.
        if (const int length = ToolkitOptionLength(arguments, i)) {
            i += length - 1;
            continue;
        }
        words << a;
    }
    return words.join(QLatin1Char(' '));
}

void Startup::InstallShippedFiles() {
    const QString root = ShippedFilesFolder();
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = AppFolder() + source.mid(root.size());
        if (QFileInfo::exists(target))
            continue;
        MakeFolder(GetFolder(target));
        if (QFile::copy(source, target))
            QFile::setPermissions(
                target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

void Startup::InstallSettings(const QString& settingsFile) {
    const QString root = SettingsStore::ProgramKeyRoot();
    const QString general = root + QStringLiteral("\\General");
    const bool exists = QFileInfo::exists(settingsFile);
    if (exists) {
        // Done before, or a file that start-up will refuse: nothing to do.
        SettingsStore store(settingsFile);
        store.KeyRoot = root;
        store.Subkey = QStringLiteral("General");
        if (!store.KeyExists() ||
            !store.GetRegistryValue(QLatin1String(kInstalledValue)).toString().isEmpty())
            return;
    }
    QList<SettingsStore::InstalledValue> values = InstallationOptionValues();
    QStringList keys;
    // The engine renders effects scripts itself when ffmpeg has the filters
    // they need; the key tells the effects creator so.
    const QString aviSynth = QStringLiteral("SOFTWARE\\AviSynth");
    if (EngineRendersScripts()) {
        keys << aviSynth;
        values.append({aviSynth, QString(), QStringLiteral("ffmpeg"), SettingsStore::REG_SZ});
    }
    values.append({general, QLatin1String(kInstalledValue), ProductIdentity.ProductBuildVersion,
                   SettingsStore::REG_SZ});
    if (!exists) {
        SettingsStore::InstallSettingsFile(
            settingsFile,
            QStringList{root, general, root + QStringLiteral("\\Events"),
                        root + QStringLiteral("\\IDv Tags"), root + QStringLiteral("\\Display")} +
                keys,
            values);
    } else {
        // An installation cut short (the program was killed during its first
        // start): what is missing is added, nothing there is changed. The
        // program's keys are not made again: a file without them is refused.
        SettingsStore::CompleteInstallation(settingsFile, keys, values);
    }
}

void Startup::PrepareEnvironment(const QStringList& arguments) {
    // The settings keys are named after the product.
    if (ProductIdentity.ProductName.isEmpty())
        FillProductIdentity();
    const QString settingsFile = ResolveSettingsFile(arguments);
    // The default destination stays the user's Videos folder (or the one a
    // test chose).
    InstallAppPaths(
        {ResolveAppFolder(arguments), settingsFile, InstalledAppPaths().defaultDestination});
    MakeFolder(AppFolder());
    const QString userSettings = ResolveUserSettingsFolder(arguments);
    if (!userSettings.isEmpty()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userSettings);
    }
    InstallSettings(settingsFile);
    InstallShippedFiles();
}

frmMain* Startup::Run(const QStringList& arguments) {
    // 1. Identity and format table.
    FillProductIdentity();
    // The application folder is claimed before anything else, so that two
    // starts never both open a window on it: a program already running (or
    // still starting) for it takes this start's files instead.
    const QString appFolder = ResolveAppFolder(arguments);
    QStringList tooLong;
    const QStringList files = AbsoluteFiles(ParseCommandLine(arguments).files, &tooLong);
    for (const QString& file : tooLong)
        std::fprintf(stderr, "vidtrove: cannot add %s...: %s\n",
                     qPrintable(file.left(kShownPathCharacters)), std::strerror(ENAMETOOLONG));
    m_link = std::make_unique<InstanceLink>();
    // Queued by the link: files handed over while this start is still busy
    // wait for the window.
    QObject::connect(m_link.get(), &InstanceLink::FilesHandedOver, m_link.get(),
                     [this](const QStringList& handed) { TakeFiles(handed); });
    if (!claimAppFolder(appFolder, files))
        return nullptr;
    PrepareEnvironment(arguments);

    // 2. The settings file must be readable and hold the settings root.
    const QString problem = SettingsStore::FileProblem(SettingsStore::DefaultFile());
    if (!problem.isEmpty()) {
        m_services.messages->Information(
            problem + QStringLiteral("\n\nThis program cannot run until the file is moved away "
                                     "or replaced."),
            ProductIdentity.ProductName);
        m_exitCode = kCannotRun;
        return nullptr;
    }
    SettingsStore store;
    store.hkey = SettingsStore::HKEY_LOCAL_MACHINE;
    store.KeyRoot = SettingsStore::ProgramKeyRoot();
    store.Subkey = QStringLiteral("General");
    if (!store.KeyExists()) {
        m_services.messages->Information(
            QStringLiteral("The main reistry key doesn't existed.\n\nThis program cannot run, "
                           "please reinstall the software or connect to the sofrware aurhor."),
            ProductIdentity.ProductName);
        m_exitCode = kCannotRun;
        return nullptr;
    }

    // The full edition, asked for on the command line or in the settings.
    if (ParseCommandLine(arguments).fullEdition ||
        store.GetRegistryValue(QLatin1String(kFullEditionValue), QStringLiteral("0"))
                .toString()
                .trimmed() == QLatin1String("1"))
        SwitchOnFullEdition();

    // 4-5. The splash, faded in.
    auto splash = std::make_unique<Splash>();
    splash->setWindowTitle(AppTitle());
    splash->show();
    splash->repaint();
    splash->FadeIn();

    // 6. Options.
    splash->SetStatus(QStringLiteral("Loading options..."));
    g_Options = LoadOptions(m_services.powerOff && m_services.powerOff->CanPowerOff());
    splash->setShowsStatus(g_Options.General.chkDisplaySplash);

    // 7-8. The main window.
    splash->SetStatus(QStringLiteral("Loading audio properties..."));
    splash->SetStatus(QStringLiteral("Loading GUI..."));
    m_main = std::make_unique<frmMain>(m_services);
    m_main->Load(splash.get());

    // 9. The splash goes once the main window has loaded.
    splash->hide();
    splash.reset();

    // 10. Shown, or loaded and hidden with "-st".
    m_main->show();
    if (CommandLine(arguments) == QLatin1String("-st")) {
        m_main->setWindowState(Qt::WindowMinimized);
        m_main->hide();
    }

    // 11. This start's own files go into the open items list; later starts
    // hand theirs to this window (those handed over meanwhile follow from the
    // event loop).
    m_ready = true;
    if (!files.isEmpty())
        m_main->AddFilesToList(files);
    for (const QStringList& handed : std::exchange(m_pending, {}))
        QTimer::singleShot(0, m_main.get(), [this, handed] { TakeFiles(handed); });
    // Starts made while this program ends open a window of their own.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_link.get(), &InstanceLink::Release);
    return m_main.get();
}

bool Startup::claimAppFolder(const QString& appFolder, const QStringList& files) {
    // Twice: the program holding the folder may end just as this one asks.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString why;
        switch (m_link->Claim(appFolder, &why)) {
            case InstanceLink::Claimed:
                return true;
            case InstanceLink::Alone:
                std::fprintf(stderr,
                             "vidtrove: %s; later starts for this folder will open windows of "
                             "their own\n",
                             qPrintable(why));
                return true;
            case InstanceLink::Running:
                // It may be starting itself: its socket follows its lock.
                if (InstanceLink::HandOver(appFolder, files, kSocketWaitMs)) {
                    m_exitCode = 0;
                    return false;
                }
                break;
        }
    }
    std::fprintf(stderr, "vidtrove: the program running for %s does not answer\n",
                 qPrintable(appFolder));
    m_exitCode = kCannotRun;
    return false;
}

void Startup::TakeFiles(const QStringList& files) {
    if (!m_main || !m_ready) {
        m_pending << files;
        return;
    }
    // Not under an open dialog (a run, a question): the files wait for it.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(500, m_main.get(), [this, files] { TakeFiles(files); });
        return;
    }
    if (m_main->isHidden() || m_main->isMinimized())
        m_main->showNormal();
    m_main->raise();
    m_main->activateWindow();
    if (!files.isEmpty())
        m_main->AddFilesToList(files);
}
