// The administration and search windows of an installed till, opened as a
// person opens them and read in the program's Serbian: column headers and
// form labels carry the tables' display names ("Naziv", "Cijena"), columns
// without one keep their own name; and a price typed with a decimal comma
// in "Administracija Baze" → "Artikli" is stored as a number, while a text
// the column cannot keep is refused on the form and nothing is written.
// On SQLite here, on the test MariaDB as app_adminwindows_mysql
// (PELKARI_ADMIN_ENGINE=mysql).
#include "AppResources.h"
#include "AppTranslation.h"
#include "Baza.h"
#include "DbFixture.h"
#include "DialogAnswerer.h"
#include "InstalledTill.h"
#include "JobCenter.h"
#include "LoginAnswer.h"
#include "MainApp.h"
#include "ModalHelper.h"
#include "Object.h"
#include "ProgramShutdown.h"
#include "RecordEditForm.h"
#include "RecordSelectForm.h"
#include "SubjectPicker.h"
#include "TableAdministrationForm.h"
#include "TempWorkDir.h"
#include "TestEnv.h"
#include "TimeSource.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// The tax comes before the item that refers to it. The price of 1 is what the price test expects
// to find first. The last statement turns the server addresses among the object properties to a
// loopback port, so that nothing the started program does reaches an outside machine.
const char *const shop = R"(
INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21%', 21, 0);
INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (1, 1, 1, '1001', 'Kafa', 1, 'kom');
INSERT INTO subject (id, type, name, code, vat, address) VALUES (77, 'customer', 'Kupac Test', 'K77', 'PDV77', 'Ulica 1');
UPDATE object_property SET value = REPLACE(value, 'https://pelkari.me', 'http://127.0.0.1:1') WHERE value LIKE '%://pelkari.me%';
)";

// Looks through the children of all top-level windows at any depth, hidden windows included, and
// returns the first match; null when no window has such an action.
QAction *findAction(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *action = window->findChild<QAction *>(name))
            return action;
    }
    return nullptr;
}

// Only visible windows count, so one that an earlier test closed is not found again. An empty name
// accepts any window of the type; as the order of top-level windows is not fixed, callers give a
// name where several could match.
template<class T>
T *findWindow(const QString &name = QString())
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *found = qobject_cast<T *>(window);
        if (found && window->isVisible() && (name.isEmpty() || window->objectName() == name))
            return found;
    }
    return nullptr;
}

// Header texts of a view's shown columns, by the column's own field name.
QMap<QString, QString> headers(QTableView *view, const QStringList &fields)
{
    // The position in `fields` is taken as the view's column, so the list must have the model's
    // columns in the model's order. Hidden columns are left out of the map.
    QMap<QString, QString> shown;
    for (int column = 0; column < fields.size(); ++column) {
        if (!view->isColumnHidden(column))
            shown.insert(fields.at(column), view->model()->headerData(column, Qt::Horizontal).toString());
    }
    return shown;
}

// The columns in the table's own order, asked of the open connection; an unknown table gives an
// empty list.
QStringList fieldsOf(const QString &table)
{
    const QSqlRecord record = Baza::instance()->database().record(table);
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    return fields;
}

} // namespace

// The tests share one started program: initTestCase installs the till and starts it, the tests
// open its windows through actions and menu objects, and cleanupTestCase ends it. The item window
// stays open between tests and is used again, while the price test leaves 1.5 in the database, so
// a new test must not count on the starting price.
class TestAdminWindows : public QObject
{
    Q_OBJECT

private:
    // The pointer is set only when the environment asks for MariaDB, so it also tells which engine
    // the run is on.
    bool mysql() const { return m_mysql != nullptr; }
    // Reads through the engine's command line client, a process of its own, so it sees what was
    // really written and not what a model still holds. The tab separator brings the SQLite output
    // to the form of the MariaDB client's. A failed client gives one marker row, which cannot pass
    // for an empty result.
    QStringList clientRows(const QString &sql) const
    {
        int code = -1;
        QByteArray out;
        if (mysql())
            out = TestEnv::run(QStringLiteral("mariadb"), TestEnv::mariadbClientArgs(m_mysql->name()), sql.toUtf8(), &code);
        else
            out = TestEnv::runSqlite({QStringLiteral("-separator"), QStringLiteral("\t"), m_file, sql}, {}, &code);
        QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return code == 0 ? lines : QStringList{QStringLiteral("client failed")};
    }
    // The item administration window as "Administracija Baze" → "Artikli"
    // opens it.
    TableAdministrationForm *itemWindow()
    {
        // A window that is already open is used again; only without one is the menu action
        // triggered. Null means that the action is missing or that triggering it showed no window,
        // so callers check the result.
        if (auto *open = findWindow<TableAdministrationForm>(QStringLiteral("tableAdministrationForm_item")))
            return open;
        QAction *items = findAction(QStringLiteral("tableAdministrationMenu_item"));
        if (!items)
            return nullptr;
        items->trigger();
        return findWindow<TableAdministrationForm>(QStringLiteral("tableAdministrationForm_item"));
    }

