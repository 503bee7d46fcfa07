// Program entry: command line and settings file, console or GUI application,
// one instance per machine, then the application object's start-up.
#include "AppResources.h"
#include "AppStyle.h"
#include "Baza.h"
#include "CP852TextCodec.h"
#include "CommandLine.h"
#include "DeferredExit.h"
#include "DialogAnswerer.h"
#include "Installer.h"
#include "JobCenter.h"
#include "MainApp.h"
#include "ProgramShutdown.h"
#include "QuitOnSignal.h"
#include "ActiveMask.h"
#include "TcpServer.h"
#include "TcpSocket.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr quint16 defaultInstancePort = 11979;

void logLocale(const QLocale &locale)
{
    qDebug() << locale.name() << locale.bcp47Name() << locale.uiLanguages() << locale.currencySymbol()
             << QLocale::languageToString(locale.language()) << QLocale::scriptToString(locale.script())
             << QLocale::countryToString(locale.country());
}

// Shows a message for at most ten seconds; without a GUI the message is
// only logged.
void timedMessage(const QString &text, bool console)
{
    if (console) {
        qCritical().noquote() << text;
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), text);
    box.setObjectName(QStringLiteral("startupMessage"));
    QTimer timer;
    timer.setInterval(10000);
    QObject::connect(&timer, &QTimer::timeout, &box, &QMessageBox::close);
    timer.start();
    box.exec();
    qDebug() << text;
}

// Every setting that was given replaces its default, an empty text too:
// a root login without a password is a configuration like any other.
void applyConnectionSettings(const CommandLine &cl)
{
    const struct {
        const std::optional<QString> &given;
        QString &setting;
    } settings[] = {
        {cl.dbType, Baza::dbType},
        {cl.dbHost, Baza::dbHost},
        {cl.dbPort, Baza::dbPort},
        {cl.dbName, Baza::dbName},
        {cl.dbUsername, Baza::dbUsername},
        {cl.dbPassword, Baza::dbPassword},
        {cl.dbConnectTimeout, Baza::dbConnectTimeout},
    };
    for (const auto &s : settings) {
        if (s.given)
            s.setting = *s.given;
    }
    if (!cl.activeMask.isEmpty())
        ActiveMask::setText(cl.activeMask);
}

// The single-instance port; a test run beside a working program sets
// another through the environment.
quint16 instancePort()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("PELKARI_INSTANCE_PORT", &ok);
    return ok && port > 0 && port < 65536 ? quint16(port) : defaultInstancePort;
}

} // namespace

int main(int argc, char *argv[])
{
    CP852TextCodec cp852;
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    qputenv("QT_USE_ANDROID_NATIVE_DIALOGS", "0");
    QThread::currentThread()->setObjectName(QStringLiteral("MainThread"));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    CommandLine cl;
    cl.parse(arguments);
    for (const QString &a : qAsConst(cl.passArguments))
        std::printf("%s\n", a.toLocal8Bit().constData());
    std::fflush(stdout);
    if (cl.help) {
        std::fputs(CommandLine::helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!cl.unknownOption.isEmpty()) {
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("Nepoznata opcija: %1 (spisak opcija daje --help)").arg(cl.unknownOption).toLocal8Bit().constData());
        return 2;
    }

    const QString localeName = cl.applySettingsFile(QStringLiteral("./data/settings.ini"));
    applyConnectionSettings(cl);

    std::unique_ptr<QCoreApplication> app;
    if (cl.console) {
        app.reset(new QCoreApplication(argc, argv));
        // Nobody can answer a dialog: every one that opens is refused.
        DialogAnswerer::instance()->setRejectUnanswered(true);
    } else {
        auto *gui = new QApplication(argc, argv);
        app.reset(gui);
        applyAppStyle(gui, cl.styleSheet);
    }
    initAppResources();

    qDebug() << "Working dir: " << QDir::currentPath();
    qDebug() << "Application: " << QCoreApplication::applicationFilePath() << QT_VERSION << QCoreApplication::applicationPid();
    qDebug() << "QThread: " << QThread::currentThread();
    logLocale(QLocale::system());

    QLocale::setDefault(QLocale(localeName));
    logLocale(QLocale());
    qDebug() << "Version: " << QT_VERSION_STR;

    auto *translator = new QTranslator(app.get());
    const bool loaded = translator->load(QStringLiteral(":/translation/") + localeName + QStringLiteral(".qm"));
    qDebug() << QString::fromUtf8("Učitavanje prevoda ") << (loaded ? "true" : "false");
    QCoreApplication::installTranslator(translator);
    logLocale(QLocale());

    std::unique_ptr<TcpServer> instanceServer;
    if (cl.single) {
        const quint16 port = instancePort();
        instanceServer.reset(new TcpServer);
        // The guard only needs to be reachable from this machine.
        instanceServer->setListenAddress(QStringLiteral("127.0.0.1"));
        instanceServer->setPort(port);
        if (!instanceServer->isListening()) {
            instanceServer.reset();
            TcpSocket socket;
            socket.setAddress(QStringLiteral("localhost"));
            socket.setPort(port);
            socket.waitForConnected();
            socket.write(QByteArrayLiteral("pelkari"));
            socket.socket()->waitForBytesWritten(3000);
            timedMessage(QStringLiteral("Aplikacija je vec pokrenuta"), cl.console);
            return 1;
        }
    } else {
        app->setProperty("multiple", true);
    }

    qDebug() << "Parametri" << cl.maskedOptions();

    for (const auto &pair : qAsConst(cl.properties)) {
        app->setProperty(pair.first.toLatin1().constData(), pair.second);
        qCritical() << "Dinamicka osobina" << pair;
    }

    JobCenter::instance();
    QuitOnSignal quitOnSignal;

    auto *mainApp = new MainApp;
    if (instanceServer)
        QObject::connect(instanceServer.get(), &TcpServer::received, mainApp, &MainApp::serverCommand);
    MainApp::installerRunner = [console = cl.console] { return runInstaller(console); };

    mainApp->init();
    const QVariant error = mainApp->property("error");
    if (error.isValid()) {
        delete mainApp;
        timedMessage(error.toString(), cl.console);
        ProgramShutdown::run();
        return 1;
    }

    // A signal that came during the start-up has already ended the loops
    // that ran then, and an exit asked for then (a cancelled login) is
    // kept: the main loop is not started at all.
    const int result = quitOnSignal.requested() ? 0 : DeferredExit::exec();
    delete mainApp;
    instanceServer.reset();
    ProgramShutdown::run();
    return result;
}
