// The access reports by location on both engines, against figures that a
// python script computes from the same rows (joins by id, exact fractions,
// the statistics module), and the report window offscreen.
#include "AccessControlMenu.h"
#include "AccessFixture.h"
#include "Baza.h"
#include "LocationReportModel.h"
#include "ModalHelper.h"
#include "Object.h"
#include "Record.h"
#include "StoredTime.h"
#include "SumByLocationForm.h"
#include "TableView.h"
#include "TempWorkDir.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

namespace {

// The period includes its start and excludes its end: an event at exactly March 1 00:00 counts,
// one at exactly March 16 00:00 does not.
const QDateTime periodFrom(QDate(2026, 3, 1), QTime(0, 0));
const QDateTime periodUntil(QDate(2026, 3, 16), QTime(0, 0));

// One text form for all times, down to the second, used for the script's input and for the model's
// cells, so that the two sides can be compared as strings.
QString stamp(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Rows stored in the database and handed to the python script alike.
class ReportRows
{
public:
    // Adds the document to the script's rows and to the database in one call, so the two cannot
    // drift apart. An id of 0 means none and becomes null on both sides.
    bool document(int id, const char *status, const QDateTime &issued, int customer, int driver = 0,
                  int vehicle = 0, int trailer = 0)
    {
        m_documents.append(QJsonObject{{"id", id}, {"status", status}, {"issue_date", stamp(issued)},
                                       {"customer_id", orNull(customer)}, {"driver_id", orNull(driver)},
                                       {"vehicle_id", orNull(vehicle)}, {"trailer_id", orNull(trailer)}});
        // The values are bound by position, so their order in the list must follow the columns;
        // type_id and type are fixed in the statement and take no value.
        return store("INSERT INTO document (id, type_id, type, status, issue_date, customer_id, driver_id, "
                     "vehicle_id, trailer_id) VALUES (?, 7, 'access', ?, ?, ?, ?, ?, ?)",
                     {id, status, dateTime(issued), idOrNull(customer), idOrNull(driver), idOrNull(vehicle),
                      idOrNull(trailer)});
    }

    // A duration below 0 stands for none.
    bool event(int id, int document, const QDateTime &at, int area, int duration)
    {
        m_events.append(QJsonObject{{"id", id}, {"document_id", orNull(document)}, {"access_time", stamp(at)},
                                    {"enter_area_id", orNull(area)},
                                    {"duration", duration < 0 ? QJsonValue() : QJsonValue(duration)}});
        // Each event is stored as granted. A missing duration goes in as a null of integer type,
        // which differs from a stay of 0 seconds: that one counts in the averages.
        return store("INSERT INTO access (id, document_id, access_time, enter_area_id, granted, duration) "
                     "VALUES (?, ?, ?, ?, 1, ?)",
                     {id, idOrNull(document), dateTime(at), idOrNull(area),
                      duration < 0 ? QVariant(QVariant::Int) : QVariant(duration)});
    }

    // What the script computes for the period, by kind.
    QJsonObject expected(const QJsonArray &subjects, QString *error) const
    {
        // Writes the rows to a file, runs the script on it and parses what it prints: an object
        // with one array of rows for each report kind, keyed by its number. An empty object tells
        // the caller that there are no figures.
        TempWorkDir dir;
        const QString input = dir.path() + "/rows.json";
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // The period travels with the rows, so the script and the model work with the same bounds.
        file.write(QJsonDocument(QJsonObject{{"from", stamp(periodFrom)}, {"until", stamp(periodUntil)},
                                             {"subjects", subjects}, {"documents", m_documents},
                                             {"events", m_events}})
                       .toJson());
        // Closing flushes the buffer; the script must find the whole file when it starts.
        file.close();
        QProcess python;
        python.start("python3", {TestEnv::sourceFile("tests/access/location_reports.py"), input});
        // False is returned after 30 seconds, but also when python could not be started, so the
        // message below tells the two kinds of failure apart. The script's error output is added
        // to it.
        if (!python.waitForFinished(30000) || python.exitCode() != 0) {
            const QString how = python.error() == QProcess::FailedToStart
                                    ? python.errorString()
                                    : QStringLiteral("exit code %1").arg(python.exitCode());
            *error = QStringLiteral("Reference not reached: location_reports.py: ") + how + QStringLiteral("; ")
                     + QString::fromUtf8(python.readAllStandardError());
            return {};
        }
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }

private:
    static QJsonValue orNull(int id) { return id ? QJsonValue(id) : QJsonValue(); }
    // A null with the type of the column, the counterpart of orNull() for the database side.
    static QVariant idOrNull(int id) { return id ? QVariant(id) : QVariant(QVariant::Int); }
    static QVariant dateTime(const QDateTime &dt)
    {
        // The time is bound through StoredTime with the connection in use, so these rows go in the
        // way that helper writes times on the engine under test.
        return StoredTime::bound(Baza::instance()->database(), dt);
    }
    // A false result ends the && chains in fill(), so the first row that cannot be stored stops
    // the test before any report is compared.
    static bool store(const char *sql, const QVariantList &values)
    {
        QSqlQuery query(Baza::instance()->database());
        if (!query.prepare(QString::fromLatin1(sql)))
            return false;
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            qWarning() << query.lastError().text();
            return false;
        }
        return true;
    }

    QJsonArray m_documents;
    QJsonArray m_events;
};

// The subjects the reports name, as the script reads them.
QJsonArray subjectsOf(DocumentFixture &db)
{
    // Read back from the database, so the fixture's own subjects are included. Subjects that a
    // test adds must be inserted before this call.
    QJsonArray subjects;
    QSqlQuery query(Baza::instance()->database());
    query.exec("SELECT id, code, name FROM subject");
    while (query.next())
        subjects.append(QJsonObject{{"id", query.value(0).toInt()}, {"code", query.value(1).toString()},
                                    {"name", query.value(2).toString()}});
    Q_UNUSED(db)
    return subjects;
}

// The model's cells as the script writes them.
QJsonArray cells(const LocationReportModel &model)
{
    QJsonArray rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QJsonArray cells;
        for (int column = 0; column < model.columnCount(); ++column) {
            // No role is given, so this is the display text, as a user sees it: minutes appear as
            // "1.50". Times are the exception and go through stamp(), and a cell without a value
            // becomes an empty string.
            const QVariant value = model.data(model.index(row, column));
            cells.append(value.userType() == QMetaType::QDateTime ? stamp(value.toDateTime()) : value.toString());
        }
        rows.append(cells);
    }
    return rows;
}