    TempWorkDir m_dir;
    // Stays empty on MariaDB; clientRows() uses it only for SQLite.
    QString m_file;
    std::unique_ptr<TestEnv::MysqlDatabase> m_mysql;

private slots:
    void initTestCase()
    {
        // The program's language, as main sets it before anything starts.
        initAppResources();
        // This locale writes decimals with a comma, which the price test relies on. The default
        // holds only for QLocale objects made afterwards, so it is set before any window exists.
        QLocale::setDefault(QLocale(QStringLiteral("sr_Latn_ME")));
        QVERIFY(installAppTranslation(qApp, QStringLiteral("sr-Latn-ME")));
        int code = -1;
        if (qgetenv("PELKARI_ADMIN_ENGINE") == "mysql") {
            REQUIRE_MYSQL();
            m_mysql.reset(new TestEnv::MysqlDatabase(QStringLiteral("admin")));
            QVERIFY(m_mysql->isValid());
            // The order matters: the database service is pointed at the new database, then the
            // schema is loaded, and only then can installHere() add the scenario, as it expects
            // the tables to be there.
            DbFixture::useMysqlServer(m_mysql->name(), TestEnv::mysqlUser(), TestEnv::mysqlPassword());
            QVERIFY(Baza::instance()->database().isOpen());
            QVERIFY(Baza::instance()->dbExecFile(QStringLiteral(":/sql/sql/QMYSQL.sql")));
            QVERIFY2(InstalledTill::installHere(QStringLiteral("pos"), InstalledTill::offline()),
                     qPrintable(Baza::instance()->lastError()));
            TestEnv::run(QStringLiteral("mariadb"), TestEnv::mariadbClientArgs(m_mysql->name()), QByteArray(shop), &code);
        } else {
            m_file = m_dir.filePath(QStringLiteral("pelkari.sqlite"));
            QVERIFY(InstalledTill::install(m_file, QStringLiteral("pos"), InstalledTill::offline()));
            TestEnv::runSqlite({m_file}, QByteArray(shop), &code);
        }
        // Covers the client run of either branch; `code` began at -1, so a client that never set
        // it fails here too.
        QCOMPARE(code, 0);
        // Midday: a morning start would ask to pull everything first.
        TimeSource::setNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
        // Given before the start, because a question asked during it would otherwise wait for a
        // person.
        DialogAnswerer::instance()->answer(QStringLiteral("fullSync"), QStringLiteral("Odustani"));
        JobCenter::instance();
        const QString error = InstalledTill::start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCoreApplication::processEvents();
        // The prepared answer serves the start alone and is dropped before the tests, so that none
        // of them depends on it.
        DialogAnswerer::instance()->clear();
        DialogAnswerer::instance()->setRejectUnanswered(true);
    }

