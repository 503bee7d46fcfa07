// The sales screen's field actions on the "pos" till as the program
// composes it from its tables: the description's save and note, the
// company's and the store's pictures, each one of the program's own
// pictures; the save stores what the cashier typed, and a closed document
// refuses a typed description once, keeping what is stored. On SQLite, and
// on the test MariaDB when PELKARI_SALES_ENGINE is "mysql" (CMakeLists.txt
// runs both).
#include "ActionLineEdit.h"
#include "AppResources.h"
#include "Baza.h"
#include "DbFixture.h"
#include "DialogAnswerer.h"
#include "Document.h"
#include "InstalledTill.h"
#include "Object.h"
#include "ProgramShutdown.h"
#include "Retail.h"
#include "RetailForm.h"
#include "TempWorkDir.h"
#include "TestEnv.h"
#include "TimeSource.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The action of the field that says this in its tool tip.
QAction *actionOf(QLineEdit *field, const QString &tip)
{
    for (QAction *action : field->actions()) {
        if (action->toolTip() == tip)
            return action;
    }
    return nullptr;
}

QImage drawn(const QIcon &icon)
{
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestSalesActions : public QObject
{
    Q_OBJECT

public:
    explicit TestSalesActions(bool mysql)
        : m_mysql(mysql)
    {
    }

private:
    bool m_mysql;
    TempWorkDir m_dir;
    QScopedPointer<TestEnv::MysqlDatabase> m_database;
    Retail *m_screen = nullptr;

    QString stored(int documentId)
    {
        QSqlQuery query(Baza::instance()->database());
        query.prepare(QStringLiteral("SELECT description FROM document WHERE id = ?"));
        query.addBindValue(documentId);
        if (!query.exec() || !query.next())
            return QStringLiteral("<no row>");
        return query.value(0).isNull() ? QStringLiteral("NULL") : query.value(0).toString();
    }

private slots:
    void initTestCase()
    {
        // Midday: the till's morning pull (6 to 10 o'clock) would ask first.
        TimeSource::setNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
        initAppResources();
        QLocale::setDefault(QLocale(QStringLiteral("sr_Latn_ME")));
        if (m_mysql) {
            REQUIRE_MYSQL();
            m_database.reset(new TestEnv::MysqlDatabase(QStringLiteral("sales")));
            QVERIFY(m_database->isValid());
            DbFixture::useMysqlServer(m_database->name(), TestEnv::mysqlUser(), TestEnv::mysqlPassword());
            QVERIFY(Baza::instance()->dbExecFile(QStringLiteral(":/sql/sql/QMYSQL.sql")));
            QVERIFY2(InstalledTill::installHere(QStringLiteral("pos"), InstalledTill::offline()),
                     qPrintable(Baza::instance()->lastError()));
        } else {
            QVERIFY(InstalledTill::install(m_dir.filePath(QStringLiteral("pelkari.sqlite")), QStringLiteral("pos"),
                                           InstalledTill::offline()));
        }
        const QString error = InstalledTill::start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        DialogAnswerer::instance()->setRejectUnanswered(true);
        m_screen = qobject_cast<Retail *>(Object::findObject(QStringLiteral("/gui/tab/1h/1retail")));
        QVERIFY(m_screen);
        QVERIFY(m_screen->document());
        QVERIFY(m_screen->document()->id() > 0);
    }

    // Each action is where a cashier finds it, with its own picture from
    // the program's resources.
    void actionsCarryTheirPictures_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("picture");
        QTest::newRow("save") << "description" << QString::fromUtf8("Sačuvaj dokument") << ":/RES/Save.png";
        QTest::newRow("note") << "description" << "Opis dokumenta\n(interna upotreba)" << ":/RES/Note.png";
        QTest::newRow("company") << "company" << QString::fromUtf8("Preduzeće") << ":/RES/building.png";
        QTest::newRow("store") << "store" << "Odaberi magacin/loakciju" << ":/RES/store.png";
    }

    void actionsCarryTheirPictures()
    {
        QFETCH(QString, field);
        QFETCH(QString, tip);
        QFETCH(QString, picture);
        auto *edit = m_screen->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        QAction *action = actionOf(edit, tip);
        QVERIFY2(action, qPrintable(field + ": " + tip));
        QVERIFY(!QIcon(picture).availableSizes().isEmpty());
        QVERIFY(!action->icon().availableSizes().isEmpty());
        QCOMPARE(drawn(action->icon()), drawn(QIcon(picture)));
    }

    // What the cashier typed into the description is stored by the
    // field's save; typing alone stores nothing.
    void saveStoresTheDescription()
    {
        RetailForm *form = m_screen->form();
        const int id = m_screen->document()->id();
        const QString before = stored(id);
        form->description->setFocus();
        QTest::keyClicks(form->description, "Isporuka u 10h");
        QCOMPARE(m_screen->document()->description(), QStringLiteral("Isporuka u 10h"));
        QCOMPARE(stored(id), before);
        QAction *save = actionOf(form->description, QString::fromUtf8("Sačuvaj dokument"));
        QVERIFY(save);
        save->trigger();
        QCOMPARE(stored(id), QStringLiteral("Isporuka u 10h"));
    }

    // A closed document: one key typed into its description is refused
    // once, on the screen's line, and the stored text comes back.
    void closedDocumentRefusesOnce()
    {
        RetailForm *form = m_screen->form();
        Document *document = m_screen->document();
        const int id = document->id();
        document->setValue(QStringLiteral("status"), QStringLiteral("ok"));
        m_screen->repaintDocument();
        QVERIFY(m_screen->readOnly());
        QSignalSpy messages(m_screen, &Retail::lastErrorChanged);
        QTest::keyClick(form->description, Qt::Key_X);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(),
                 QString::fromUtf8("Dokument je zaključen i ne može se mijenjati (dokument %1)").arg(id));
        QCOMPARE(form->description->text(), QStringLiteral("Isporuka u 10h"));
        QCOMPARE(document->description(), QStringLiteral("Isporuka u 10h"));
        QCOMPARE(stored(id), QStringLiteral("Isporuka u 10h"));
        document->setValue(QStringLiteral("status"), QStringLiteral("open"));
        m_screen->repaintDocument();
    }

    // The program's own end, while the application still exists: a push
    // still under way is given up before the pool is waited for.
    void cleanupTestCase() { ProgramShutdown::run(); }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestSalesActions test(qEnvironmentVariable("PELKARI_SALES_ENGINE") == QLatin1String("mysql"));
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_salesactions.moc"