// The edge cases of the period, the document status and the grouping, and
// a seeded spread of further stays around the period.
bool fill(ReportRows &rows)
{
    const auto at = [](int month, int day, int hour, int minute, int second = 0) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
    };
    // Each row is stored only if all before it were. In document 1, area 120 gets one stay of 90
    // s, area 121 gets two of 15 s and 0 s, and the closing event has neither area nor duration.
    bool ok = rows.document(1, "ok", at(3, 2, 8, 0), 100, 103, 140, 141)
        // 90 s is 1.50 minutes; 15 s and 0 s make an average and a
        // deviation of 7.5 s, 0.125 minutes, shown as 0.13.
        && rows.event(1, 1, at(3, 2, 8, 0), 120, 90) && rows.event(2, 1, at(3, 2, 8, 1, 30), 121, 15)
        && rows.event(3, 1, at(3, 2, 8, 1, 45), 121, 0) && rows.event(4, 1, at(3, 2, 8, 1, 45), 0, -1)
        // Issued before the period: its events are only in the detailed report,
        // the first at exactly the start.
        && rows.document(2, "ok", at(2, 27, 12, 0), 101) && rows.event(5, 2, at(3, 1, 0, 0), 120, 600)
        && rows.event(6, 2, at(3, 1, 0, 10), 0, -1)
        // An event at exactly the end is outside the detailed report.
        && rows.document(3, "ok", at(3, 15, 23, 0), 103, 0, 140) && rows.event(7, 3, at(3, 15, 23, 0), 120, 3600)
        && rows.event(8, 3, at(3, 16, 0, 0), 121, 45) && rows.event(9, 3, at(3, 16, 0, 1), 0, -1)
        // Open presence, an event without document, a document issued at the end.
        && rows.document(4, "open", at(3, 5, 9, 0), 100) && rows.event(10, 4, at(3, 5, 9, 0), 120, 100)
        && rows.event(11, 0, at(3, 5, 9, 0), 120, 100) && rows.document(5, "ok", at(3, 16, 0, 0), 101)
        && rows.event(12, 5, at(3, 16, 0, 0, 30), 120, 100);
    // The fixed seed gives the same rows on each run of a build, so a failure can be repeated. An
    // added draw shifts all later ones, which does no harm: the expected figures are computed from
    // the rows and not written down.
    QRandomGenerator random(20260315);
    // The events start at 100 and the documents at 10, clear of the ids 1 to 12 and 1 to 5 used
    // above.
    int eventId = 100;
    for (int document = 10; ok && document < 50; ++document) {
        // Issue times fall within 28 days from February 20, so up to March 20. Some documents
        // therefore lie before the period and some after it.
        const QDateTime issued = at(2, 20, 0, 0).addSecs(random.bounded(28 * 86400));
        // About one document in eight is open, half have a driver, half a vehicle and a third a
        // trailer, so the reports meet missing subjects in many combinations.
        ok = rows.document(document, random.bounded(8) == 0 ? "open" : "ok", issued, 100 + random.bounded(4),
                           random.bounded(2) ? 103 : 0, random.bounded(2) ? 140 : 0, random.bounded(3) ? 0 : 141);
        QDateTime time = issued;
        // Between two and five events. The last has no area and no duration, like the closing
        // events above; of the others about one in ten lacks its duration too.
        const int events = 2 + random.bounded(4);
        for (int i = 0; ok && i < events; ++i) {
            const bool last = i == events - 1;
            const int duration = last || random.bounded(10) == 0 ? -1 : random.bounded(7200);
            const int area = last ? 0 : (random.bounded(2) ? 120 : 121);
            ok = rows.event(eventId++, document, time, area, duration);
            // The next event starts when this stay ends; where the duration is missing, a minute
            // later, so that the times of a document still move forward.
            time = time.addSecs(duration < 0 ? 60 : duration);
        }
    }
    return ok;
}

} // namespace

