// Program entry: command line and settings file, console or GUI application,
// one instance per machine, then the application object's start-up.
#include "AppResources.h"
#include "Baza.h"
#include "CP852TextCodec.h"
#include "CommandLine.h"
#include "DialogAnswerer.h"
#include "Installer.h"
#include "JobCenter.h"
#include "MainApp.h"
#include "MyProxyStyle.h"
#include "ActiveMask.h"
#include "TcpServer.h"
#include "TcpSocket.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <memory>

namespace {

constexpr quint16 instancePort = 11979;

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

void applyConnectionSettings(const CommandLine &cl)
{
    if (!cl.dbType.isEmpty())
        Baza::dbType = cl.dbType;
    if (!cl.dbHost.isEmpty())
        Baza::dbHost = cl.dbHost;
    if (!cl.dbPort.isEmpty())
        Baza::dbPort = cl.dbPort;
    if (!cl.dbName.isEmpty())
        Baza::dbName = cl.dbName;
    if (!cl.dbUsername.isEmpty())
        Baza::dbUsername = cl.dbUsername;
    if (!cl.dbPassword.isEmpty())
        Baza::dbPassword = cl.dbPassword;
    if (!cl.activeMask.isEmpty())
        ActiveMask::setText(cl.activeMask);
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
        qDebug() << CommandLine::helpText();
        return 0;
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
        QApplication::setStyle(new MyProxyStyle);
        QFile qss(cl.styleSheet);
        if (qss.open(QIODevice::ReadOnly)) {
            const QByteArray content = qss.readAll();
            const int zero = content.indexOf('\0');
            gui->setStyleSheet(QString::fromUtf8(zero < 0 ? content : content.left(zero)));
        } else {
            qWarning() << "Nije pronadjen fajl " << cl.styleSheet;
        }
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

    TcpServer *instanceServer = nullptr;
    if (cl.single) {
        instanceServer = new TcpServer;
        // The guard only needs to be reachable from this machine.
        instanceServer->setListenAddress(QStringLiteral("127.0.0.1"));
        instanceServer->setPort(instancePort);
        if (!instanceServer->isListening()) {
            auto *socket = new TcpSocket;
            socket->setAddress(QStringLiteral("localhost"));
            socket->setPort(instancePort);
            socket->waitForConnected();
            socket->write(QByteArrayLiteral("pelkari"));
            socket->socket()->waitForBytesWritten(3000);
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

    auto *mainApp = new MainApp;
    if (instanceServer)
        QObject::connect(instanceServer, &TcpServer::received, mainApp, &MainApp::serverCommand);
    MainApp::installerRunner = [console = cl.console] { return runInstaller(console); };

    mainApp->init();
    const QVariant error = mainApp->property("error");
    if (error.isValid()) {
        delete mainApp;
        timedMessage(error.toString(), cl.console);
        return 1;
    }

    const int result = app->exec();
    delete mainApp;
    return result;
}
