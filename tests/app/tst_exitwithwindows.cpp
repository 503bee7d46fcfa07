// Ending the program with a window open: the user menu's "Izlaz" or a
// SIGTERM, with a table administration form, a table view or the user
// administration open, ends with exit code 0. The process's own teardown
// (the statics, after the run's end) is part of what is tested, so each
// case runs in a child process of this test: the child starts an installed
// till the way the program does, opens the window, ends the run through
// the program's own shutdown and returns from main.
#include "InstalledTill.h"
#include "JobCenter.h"
#include "Document.h"
#include "DocumentItemModel.h"
#include "Korisnici.h"
#include "NumpadLineEdit.h"
#include "OpenDocumentModel.h"
#include "PosCore.h"
#include "Retail.h"
#include "RetailForm.h"
#include "TestEnv.h"
#include "LoginAnswer.h"
#include "MainApp.h"
#include "Object.h"
#include "ProgramShutdown.h"
#include "QuitOnSignal.h"
#include "DeferredExit.h"
#include "TempWorkDir.h"
#include "TimeSource.h"
#include "Baza.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace {

QAction *findAction(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *action = window->findChild<QAction *>(name))
            return action;
    }
    return nullptr;
}

QWidget *findWindow(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name || window->inherits(name.toLatin1().constData()))
            return window;
    }
    return nullptr;
}

// Opens the window of that kind; false when it did not open.
bool openWindow(const QString &kind)
{
    if (kind == QLatin1String("none"))
        return true;
    if (kind == QLatin1String("table")) {
        QAction *tax = findAction(QStringLiteral("tableAdministrationMenu_tax"));
        if (!tax)
            return false;
        tax->trigger();
        return findWindow(QStringLiteral("tableAdministrationForm_tax"));
    }
    if (kind == QLatin1String("view")) {
        QObject *core = Object::findObject(QStringLiteral("/pos-sync"));
        return core && QMetaObject::invokeMethod(core, "taxView") && findWindow(QStringLiteral("QTableView"));
    }
    if (kind == QLatin1String("users"))
        return Korisnici::showAdministration() != nullptr;
    auto *screen = qobject_cast<Retail *>(Object::findObject(QStringLiteral("/gui/tab/1h/1retail")));
    if (kind == QLatin1String("sale") && screen) {
        // A line on an estimate (the type menu's "PREDRAČUN", not fiscal),
        // left open.
        screen->changeDocumentType(4);
        screen->form()->searchString->setText(QStringLiteral("1001"));
        QTest::keyClick(screen->form()->searchString, Qt::Key_Return);
        return screen->document() && screen->document()->documentItemModel()->rowCount() == 1;
    }
    if (kind == QLatin1String("pick") && screen) {
        // The open sale chosen in the open-documents list with "Odaberi".
        OpenDocumentModel *open = PosCore::instance()->openDocumentModel();
        for (int row = 0; row < open->rowCount(); ++row) {
            if (open->at(row) && open->at(row)->documentItemModel()->rowCount() > 0) {
                screen->form()->documentTable->selectRow(row);
                screen->on_selectDocument_clicked();
                return screen->document()->documentItemModel()->rowCount() > 0;
            }
        }
    }
    return false;
}

// The child: the program's start, one window, the asked-for end.
int runChild(int argc, char **argv)
{
    QThread::currentThread()->setObjectName(QStringLiteral("MainThread"));
    auto app = std::make_unique<QApplication>(argc, argv);
    const QString window = QString::fromLocal8Bit(argv[3]);
    const QString way = QString::fromLocal8Bit(argv[4]);
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = QString::fromLocal8Bit(argv[2]);
    // Midday: the till's morning pull would ask first.
    TimeSource::setNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
    JobCenter::instance();
    QuitOnSignal quitOnSignal;
    auto *mainApp = new MainApp;
    LoginAnswer::login(QStringLiteral("admin"), QStringLiteral("vretz"));
    mainApp->init();
    if (mainApp->property("error").isValid())
        return 3;
    int failure = 0;
    QTimer::singleShot(0, [&] {
        if (!openWindow(window)) {
            failure = 4;
            DeferredExit::request(0);
            return;
        }
        QTimer::singleShot(100, [&] {
            if (way == QLatin1String("sigterm")) {
                std::raise(SIGTERM);
            } else if (QAction *exit = findAction(QStringLiteral("actionExit"))) {
                exit->trigger();
            } else {
                failure = 5;
                DeferredExit::request(0);
            }
        });
    });
    const int result = quitOnSignal.requested() ? 0 : DeferredExit::exec();
    delete mainApp;
    ProgramShutdown::run();
    return failure ? failure : result;
}