class TestLocationReports : public QObject
{
    Q_OBJECT

private slots:
    // The result is seconds / count / 60, rounded to two decimals.
    void minutesRounding_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<double>("minutes");
        QTest::newRow("90 s") << qint64(90) << qint64(1) << 1.5;
        QTest::newRow("an hour") << qint64(3600) << qint64(1) << 60.0;
        // 20 s are 0.3333 minutes and 40 s are 0.6667, so one row rounds down and the next one up.
        QTest::newRow("a third") << qint64(20) << qint64(1) << 0.33;
        QTest::newRow("two thirds") << qint64(40) << qint64(1) << 0.67;
        // 15 s over 2 is 7.5 s, exactly 0.125 minutes. The half goes away from zero, to 0.13, and
        // in the next row to -0.13.
        QTest::newRow("half a hundredth up") << qint64(15) << qint64(2) << 0.13;
        QTest::newRow("half a hundredth down, negative") << qint64(-15) << qint64(2) << -0.13;
        // Without any stays the answer is 0, and nothing is divided by zero.
        QTest::newRow("no count") << qint64(15) << qint64(0) << 0.0;
    }

    void minutesRounding()
    {
        QFETCH(qint64, seconds);
        QFETCH(qint64, count);
        QFETCH(double, minutes);
        QCOMPARE(LocationReportModel::minutes(seconds, count), minutes);
    }

    void reportsMatchIndependentFigures_data() { DbFixture::addEngineRows(); }
    void reportsMatchIndependentFigures()
    {
        ACCESS_FIXTURE(db);
        // The rows from fill() refer to 140 as the vehicle and 141 as the trailer. Both must exist
        // before the subjects are read for the script, since the reports show their codes.
        QVERIFY(db.exec("INSERT INTO subject (id, name, code) VALUES (140, 'Kombi', 'PG-123-AB');"
                        "INSERT INTO subject (id, name, code) VALUES (141, 'Prikolica', 'PG-9-XY')"));
        ReportRows rows;
        QVERIFY(fill(rows));
        QString error;
        const QJsonObject expected = rows.expected(subjectsOf(db), &error);
        QVERIFY2(!expected.isEmpty(), qPrintable(error));

        LocationReportModel model;
        // One model runs all kinds in turn, so each run has to replace the rows of the one before.
        for (int kind = 0; kind < LocationReportModel::kindCount(); ++kind) {
            QVERIFY2(model.run(kind, periodFrom, periodUntil), qPrintable(model.lastError()));
            const QJsonArray got = cells(model);
            const QJsonArray want = expected.value(QString::number(kind)).toArray();
            // An empty array here would let an empty report pass without a single comparison.
            QVERIFY(!want.isEmpty());
            // Goes up to the longer of the two lists. Past the end at() gives no array and the
            // text becomes "[]", so a missing or extra row is reported with its number and the
            // content of the other side. The order of the rows is checked as well.
            for (int row = 0; row < qMax(got.size(), want.size()); ++row) {
                const QString a = QJsonDocument(got.at(row).toArray()).toJson(QJsonDocument::Compact);
                const QString b = QJsonDocument(want.at(row).toArray()).toJson(QJsonDocument::Compact);
                QVERIFY2(a == b, qPrintable(QString("kind %1 row %2:\n got  %3\n want %4").arg(kind).arg(row).arg(a, b)));
            }
        }
        // The hand-made cases, spelled out.
        QVERIFY(model.run(LocationReportModel::ByLocation, periodFrom, periodUntil));
        QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QString("devijacija"));
        QVERIFY(model.run(LocationReportModel::ByEvent, periodFrom, periodUntil));
        QCOMPARE(model.data(model.index(0, 0)).toInt(), 1);
        // Event 1 lasted 90 s. The display role gives the text with two decimals, the edit role
        // the bare number 1.5, which sorting and export can use.
        QCOMPARE(model.data(model.index(0, 8)).toString(), QString("1.50"));
        QCOMPARE(model.data(model.index(0, 8), Qt::EditRole).toDouble(), 1.5);
        QCOMPARE(model.data(model.index(0, 5)).toString(), QString("PG-123-AB"));
    }

    // A database whose document table lacks a column the reports read (one
    // not yet patched) gives an error, not an empty report.
    void failureIsReported_data() { DbFixture::addEngineRows(); }
    void failureIsReported()
    {
        ACCESS_FIXTURE(db);
        LocationReportModel model;
        // First a run on tables that are there but empty: it succeeds with no rows and no error
        // text. This is what the failures below must be distinguishable from.
        QVERIFY(model.run(LocationReportModel::ByPresence, periodFrom, periodUntil));
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.lastError().isEmpty());
        QVERIFY(db.exec("ALTER TABLE document DROP COLUMN trailer_id"));
        for (int kind = 0; kind < 2; ++kind) {
            QVERIFY(!model.run(kind, periodFrom, periodUntil));
            QVERIFY2(model.lastError().contains("trailer_id"), qPrintable(model.lastError()));
            // A failed run must leave no rows, or old figures could be taken for the answer.
            QCOMPARE(model.rowCount(), 0);
        }
        // A kind out of range is refused with an error too. reportSql() gives an empty text for
        // it, tried just past the last kind, 2, and just below the first.
        QVERIFY(!model.run(7, periodFrom, periodUntil));
        QVERIFY(!model.lastError().isEmpty());
        QVERIFY(LocationReportModel::reportSql(3).isEmpty());
        QVERIFY(LocationReportModel::reportSql(-1).isEmpty());
    }

    void form()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        ReportRows rows;
        QVERIFY(fill(rows));

        SumByLocationForm form;
        QCOMPARE(form.windowTitle(), QString("Kontrola pristupa: Izvještaji"));
        const QDate today = QDate::currentDate();
        auto *from = form.findChild<QDateTimeEdit *>("dtFrom");
        auto *until = form.findChild<QDateTimeEdit *>("dtUntil");
        auto *kind = form.findChild<QComboBox *>("comboBox");
        auto *apply = form.findChild<QToolButton *>("applyFilter");
        auto *exportButton = form.findChild<QToolButton *>("exportExcel");
        auto *errorLabel = form.findChild<QLabel *>("errorLabel");
        auto *view = form.findChild<TableView *>("tableView");
        // All widgets are checked at once, before any is used, so a changed object name fails here
        // and does not crash later.
        QVERIFY(from && until && kind && apply && exportButton && errorLabel && view);
        // By default the form covers the current month to the end of today. As the end is
        // excluded, it has to be midnight of tomorrow.
        QCOMPARE(from->dateTime(), QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
        QCOMPARE(until->dateTime(), QDateTime(today.addDays(1), QTime(0, 0)));
        QCOMPARE(kind->count(), 3);
        QCOMPARE(kind->itemText(2), QString("Statistika po lokaciji"));
        QCOMPARE(form.reportSql(0), LocationReportModel::reportSql(0));

        from->setDateTime(periodFrom);
        until->setDateTime(periodUntil);
        kind->setCurrentIndex(2);
        form.show();
        QTest::mouseClick(apply, Qt::LeftButton);
        // The report runs within the click, so by now the button must be available again and no
        // error may show.
        QVERIFY(apply->isEnabled());
        QVERIFY(errorLabel->isHidden());
        QAbstractItemModel *shown = view->model();
        QCOMPARE(shown->rowCount(), form.reportModel()->rowCount());
        // Statistics by location give one row for each area: 120, 121 and the group of events
        // without an area.
        QVERIFY(shown->rowCount() == 3);
        // Sorting by the total minutes compares numbers, not their text.
        view->sortByColumn(3, Qt::DescendingOrder);
        // (The area-less group has no durations: no value, sorted apart.)
        QList<double> totals;
        // Read through the view's model, in the order shown. The edit role gives numbers; compared
        // as text, "90" would come after "100".
        for (int row = 0; row < shown->rowCount(); ++row) {
            const QVariant value = shown->index(row, 3).data(Qt::EditRole);
            if (value.isValid())
                totals << value.toDouble();
        }
        // With fewer than two totals the check of the order would pass whatever the sorting did.
        QVERIFY(totals.size() >= 2);
        // Walking backwards, the totals must not fall, which is the same as a descending order
        // from the top row down.
        QVERIFY2(std::is_sorted(totals.rbegin(), totals.rend()), qPrintable(QString::number(totals.first())));

        // The export offers the report's name with its period and writes
        // the sheet where the user says.
        TempWorkDir dir;
        const QString target = dir.path() + "/izvjestaj.xlsx";
        QString offered;
        // The handler runs during the click below, while the locals it captures by reference still
        // exist.
        ModalHelper::onNextModal([&](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            QVERIFY(dialog);
            // The offered name has to be read before selectFile() replaces it with the target.
            offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->selectFile(target);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QCOMPARE(offered, QString("Statistika po lokaciji 2026-03-01T00:00 - 2026-03-16T00:00.xlsx"));
        QVERIFY(QFile::exists(target));
        QVERIFY(exportButton->isEnabled());

        // A failing report shows why.
        QVERIFY(db.exec("ALTER TABLE document DROP COLUMN vehicle_id"));
        // The table still holds the three rows of the last report; the failed run must clear them
        // and show the database's message, which names the missing column.
        kind->setCurrentIndex(0);
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(!errorLabel->isHidden());
        QVERIFY2(errorLabel->text().contains("vehicle_id"), qPrintable(errorLabel->text()));
        QCOMPARE(shown->rowCount(), 0);
    }

    // The access-control menu opens a new report window each time.
    void openedFromMenu()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // The menu finds the form by its class name, so the class must be registered before the
        // action is triggered.
        Object::registerClass(&SumByLocationForm::staticMetaObject);
        AccessControlMenu menu;
        menu.actions().at(1)->trigger();
        menu.actions().at(1)->trigger();
        QList<SumByLocationForm *> opened;
        // The forms have no parent and are found among the top-level windows of the process. Two
        // triggers must give two of them, so an open window is not reused.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<SumByLocationForm *>(widget))
                opened.append(form);
        QCOMPARE(opened.size(), 2);
        QVERIFY(opened.at(0)->isVisible() && !opened.at(0)->parent());
        for (auto *form : opened)
            form->close();
    }
};

// The test class is defined in this .cpp, so its generated meta-object code has to be included
// here, after the definition.
QTEST_MAIN(TestLocationReports)
#include "tst_locationreports.moc"
