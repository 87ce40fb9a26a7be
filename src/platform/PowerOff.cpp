/*
 * Implements LogindPowerOff. Each call first reads the PowerOffCommand setting through
 * SettingsStore. When that setting is set, the command line is split without a shell and its
 * program is either looked up or started detached. Otherwise logind's Manager interface is asked
 * CanPowerOff over the system bus and, on "yes", PowerOff is called. All bus traffic goes through
 * callLogind, which blocks with a timeout, and every refusal becomes a user message that begins
 * with kRefused.
 */
#include "PowerOff.h"

#include "SettingsStore.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
// The well-known bus name, object path and interface of logind's manager on the system bus.
constexpr char kService[] = "org.freedesktop.login1";
constexpr char kPath[] = "/org/freedesktop/login1";
constexpr char kInterface[] = "org.freedesktop.login1.Manager";
// logind answers at once; a bus that does not answer within this time is
// treated as no answer rather than freezing the window.
constexpr int kCallTimeoutMs = 5000;

const QString kRefused = QStringLiteral("The computer cannot be turned off: ");

// Sends one method call to logind and blocks until the reply, an error or the timeout. A missing
// system bus is turned into an error reply, so callers only need to check the message type.
QDBusMessage callLogind(const char* method, const QVariantList& arguments) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return QDBusMessage::createError(QDBusError::Disconnected,
                                         QStringLiteral("the system bus is not available."));
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                       QLatin1String(kInterface), QLatin1String(method));
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

// "yes", "no", "challenge", "na", or the empty text when logind did not answer;
// `error` receives the bus's message then.
QString logindCanPowerOff(QString* error) {
    const QDBusMessage reply = callLogind("CanPowerOff", {});
    // An error reply, or a reply without arguments, counts as no answer. CanPowerOff's answer is
    // the reply's first argument, a string.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (error)
            *error = reply.errorMessage();
        return QString();
    }
    return reply.arguments().constFirst().toString();
}

// The program of a command line as it would be started, or the empty text.
QString commandProgram(const QString& commandLine) {
    // splitCommand follows shell-like quoting, so a quoted "/opt/my tool" -x gives the program
    // /opt/my tool and the argument -x.
    const QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty())
        return QString();
    const QString& program = words.constFirst();
    // A program given with a slash is checked where it stands and must be an executable regular
    // file, not a directory. A bare name is searched on PATH, and findExecutable gives the empty
    // text when nothing is found.
    if (program.contains(QLatin1Char('/')))
        return QFileInfo(program).isExecutable() && QFileInfo(program).isFile() ? program
                                                                                : QString();
    return QStandardPaths::findExecutable(program);
}
}  // namespace

QString LogindPowerOff::ConfiguredCommand() {
    SettingsStore store;
    store.KeyRoot = SettingsStore::ProgramKeyRoot();
    store.Subkey = QStringLiteral("Events");
    return store.GetRegistryValue(QLatin1String(kPowerOffCommandValue)).toString().trimmed();
}

bool LogindPowerOff::CanPowerOff() {
    const QString command = ConfiguredCommand();
    // With a command configured, logind is not asked at all; the answer only says whether the
    // command's program can be found.
    if (!command.isEmpty())
        return !commandProgram(command).isEmpty();
    return logindCanPowerOff(nullptr) == QLatin1String("yes");
}

PowerOff::Result LogindPowerOff::RequestPowerOff() {
    const QString command = ConfiguredCommand();
    if (!command.isEmpty()) {
        QStringList words = QProcess::splitCommand(command);
        const QString program = words.isEmpty() ? QString() : words.takeFirst();
        // startDetached does not wait, so a command that starts and then fails is still reported
        // as accepted.
        if (!program.isEmpty() && QProcess::startDetached(program, words))
            return {true, QString()};
        return {false, kRefused + QStringLiteral("the command \"") + command +
                           QStringLiteral("\" could not be started.")};
    }

    QString error;
    // logind is asked again at each request. Any answer other than "yes", including "challenge" or
    // "na", is refused with the answer quoted.
    const QString answer = logindCanPowerOff(&error);
    if (answer.isEmpty())
        return {false, kRefused +
                           QStringLiteral("the login manager (systemd-logind) did not answer") +
                           (error.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + error)};
    if (answer != QLatin1String("yes"))
        return {false, kRefused +
                           QStringLiteral("this user is not allowed to (the login manager "
                                          "answered \"") +
                           answer + QStringLiteral("\").")};

    // Without interactive authentication: nobody may be there to answer a
    // password prompt when a job ends.
    const QDBusMessage reply = callLogind("PowerOff", {QVariant(false)});
    // Only an error reply is a refusal; any other reply counts as accepted.
    if (reply.type() == QDBusMessage::ErrorMessage)
        return {false, kRefused + reply.errorMessage()};
    return {true, QString()};
}
