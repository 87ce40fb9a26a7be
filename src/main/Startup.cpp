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

void Startup::PrepareEnvironment(const QStringList& arguments) {
    // The settings keys are named after the product.
    if (ProductIdentity.ProductName.isEmpty())
        FillProductIdentity();
    SetAppFolder(ResolveAppFolder(arguments));
    MakeFolder(AppFolder());
    const QString settingsFile = ResolveSettingsFile(arguments);
    const QString userSettings = ResolveUserSettingsFolder(arguments);
    if (!userSettings.isEmpty()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userSettings);
    }
    SettingsStore::SetDefaultFile(settingsFile);
    if (!QFileInfo::exists(settingsFile)) {
        const QString root = SettingsStore::ProgramKeyRoot();
        QStringList keys = {root, root + QStringLiteral("\\General"),
                            root + QStringLiteral("\\Events"), root + QStringLiteral("\\IDv Tags"),
                            root + QStringLiteral("\\Display")};
        // The engine renders effects scripts itself when ffmpeg has the
        // filters they need; the key tells the effects creator so.
        const bool aviSynth = EngineRendersScripts();
        if (aviSynth)
            keys << QStringLiteral("SOFTWARE\\AviSynth");
        const bool installed = SettingsStore::InstallSettingsFile(settingsFile, keys);
        if (installed)
            WriteInstallationOptions();
        if (installed && aviSynth) {
            SettingsStore avs;
            avs.KeyRoot = QStringLiteral("SOFTWARE\\AviSynth");
            avs.SetRegistryValue(QString(), QStringLiteral("ffmpeg"), SettingsStore::REG_SZ);
        }
    }
    InstallShippedFiles();
}

frmMain* Startup::Run(const QStringList& arguments) {
    // 1. Identity and format table.
    FillProductIdentity();
    // A program already running for this application folder takes the files.
    const QString appFolder = ResolveAppFolder(arguments);
    const QStringList files = AbsoluteFiles(ParseCommandLine(arguments).files);
    if (InstanceLink::HandOver(appFolder, files)) {
        m_exitCode = 0;
        return nullptr;
    }
    PrepareEnvironment(arguments);

    // 2. The settings file must be readable and hold the settings root.
    const QString problem = SettingsStore::FileProblem(SettingsStore::DefaultFile());
    if (!problem.isEmpty()) {
        m_services.messages->Information(
            problem + QStringLiteral("\n\nThis program cannot run until the file is moved away "
                                     "or replaced."),
            ProductIdentity.ProductName);
        m_exitCode = 1;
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
        m_exitCode = 1;
        return nullptr;
    }

    // The full edition, asked for on the command line or in the settings.
    if (ParseCommandLine(arguments).fullEdition ||
        store.GetRegistryValue(QLatin1String(kFullEditionValue), QStringLiteral("0"))
                .toString()
                .trimmed() == QLatin1String("1"))
        SwitchOnFullEdition();

    // 4-5. The splash, faded in.
    Splash::s_displaySplash = true;
    auto splash = std::make_unique<Splash>();
    splash->setWindowTitle(AppTitle());
    splash->show();
    splash->repaint();
    splash->FadeIn();

    // 6. Options.
    splash->SetStatus(QStringLiteral("Loading options..."));
    g_Options = LoadOptions(m_services.powerOff && m_services.powerOff->CanPowerOff());
    Splash::s_displaySplash = g_Options.General.chkDisplaySplash;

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

    // 11. Later starts hand their files to this window; this start's own
    // files go into the open items list.
    m_link = std::make_unique<InstanceLink>();
    m_link->Listen(appFolder);
    QObject::connect(m_link.get(), &InstanceLink::FilesHandedOver, m_main.get(),
                     [this](const QStringList& handed) { TakeFiles(handed); });
    if (!files.isEmpty())
        m_main->AddFilesToList(files);
    return m_main.get();
}

void Startup::TakeFiles(const QStringList& files) {
    if (!m_main)
        return;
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