    // "Artikli": the list and the record's labels under display names.
    void tableAdministrationShowsDisplayNames()
    {
        QAction *items = findAction(QStringLiteral("tableAdministrationMenu_item"));
        QVERIFY(items);
        QCOMPARE(items->text(), QStringLiteral("Artikli"));
        TableAdministrationForm *window = itemWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Artikli"));
        const QStringList fields = fieldsOf(QStringLiteral("item"));

        auto *list = window->recordSelectForm()->findChild<QTableView *>(QStringLiteral("table"));
        // The whole map is compared, so a further visible column fails the test as much as a wrong
        // header does.
        QCOMPARE(headers(list, fields), (QMap<QString, QString>{{"id", "id"}, {"name", "Naziv"}}));

        // Each editor's label, by the column it edits.
        RecordEditForm *edit = window->recordEditForm();
        auto *mapper = edit->findChild<QDataWidgetMapper *>();
        QMap<QString, QString> labels;
        for (int column = 0; column < fields.size(); ++column) {
            // The mapper ties a column number to its editor, which finds the editor without
            // relying on widget names. A column without an editor fails with its name in the
            // message.
            QWidget *editor = mapper->mappedWidgetAt(column);
            QVERIFY2(editor, qPrintable(fields.at(column)));
            // The form may spread its editors over several layouts; a layout that does not hold
            // this editor gives no label and is passed over.
            for (QFormLayout *layout : edit->findChildren<QFormLayout *>()) {
                if (auto *label = qobject_cast<QLabel *>(layout->labelForField(editor)))
                    labels.insert(fields.at(column), label->text());
            }
        }
        QCOMPARE(labels.value("name"), QStringLiteral("Naziv"));
        QCOMPARE(labels.value("price"), QStringLiteral("Cijena"));
        QCOMPARE(labels.value("measure"), QStringLiteral("Mjera"));
        QCOMPARE(labels.value("collection_id"), QStringLiteral("Kolekcija"));
        QCOMPARE(labels.value("tax_id"), QStringLiteral("Porez ID"));
        // Without a display name a column keeps its own.
        QCOMPARE(labels.value("code"), QStringLiteral("code"));
        QCOMPARE(labels.value("bar_code"), QStringLiteral("bar_code"));
        // The map has one entry a column at most, so equal sizes prove that each column got a
        // label.
        QCOMPARE(labels.size(), fields.size());
    }