// Runs the child on a database; its exit code (-1 when it crashed or hung)
// and its output.
int runChild(const QString &dir, const QString &db, const QString &window, const QString &way, QString *out)
{
    QProcess child;
    child.setWorkingDirectory(dir);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--exit-child", db, window, way});
    if (!child.waitForStarted())
        return -1;
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
    }
    *out = QString::fromLocal8Bit(child.readAll());
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

} // namespace

class TestExitWithWindows : public QObject
{
    Q_OBJECT

    TempWorkDir m_installed;

    // A fresh copy of the installed till in its own folder.
    QString till(const TempWorkDir &dir)
    {
        const QString db = dir.filePath("pos.sqlite");
        return QFile::copy(m_installed.filePath("pos.sqlite"), db) ? db : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(InstalledTill::install(m_installed.filePath("pos.sqlite"), "pos", InstalledTill::offline()));
        QVERIFY(InstalledTill::addRows(m_installed.filePath("pos.sqlite"), InstalledTill::readmeRows));
    }

    void exitsCleanly_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("way");
        QTest::newRow("no window, Izlaz") << "none" << "menu";
        QTest::newRow("table administration, Izlaz") << "table" << "menu";
        QTest::newRow("table administration, SIGTERM") << "table" << "sigterm";
        QTest::newRow("table view, Izlaz") << "view" << "menu";
        QTest::newRow("user administration, SIGTERM") << "users" << "sigterm";
    }

    void exitsCleanly()
    {
        QFETCH(QString, window);
        QFETCH(QString, way);
        TempWorkDir dir;
        const QString db = till(dir);
        QVERIFY(!db.isEmpty());
        QString out;
        const int code = runChild(dir.path(), db, window, way, &out);
        QVERIFY2(code == 0, qPrintable(QString::number(code) + "\n" + out.right(3000)));
        QVERIFY2(!out.contains("corruption") && !out.contains("free()"), qPrintable(out.right(3000)));
    }

    // A sale left open over several starts of the till, picked again with
    // "Odaberi": each start reuses the one empty open document.
    void restartWithOpenSale()
    {
        TempWorkDir dir;
        const QString db = till(dir);
        QVERIFY(!db.isEmpty());
        const auto count = [&db](const QString &sql) {
            int code = -1;
            const QByteArray out = TestEnv::runSqlite({db}, sql.toUtf8(), &code);
            return code == 0 ? QString::fromUtf8(out).trimmed() : QStringLiteral("sqlite3 failed");
        };
        const QString emptyOpen = "SELECT COUNT(*) FROM document d WHERE status = 'open' "
                                  "AND NOT EXISTS (SELECT 1 FROM document_item i WHERE i.document_id = d.id);";
        QString out;
        for (const char *step : {"sale", "none", "pick", "none", "pick", "none"}) {
            QVERIFY2(runChild(dir.path(), db, step, "menu", &out) == 0, qPrintable(QString(step) + "\n" + out.right(3000)));
            QVERIFY2(count(emptyOpen).toInt() <= 1, qPrintable(QString(step) + ": " + count(emptyOpen)));
        }
        QCOMPARE(count("SELECT COUNT(*) FROM document WHERE status = 'open';"), QString("2"));
        // The estimate is not fiscal: its item got no printer number.
        QCOMPARE(count("SELECT IFNULL(fiscal_id, 'NULL') FROM item WHERE id = 1;"), QString("NULL"));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 5 && qstrcmp(argv[1], "--exit-child") == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestExitWithWindows test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exitwithwindows.moc"
