#include "MainApp.h"

#include "Baza.h"
#include "ItemStock.h"
#include "ObjectModel.h"
#include "PosCore.h"
#include "ProgramSeams.h"
#include "Record.h"
#include "RegisteredClasses.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {
MainApp *application = nullptr;
uchar checkByte = 0;
}

std::function<bool()> MainApp::installerRunner;

MainApp::MainApp(QObject *parent)
    : Object(parent)
{
    setObjectName(QStringLiteral("Aplikacija"));
    if (!application)
        application = this;
}

MainApp *MainApp::instance()
{
    if (!application) {
        auto *app = new MainApp;
        app->init();
    }
    return application;
}

QString MainApp::clipboardText() const
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return gui ? gui->clipboard()->text(QClipboard::Clipboard) : QString();
}

void MainApp::setClipboardText(QString text)
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!gui || gui->clipboard()->text(QClipboard::Clipboard) == text)
        return;
    gui->clipboard()->setText(text, QClipboard::Clipboard);
    qDebug() << objectName() << " Kopiran tekst u clipboard " << text;
    emit clipboardTextChanged(text);
}

void MainApp::callMethod(QString object, QString method)
{
    Object::invoke(object, method);
}

void MainApp::makeConnection(QString sender, QString signal, QString receiver, QString slot)
{
    QObject *from = Object::findObject(sender);
    QObject *to = Object::findObject(receiver);
    if (!from || !to)
        return;
    qDebug() << "Uspostavljanje konekcije" << from->objectName() << to->objectName();
    QObject::connect(from, signal.toUtf8().constData(), to, slot.toUtf8().constData(), Qt::AutoConnection);
}

void MainApp::registerObjects()
{
    qDebug() << objectName() << "Registracija objekata";
    registerCreatableClasses();
    installProgramSeams();
}

void MainApp::serverCommand(QByteArray command)
{
    if (command != QByteArrayLiteral("pelkari")) {
        qDebug() << objectName() << "nepoznata naredba za instancu" << command;
        return;
    }
    const QList<QObject *> windows = Object::objectsOfClass(QStringLiteral("MainWindow"));
    if (windows.isEmpty())
        return;
    if (auto *window = qobject_cast<QWidget *>(windows.first())) {
        window->show();
        window->raise();
        window->show();
        // A minimised window comes back; a maximised or full-screen till
        // stays as the cashier left it.
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->activateWindow();
    }
}

void MainApp::salji(uchar ch)
{
    if (ch == '~') {
        checkByte = 0;
        return;
    }
    if (ch == 13) {
        if (checkByte < 32)
            checkByte += 32;
        else if (checkByte == 126)
            checkByte = 'a';
        else if (checkByte == 127)
            checkByte = 'b';
        qDebug() << "Suma tx" << int(checkByte) << QChar(checkByte);
        return;
    }
    checkByte ^= ch;
}

void MainApp::fail(const QString &text)
{
    setProperty("error", text);
}

void MainApp::failConnection(const QSqlDatabase &db)
{
    // The service's own text names the file or the server; the driver's
    // text alone would not say which database was meant.
    const QString reason = Baza::instance()->lastError().isEmpty() ? db.lastError().text() : Baza::instance()->lastError();
    const QString text = QStringLiteral("Greska povezivanja sa bazom podataka\r\n") + reason;
    qCritical() << text;
    fail(text);
}

void MainApp::failTables(const QString &driverError)
{
    const QString text = QStringLiteral("Greska citanja tabela komponenti\r\n") + Baza::location()
                         + QStringLiteral("\r\n") + driverError;
    qCritical() << objectName() << text;
    fail(text);
}

void MainApp::init()
{
    ObjectModel *model = ObjectModel::instance();
    registerObjects();
    Baza *baza = Baza::instance();
    baza->setObjectName(QStringLiteral("Database"));
    Object::registerObject(QStringLiteral("/"), this);
    Object::registerObject(QStringLiteral("/db"), baza);

    QSqlDatabase db = baza->database();
    if (!db.isOpen()) {
        failConnection(db);
        return;
    }

    Record::registerColumnType(QStringLiteral("document"), QStringLiteral("issue_date"), QVariant::DateTime);
    ItemStock::registerColumnTypes();
    Record::loadSchema();

    // Only tables that were read and hold no component mean a new
    // installation; a damaged or foreign database must not look empty.
    QString tableError;
    if (!model->canReadTables(&tableError)) {
        failTables(tableError);
        return;
    }
    for (;;) {
        if (!model->loadObjects(&tableError)) {
            // The server may have gone while a component started (the
            // updater's schema steps): that start ends as one that found
            // no server.
            // Read, not opened: the loader has just tried.
            const QSqlDatabase current = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
            if (!current.isOpen())
                failConnection(current);
            else
                failTables(tableError);
            return;
        }
        if (Object::objects().size() > 2)
            break;
        const bool accepted = installerRunner ? installerRunner() : false;
        if (!accepted) {
            // Said so that the person who cancelled understands it; the
            // database's own error only when there is one.
            // Read, not opened: the installer may have replaced the connection.
            const QSqlDatabase current = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
            const QString dbError = current.lastError().text().trimmed();
            QString text = QStringLiteral("Greska instalacije:\r\nInstalacija nije završena, u bazi nema nijedne "
                                          "komponente programa. Pokrenite program ponovo i završite instalaciju.");
            if (!dbError.isEmpty())
                text += QStringLiteral("\r\nGreška baze: ") + dbError;
            qCritical() << objectName() << text;
            fail(text);
            return;
        }
    }

    baza->showFeatures();
    model->loadConnections();
    model->loadProperties();

    const QList<QObject *> threads = Object::objectsOfClass(QStringLiteral("QThread"));
    for (QObject *o : threads) {
        auto *thread = qobject_cast<QThread *>(o);
        if (thread && !thread->isRunning())
            qWarning() << thread->objectName() << " - nit nije pokrenuta";
    }
    // Sales a stopped program left with their receipt under way are settled
    // once the start-up is over and the main window shows: their device's
    // answer is awaited in an event loop of its own, which must not hold up
    // the login or any other wait of the start-up.
    if (PosCore *core = PosCore::instance())
        QTimer::singleShot(0, core, &PosCore::settleAtStart);
}