    // A price typed with a decimal comma is a number in the table; text in
    // the price is refused with the reason on the form.
    void priceWithDecimalComma()
    {
        TableAdministrationForm *window = itemWindow();
        QVERIFY(window);
        QSqlRelationalTableModel *model = window->model();
        // The row is found by id, since the model's order is not promised; -1 remains when the
        // item is missing.
        int row = -1;
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->index(i, model->fieldIndex(QStringLiteral("id"))).data().toInt() == 1)
                row = i;
        }
        QVERIFY(row >= 0);
        window->recordSelectForm()->setCurrentRow(model->index(row, 0));
        RecordEditForm *edit = window->recordEditForm();
        // The table's column number serves as the mapper's section, which holds as long as the
        // model keeps the table's column order.
        const int priceColumn = fieldsOf(QStringLiteral("item")).indexOf(QStringLiteral("price"));
        auto *price = qobject_cast<QLineEdit *>(edit->findChild<QDataWidgetMapper *>()->mappedWidgetAt(priceColumn));
        QVERIFY(price);
        // Shows that the form has loaded item 1 before anything is typed into it.
        QCOMPARE(price->text(), QStringLiteral("1"));
        auto *outcome = edit->findChild<QLabel *>(QStringLiteral("outcome"));
        // SQLite can keep text in a numeric column, so typeof() is asked as well: a price stored
        // as typed would give "text 1,50" instead of "real 1.5". MariaDB's column type rules that
        // out and writes the same value as 1.5000.
        const QString stored = mysql() ? QStringLiteral("SELECT price FROM item WHERE id = 1")
                                       : QStringLiteral("SELECT typeof(price) || ' ' || price FROM item WHERE id = 1");

        price->setText(QStringLiteral("1,50"));
        edit->findChild<QPushButton *>(QStringLiteral("save"))->click();
        QCOMPARE(outcome->text(), QStringLiteral("Zapis je sačuvan."));
        QCOMPARE(clientRows(stored), QStringList({mysql() ? "1.5000" : "real 1.5"}));
        // Shown again as the locale writes it.
        QCOMPARE(price->text(), QStringLiteral("1,5"));

        price->setText(QStringLiteral("1,5 eura"));
        QString told;
        // Set up before the click, because the message box holds click() until it is closed.
        // `told` is filled meanwhile and read afterwards; a dialog of another kind is closed too
        // but leaves it empty, so the check below fails instead of the test hanging.
        ModalHelper::onNextModal([&told](QWidget *box) {
            if (auto *message = qobject_cast<QMessageBox *>(box))
                told = message->text() + QLatin1Char('\n') + message->informativeText();
            box->close();
        });
        edit->findChild<QPushButton *>(QStringLiteral("save"))->click();
        QVERIFY2(told.contains(QStringLiteral("Cijena: \"1,5 eura\" nije broj")), qPrintable(told));
        QVERIFY2(outcome->text().contains(QStringLiteral("nije broj")), qPrintable(outcome->text()));
        // The refused text stays in the field for the user to correct, while the table keeps the
        // 1.5 saved before.
        QCOMPARE(price->text(), QStringLiteral("1,5 eura"));
        QCOMPARE(clientRows(stored), QStringList({mysql() ? "1.5000" : "real 1.5"}));
    }

    // The subject search that the pickers run lists the subjects' columns
    // under their display names.
    void subjectSearchShowsDisplayNames()
    {
        QMap<QString, QString> shown;
        // choose() does not return until its dialog is closed, so the headers are read from inside
        // this handler. Without the table view the map stays empty and the comparisons fail.
        ModalHelper::onNextModal([&shown](QWidget *dialog) {
            auto *view = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
            if (view)
                shown = headers(view, fieldsOf(QStringLiteral("subject")));
            dialog->close();
        });
        const SubjectPicker::Choice choice = SubjectPicker::choose();
        // Closing the dialog without picking a row must not count as a choice.
        QVERIFY(!choice.accepted);
        QCOMPARE(shown.value("name"), QStringLiteral("Subjekat"));
        QCOMPARE(shown.value("code"), QStringLiteral("Šifra"));
        QCOMPARE(shown.value("vat"), QStringLiteral("PDV"));
        QCOMPARE(shown.value("address"), QStringLiteral("Adresa"));
        QCOMPARE(shown.value("type"), QStringLiteral("Vrsta"));
        QCOMPARE(shown.value("id"), QStringLiteral("id"));
        QCOMPARE(shown.value("phone"), QStringLiteral("phone"));
        // Asked with contains(), since value() gives an empty string for a missing key and would
        // not tell a hidden column from an empty header.
        QVERIFY(!shown.contains("version"));
    }

    // The user administration of the user menu ("Podešavanja").
    void userAdministrationShowsDisplayNames()
    {
        QAction *users = findAction(QStringLiteral("actionPodesavanja"));
        QVERIFY(users);
        users->trigger();
        // Any top-level window is a QWidget, so here the object name alone decides.
        QWidget *window = findWindow<QWidget>(QStringLiteral("Korisnici"));
        QVERIFY(window);
        auto *view = window->findChild<QTableView *>(QStringLiteral("TabelaKorisnici"));
        QVERIFY(view);
        const QMap<QString, QString> shown = headers(view, fieldsOf(QStringLiteral("user")));
        QCOMPARE(shown.value("name"), QStringLiteral("Korisnik"));
        QCOMPARE(shown.value("username"), QStringLiteral("Korisničko Ime"));
        QCOMPARE(shown.value("active"), QStringLiteral("Aktivan"));
        QCOMPARE(shown.value("visible"), QStringLiteral("Vidljiv"));
        QCOMPARE(shown.value("id"), QStringLiteral("id"));
        window->close();
    }

    // The shift list of the sales review ("Pregled Prodaje" → "Pregled
    // prodaje").
    void salesReviewShowsDisplayNames()
    {
        QObject *menu = Object::findObject(QStringLiteral("/pos-menu"));
        QVERIFY(menu);
        // Called by name through the meta-object; the result is false when the menu has no such
        // invokable method, so a renamed one is noticed here.
        QVERIFY(QMetaObject::invokeMethod(menu, "showSalesView"));
        QWidget *window = findWindow<QWidget>(QStringLiteral("SalesForShiftForm"));
        QVERIFY(window);
        auto *view = window->findChild<QTableView *>(QStringLiteral("shiftView"));
        QVERIFY(view);
        QStringList fields = fieldsOf(QStringLiteral("shift"));
        // The view's model is without these columns. Left in the list they would shift the names
        // after them, and headers would be read under the wrong field.
        for (const char *removed : {"number", "remote_id", "remote_version"})
            fields.removeAll(QLatin1String(removed));
        const QMap<QString, QString> shown = headers(view, fields);
        QCOMPARE(shown.value("start"), QStringLiteral("Datum Početka"));
        QCOMPARE(shown.value("end"), QStringLiteral("Datum završetka"));
        QCOMPARE(shown.value("user_id"), QStringLiteral("Korisnik ID"));
        QCOMPARE(shown.value("id"), QStringLiteral("id"));
        window->close();
    }

    // The program's own end, while the application still exists: a push
    // still under way is given up before the pool is waited for.
    void cleanupTestCase() { ProgramShutdown::run(); }
};

// Makes the QApplication that widgets need and runs the test slots in the order they are declared.
QTEST_MAIN(TestAdminWindows)
#include "tst_adminwindows.moc"
