// Values, pending changes, state, JSON, comparison and copying of rows.
// No database: the column types of the table are registered up front.
#include "DbFixture.h"
#include "JsonRecord.h"
#include "LogCapture.h"
#include "Record.h"
#include "SecretColumns.h"
#include "TestRows.h"

#include <QJsonArray>
#include <QSqlField>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Exercises Record through JsonRow, a subclass that adds nothing but a table name. A row keeps
// stored values and pending changes in two maps, and value() prefers the pending one; most tests
// change a row and then inspect both maps and the state. initTestCase() registers the column types
// under this same table name and must run first, since conversion from JSON looks them up.
// loadedRow() supplies the usual starting point, a row in step with its table. Where a faster path
// may exist, the tests build the expected maps column by column and compare them with sameMaps().
const QString table = QStringLiteral("rt_json");

class JsonRow : public Record
{
public:
    // The name is the key for the registered column types, so it has to be the same constant that
    // initTestCase() uses.
    JsonRow() { m_tableName = table; }
};

QSqlField field(const QString &name, QVariant::Type type, const QVariant &value)
{
    QSqlField f(name, type);
    // An invalid value stands for SQL NULL: the field keeps its type but is cleared.
    if (value.isValid())
        f.setValue(value);
    else
        f.clear();
    return f;
}

// A row in step with its table: id 1, price 5.0, qty 3, name, day,
// created, and note NULL.
JsonRow loadedRow()
{
    QSqlRecord sql;
    sql.append(field("id", QVariant::Int, 1));
    sql.append(field("price", QVariant::Double, 5.0));
    sql.append(field("qty", QVariant::Int, 3));
    sql.append(field("name", QVariant::String, QStringLiteral("Kafa")));
    sql.append(field("day", QVariant::Date, QDate(2026, 7, 1)));
    // As SQLite keeps it: UTC in the one stored form; the row holds local time.
    sql.append(field("created", QVariant::String, QStringLiteral("2026-07-01T12:03:11Z")));
    sql.append(field("note", QVariant::String, QVariant()));
    JsonRow row;
    // Leaves the row InStep with nothing pending, which the state checks below rely on.
    row.fromSqlRecord(sql);
    return row;
}

// Same columns, and per column the same value of the same type.
bool sameMaps(const QMap<QString, QVariant> &a, const QMap<QString, QVariant> &b)
{
    // Equal key lists come first, so the look-ups in b below cannot silently yield a default for a
    // missing column.
    if (a.keys() != b.keys())
        return false;
    for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
        // The type is compared separately because QVariant's == converts between numbers: an
        // integer 5 would pass for a real 5.0.
        if (it.value().userType() != b.value(it.key()).userType() || it.value() != b.value(it.key()))
            return false;
    }
    return true;
}

} // namespace

class TstRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The expected offsets, +02:00 in July and +01:00 in January, hold only in the pinned
        // zone.
        DbFixture::pinTimeZone();
        Record::registerColumnType(table, "id", QMetaType::Int);
        Record::registerColumnType(table, "price", QMetaType::Double);
        Record::registerColumnType(table, "qty", QMetaType::Int);
        Record::registerColumnType(table, "name", QMetaType::QString);
        Record::registerColumnType(table, "day", QMetaType::QDate);
        Record::registerColumnType(table, "created", QMetaType::QDateTime);
        Record::registerColumnType(table, "note", QMetaType::QString);
        Record::registerColumnType(table, "version", QMetaType::Int);
        Record::registerColumnType(table, "property", QMetaType::QString);
        // The letter č lies outside Latin-1, while ö and ß in the next name lie inside it;
        // fromJsonMatchesSetValue() uses both names.
        Record::registerColumnType(table, QStringLiteral("količina"), QMetaType::Int);
        Record::registerColumnType(table, QStringLiteral("größe"), QMetaType::Int);
    }

    void setValueCompares_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("pending");
        // Each case sets one column of loadedRow() and says whether that leaves a pending change.
        // An integer 5 equals the stored 5.0, so nothing is pending.
        QTest::newRow("real 5.0 vs int 5") << "price" << QVariant(5) << false;
        // Text is compared by its numeric value for a real column; comparing the characters of
        // "5.00" and "5" would report a change.
        QTest::newRow("real 5.0 vs text 5.00") << "price" << QVariant(QStringLiteral("5.00")) << false;
        QTest::newRow("real 5.0 vs int 6") << "price" << QVariant(6) << true;
        QTest::newRow("int 3 vs text 3") << "qty" << QVariant(QStringLiteral("3")) << false;
        // The value must not be cut to the column's integer type before the comparison, or 3.5
        // could pass for the stored 3.
        QTest::newRow("int 3 vs real 3.5") << "qty" << QVariant(3.5) << true;
        QTest::newRow("text vs same text") << "name" << QVariant(QStringLiteral("Kafa")) << false;
        QTest::newRow("text vs other case") << "name" << QVariant(QStringLiteral("kafa")) << true;
    }
    void setValueCompares()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, pending);
        // A new row for each case, so no change carries over from the one before.
        JsonRow row = loadedRow();
        row.setValue(column, value);
        QCOMPARE(row.pendingChanges().contains(column), pending);
        // Just one column was set, so the row as a whole is modified exactly when that column is
        // pending.
        QCOMPARE(row.isModified(), pending);
        QCOMPARE(row.state(), int(Record::InStep)); // a stored column never moves the state
    }

    void pendingChangesAndState()
    {
        JsonRow row = loadedRow();
        row.setValue("qty", 7);
        QVERIFY(row.isModified());
        QCOMPARE(row.value("qty").toInt(), 7);
        // The comparison is with the stored 3, not with the pending 7, and an equal value removes
        // the pending entry.
        row.setValue("qty", 3); // back to the stored value undoes the change
        QVERIFY(!row.isModified());

        // loadedRow() has no barcode, and a column the row has not seen moves it from InStep to
        // Changed, unlike the change to qty above.
        row.setValue("barcode", "123"); // unseen column: 1 -> 2
        QCOMPARE(row.state(), int(Record::Changed));
        QVERIFY(row.contains("barcode"));
        QCOMPARE(row.value("barcode").toString(), QStringLiteral("123"));

        JsonRow fresh;
        fresh.setValue("barcode", "123"); // state 0 stays 0
        QCOMPARE(fresh.state(), int(Record::New));
        QCOMPARE(fresh.count(), 1);
        QCOMPARE(fresh.keys(), QStringList{"barcode"});

        QCOMPARE(row.value("missing", 42).toInt(), 42);
        // The default is used for an absent column. note is present with NULL, so an invalid value
        // comes back instead of 42.
        QVERIFY(!row.value("note", 42).isValid()); // NULL is a value, not the default

        // Pending values go, but the column itself remains known to the row; removeValue() below
        // is what takes it out.
        row.discardChanges();
        QVERIFY(!row.isModified());
        QVERIFY(row.contains("barcode")); // the stored entry stays
        row.removeValue("barcode");
        QVERIFY(!row.contains("barcode"));
    }

    void idNameVersionStatus()
    {
        JsonRow row = loadedRow();
        QCOMPARE(row.id(), 1);
        // Text that is no number reads as id 0, the same answer a row without an id gives.
        row.setValue("id", "abc");
        QCOMPARE(row.id(), 0);
        QCOMPARE(JsonRow().id(), 0);
        QCOMPARE(JsonRow().version(), 0);

        // Zero means "no id": the column is removed, together with the pending "abc", instead of
        // being stored as 0. The state does not move.
        row.setId(0);
        QVERIFY(!row.contains("id"));
        QVERIFY(!row.pendingChanges().contains("id"));
        QCOMPARE(row.state(), int(Record::InStep));

        // name() trims the spaces around the text when it is read.
        row.setValue("name", "  Čaj  ");
        QCOMPARE(row.name(), QStringLiteral("Čaj"));
        // An empty name removes the column, in the same way as id 0.
        row.setName(QString());
        QVERIFY(!row.contains("name"));

        row.setVersion(4);
        QCOMPARE(row.version(), 4);
        // Version 0 also stands for "none" and removes the column.
        row.setVersion(0);
        QVERIFY(!row.contains("version"));

        row.setStatus("ok");
        QCOMPARE(row.value("status").toString(), QStringLiteral("ok"));
        row.setStatus(QString());
        QVERIFY(!row.contains("status"));
        // Unlike id and version, 0 is a real value here and is kept.
        row.setActive(0);
        QCOMPARE(row.value("active"), QVariant(0));
        QCOMPARE(row.state(), int(Record::Changed)); // "status" and "active" were new
    }

    void jsonProperty()
    {
        LogCapture log;
        JsonRow row;
        // Without a property column there is nothing to parse, so the default comes back and no
        // warning is logged.
        QCOMPARE(row.jsonProperty("a", 9).toInt(), 9);
        QCOMPARE(log.count(QtWarningMsg, "property yije JSON"), 0);

        row.setValue("property", "not json");
        // Unparsable text also gives the default, but with a warning. Nothing usable is kept, so
        // the second call parses and warns again, which makes two.
        QCOMPARE(row.jsonProperty("a", 9).toInt(), 9);
        QCOMPARE(row.jsonProperty("a", 9).toInt(), 9);
        QCOMPARE(log.count(QtWarningMsg, "property yije JSON"), 2); // parsed again while empty

        // The first text that parses; its object is kept for later calls on this row.
        row.setValue("property", R"({"a": 2})");
        QCOMPARE(row.jsonProperty("a").toInt(), 2);
        QCOMPARE(row.jsonProperty("b", "x").toString(), QStringLiteral("x"));
        row.setValue("property", R"({"a": 3})");
        QCOMPARE(row.jsonProperty("a").toInt(), 2); // the first parse stays
        // The copy takes the parsed object along: its property text says 3, yet it still answers
        // 2.
        JsonRow copy = row;
        QCOMPARE(copy.jsonProperty("a").toInt(), 2);
    }

    void errorsAndValidation()
    {
        JsonRow row;
        QVERIFY(!row.hasErrors());
        row.setError("qty", "pogresno");
        QVERIFY(row.hasErrors());
        QCOMPARE(row.error("qty").toString(), QStringLiteral("pogresno"));
        // An invalid value removes the column's error, so hasErrors() is false again.
        row.setError("qty", QVariant());
        QVERIFY(!row.hasErrors());

        CheckedItem checked;
        // CheckedItem validates while the value is being set: -1 records an error, and the valid 1
        // that follows clears it.
        checked.setValue("qty", -1);
        QVERIFY(checked.hasErrors());
        checked.setValue("qty", 1);
        QVERIFY(!checked.hasErrors());
    }

    void destructorLogsMaskedChanges()
    {
        LogCapture log;
        {
            // The inner block destroys the row while the log is still capturing.
            JsonRow row;
            row.setValue("pin", "4711");
            row.setValue("name", "x");
            // One holder is left on purpose, so the destructor's message has a count to report.
            row.addObserver(this);
        }
        QVERIFY2(log.contains(QtDebugMsg, "\"rt_json\" Deleted"), qPrintable(log.dump()));
        QVERIFY(log.contains(QtDebugMsg, "OBSERVERS 1"));
        // The changes are logged with the value of pin replaced by stars, so its text may not turn
        // up at any level.
        QVERIFY(!log.contains("4711"));
        QVERIFY(log.contains("***"));
    }

    void toJsonForms()
    {
        JsonRow row;
        // Local times are written with the offset valid on their own date, which is +02:00 for
        // this one.
        row.setValue("summer", QDateTime(QDate(2026, 7, 1), QTime(14, 3, 11)));
        // The 750 milliseconds are dropped from the text, not rounded up to 08:00:01.
        row.setValue("winter", QDateTime(QDate(2026, 1, 15), QTime(8, 0, 0, 750)));
        row.setValue("utc", QDateTime(QDate(2026, 1, 15), QTime(8, 0, 0), Qt::UTC));
        // An invalid time becomes JSON null, and the member itself stays in the object.
        row.setValue("bad", QDateTime());
        row.setValue("day", QDate(2026, 7, 1));
        row.setValue("none", QVariant());
        row.setValue("flag", true);
        const QJsonObject json = row.toJson();
        QCOMPARE(json.value("summer").toString(), QStringLiteral("2026-07-01T14:03:11+02:00"));
        QCOMPARE(json.value("winter").toString(), QStringLiteral("2026-01-15T08:00:00+01:00"));
        QCOMPARE(json.value("utc").toString(), QStringLiteral("2026-01-15T08:00:00Z"));
        QVERIFY(json.value("bad").isNull());
        QVERIFY(json.contains("bad"));
        QCOMPARE(json.value("day").toString(), QStringLiteral("2026-07-01"));
        QVERIFY(json.value("none").isNull());
        QCOMPARE(json.value("flag").toBool(), true);
        // One member for each of the seven columns set, the two without a value included.
        QCOMPARE(json.size(), 7);

        JsonRow loaded = loadedRow();
        loaded.setValue("qty", 7);
        // The pending 7 takes the place of the stored 3 in the output.
        QCOMPARE(loaded.toJson().value("qty").toInt(), 7);
        // Detaching turns the row into a new one: the id goes, and the remaining values move to
        // the pending changes. toJson() goes by the stored columns and so finds none, while
        // value() still answers, with qty 7 and price 5.0.
        loaded.dbDetach();
        QVERIFY(loaded.toJson().isEmpty()); // everything pending, nothing stored
        QVERIFY(loaded.isModified());
        QCOMPARE(loaded.id(), 0);
        QCOMPARE(loaded.state(), int(Record::New));
        QCOMPARE(loaded.value("qty").toInt(), 7);
        QCOMPARE(loaded.value("price").toDouble(), 5.0);
    }

    void jsonRoundTrip()
    {
        JsonRow row = loadedRow();
        const QJsonObject json = row.toJson();
        // A row fed its own JSON must see no change, although day and created come back as text
        // and have to be converted before they are compared.
        row.fromJson(json);
        // On failure the message shows which columns are pending.
        QVERIFY2(!row.isModified(), QJsonDocument(QJsonObject::fromVariantMap(row.pendingChanges())).toJson());
        QCOMPARE(row.state(), int(Record::InStep));

        // A time given with another offset is the same moment.
        QJsonObject moved = json;
        // 12:03:11 UTC is 14:03:11 at +02:00, the moment already stored.
        moved["created"] = QStringLiteral("2026-07-01T12:03:11Z");
        row.fromJson(moved);
        QVERIFY(!row.isModified());
        // The same clock reading, but in UTC, is two hours later than the stored moment and
        // therefore a change.
        moved["created"] = QStringLiteral("2026-07-01T14:03:11Z");
        row.fromJson(moved);
        QVERIFY(row.pendingChanges().contains("created"));
        // Compared in UTC, so the result does not depend on the zone the row keeps the time in.
        QCOMPARE(row.value("created").toDateTime().toUTC().time(), QTime(14, 3, 11));

        JsonRow other = loadedRow();
        // "unknown" has no registered type. As a column new to the row it becomes pending and
        // moves the state to Changed.
        other.fromJson(QJsonObject{{"qty", 3}, {"unknown", "x"}});
        QVERIFY(!other.pendingChanges().contains("qty")); // JSON number 3 arrives as the integer 3
        QVERIFY(other.pendingChanges().contains("unknown"));
        QVERIFY(!other.value("unknown").isValid()); // a member naming no column carries no value
        QCOMPARE(other.state(), int(Record::Changed));
    }

    void fromJsonMatchesSetValue_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<int>("state");
        // Several members need conversion: the whole number 5 for a real column, 3.0 for an
        // integer one, and text for the date and the time.
        const QJsonObject whole{{"id", 1},    {"price", 5},           {"qty", 3.0},
                                {"name", "Kafa"}, {"day", "2026-07-01"}, {"created", "2026-07-01T14:03:11+02:00"},
                                {"note", QJsonValue()}};
        QTest::newRow("whole row, new") << whole << int(Record::New);
        // The same object runs with both starting states because they end differently: New stays
        // New, while unseen columns move InStep to Changed.
        QTest::newRow("whole row, in step") << whole << int(Record::InStep);
        QTest::newRow("one column") << QJsonObject{{"name", "x"}} << int(Record::InStep);
        QTest::newRow("member of no column") << QJsonObject{{"id", 2}, {"extra", "x"}} << int(Record::New);
        QTest::newRow("name beyond Latin-1") << QJsonObject{{"id", 2}, {QStringLiteral("količina"), 4}}
                                             << int(Record::InStep);
        QTest::newRow("Latin-1 name") << QJsonObject{{"id", 2}, {QStringLiteral("größe"), 5}} << int(Record::New);
        QTest::newRow("nothing") << QJsonObject() << int(Record::InStep);
    }

    // A row without columns is filled in one go; the outcome is that of
    // converting every member and setting it, one after the other.
    void fromJsonMatchesSetValue()
    {
        QFETCH(QJsonObject, object);
        QFETCH(int, state);
        JsonRow reference;
        // Set before the values, since each setValue() decides from the current state whether to
        // move it.
        reference.setState(state);
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const int type = Record::columnType(table, it.key());
            QVariant v;
            // Type 0 means the table has no such column. In that case, and for JSON null, v stays
            // invalid and the column is set without a value.
            if (type && !it.value().isNull()) {
                // For example, "2026-07-01" for day becomes text first and then a date.
                v = it.value().toVariant();
                v.convert(type);
            }
            reference.setValue(it.key(), v);
        }
        JsonRow row;
        row.setState(state);
        row.fromJson(object);
        // Both maps are checked, types included, because equal answers from value() could hide a
        // value kept in the wrong map.
        QVERIFY(sameMaps(row.storedValues(), reference.storedValues()));
        QVERIFY(sameMaps(row.pendingChanges(), reference.pendingChanges()));
        QCOMPARE(row.state(), reference.state());

        // Rows filled alike stay independent of each other.
        JsonRow second;
        // A second row is filled from the same object and then altered. If the two shared their
        // maps without separating on write, the first row would change as well.
        second.fromJson(object);
        second.removeValue("name");
        second.setValue("qty", 9);
        QVERIFY(sameMaps(row.storedValues(), reference.storedValues()));
        QVERIFY(sameMaps(row.pendingChanges(), reference.pendingChanges()));
    }

    void differsFrom_data()
    {
        QTest::addColumn<QJsonObject>("mine");
        QTest::addColumn<QJsonObject>("theirs");
        QTest::addColumn<bool>("differs");
        // Each case compares mine with theirs, and the outcome depends on the direction once
        // versions are involved.
        const QJsonObject base{{"id", 1}, {"name", "a"}, {"qty", 1}};
        QTest::newRow("equal") << base << base << false;
        // Different ids mean different rows, so differing names do not count.
        QTest::newRow("other id") << base << QJsonObject{{"id", 2}, {"name", "b"}} << false;
        QTest::newRow("changed column") << base << QJsonObject{{"id", 1}, {"name", "b"}} << true;
        // Only columns present on both sides are compared. Here that is the id alone, since name
        // and qty are missing on one side and barcode on the other.
        QTest::newRow("column on one side only") << base << QJsonObject{{"id", 1}, {"barcode", "9"}} << false;
        QTest::newRow("null on both sides") << QJsonObject{{"id", 1}, {"note", QJsonValue()}}
                                            << QJsonObject{{"id", 1}, {"note", QJsonValue()}} << false;
        // Version 3 against 4 is enough for a difference, with no other column involved.
        QTest::newRow("lower version, equal columns") << QJsonObject{{"id", 1}, {"version", 3}}
                                                      << QJsonObject{{"id", 1}, {"version", 4}} << true;
        // A missing version reads as 0, so 5 is the higher one here. That alone is no difference;
        // the equal names decide.
        QTest::newRow("higher version, columns compared") << QJsonObject{{"id", 1}, {"version", 5}, {"name", "a"}}
                                                          << QJsonObject{{"id", 1}, {"name", "a"}} << false;
        QTest::newRow("higher version, changed column") << QJsonObject{{"id", 1}, {"version", 5}, {"name", "a"}}
                                                        << QJsonObject{{"id", 1}, {"name", "b"}} << true;
    }
    void differsFrom()
    {
        QFETCH(QJsonObject, mine);
        QFETCH(QJsonObject, theirs);
        QFETCH(bool, differs);
        JsonRow a;
        a.fromJson(mine);
        JsonRow b;
        b.fromJson(theirs);
        QCOMPARE(a.differsFrom(b), differs);
    }

    void differsFromSpecialCases()
    {
        JsonRow a;
        a.setValue("id", 1);
        a.setValue("qty", 1);
        JsonRow b;
        b.setValue("id", 1);
        // Values are compared across types, as in setValue().
        b.setValue("qty", QStringLiteral("1")); // integer 1 against text 1
        QVERIFY(!a.differsFrom(b));

        TestItem other;
        other.setValue("id", 1);
        // The ids match and the quantities differ, so only the table can be what makes the answer
        // false.
        other.setValue("qty", 99);
        QVERIFY(!a.differsFrom(other)); // another table
    }

    void assignMatchesColumnCopy_data()
    {
        QTest::addColumn<QJsonObject>("received");
        QTest::addColumn<bool>("cachedPending");
        // Lacks day and created; the test removes both from the cached row when this object is
        // used.
        const QJsonObject plain{{"id", 1}, {"price", 5}, {"qty", 3}, {"name", "Kafa"}, {"note", QJsonValue()}};
        // The flag tells whether the cached row carries a pending change of its own, so assign()
        // is tried with and without one.
        QTest::newRow("whole row") << loadedRow().toJson() << true;
        QTest::newRow("equal subset") << QJsonObject{{"id", 1}, {"name", "Kafa"}, {"qty", 3}} << true;
        QTest::newRow("changed") << QJsonObject{{"id", 1}, {"price", 6}, {"name", "Čaj"}} << true;
        QTest::newRow("null and unknown") << QJsonObject{{"id", 1}, {"note", QJsonValue()}, {"extra", "x"}} << true;
        QTest::newRow("nothing") << QJsonObject() << true;
        QTest::newRow("equal to the stored row") << plain << false;
    }

    // Whatever shortcut assign takes, the outcome is that of copying column
    // by column, to the value types; and the rows stay independent after.
    void assignMatchesColumnCopy()
    {
        QFETCH(QJsonObject, received);
        QFETCH(bool, cachedPending);
        JsonRow cached = loadedRow();
        if (cachedPending) {
            // Stored qty stays 3 with 8 pending, so assign() has to carry both maps over.
            cached.setValue("qty", 8);
        } else {
            // Without these two the cached row has the same columns as the received one, with
            // equal values and nothing pending.
            cached.removeValue("day");
            cached.removeValue("created");
        }
        JsonRow row;
        row.fromJson(received);
        // Copies taken before assign(), from which the expected result is built.
        QMap<QString, QVariant> values = row.storedValues();
        QMap<QString, QVariant> changes = row.pendingChanges();
        // Stored values of the cached row win, but a pending value is replaced only where the
        // cached row has one. In the case "changed", the stored price becomes 5.0 while the
        // received 6 stays pending.
        for (auto it = cached.storedValues().constBegin(); it != cached.storedValues().constEnd(); ++it) {
            values.insert(it.key(), it.value());
            if (cached.pendingChanges().contains(it.key()))
                changes.insert(it.key(), cached.pendingChanges().value(it.key()));
        }
        row.assign(cached);
        QVERIFY(sameMaps(row.storedValues(), values));
        QVERIFY(sameMaps(row.pendingChanges(), changes));

        // Writes after assign() must reach this row's pending changes alone, leaving both its
        // stored values and the cached row as they were.
        row.setValue("name", "drugo");
        row.setValue("price", 7.5);
        QCOMPARE(row.value("name").toString(), QStringLiteral("drugo"));
        QCOMPARE(row.storedValues().value("name").toString(), QStringLiteral("Kafa"));
        QCOMPARE(cached.value("name").toString(), QStringLiteral("Kafa"));
        QCOMPARE(cached.value("price").toDouble(), 5.0);
        QVERIFY(!cached.pendingChanges().contains("name"));
        QCOMPARE(row.pendingChanges().value("price").toDouble(), 7.5);
        // A column the cached row no longer has must not reappear through assign().
        QVERIFY(cachedPending || !row.storedValues().contains("day"));
        row.setValue("name", "Kafa"); // back to the stored value: no longer pending
        QVERIFY(!row.pendingChanges().contains("name"));
        QCOMPARE(row.value("name").toString(), QStringLiteral("Kafa"));
    }

    void assignAndFillMissing()
    {
        JsonRow cached = loadedRow();
        cached.setValue("qty", 8); // pending on the cached row
        JsonRow received;
        received.setValue("id", 1);
        received.setValue("extra", "e");
        received.assign(cached);
        // The cached row's change arrives as a pending change and is not folded into the stored
        // value.
        QCOMPARE(received.pendingChanges().value("qty").toInt(), 8);
        QCOMPARE(received.storedValues().value("price").toDouble(), 5.0);
        // A column the cached row does not have is left as it was.
        QCOMPARE(received.pendingChanges().value("extra").toString(), QStringLiteral("e"));
        // The state is not taken over: the cached row is InStep, the receiver remains New.
        QCOMPARE(received.state(), int(Record::New));

        JsonRow partial;
        partial.setValue("price", 1.0);
        // Only absent columns are filled, whereas assign() overwrites. qty arrives with the cached
        // row's current value 8, not its stored 3.
        partial.fillMissing(cached);
        QCOMPARE(partial.value("price").toDouble(), 1.0); // kept although it differs
        QCOMPARE(partial.value("name").toString(), QStringLiteral("Kafa"));
        QCOMPARE(partial.value("qty").toInt(), 8);
    }

    void observers()
    {
        JsonRow row;
        QObject a, b;
        row.addObserver(&a);
        // Adding the same holder twice counts once, so a single removal is enough to let go.
        row.addObserver(&a);
        QCOMPARE(row.observerCount(), 1);
        // Removing an object that holds nothing has no effect on the count.
        row.removeObserver(&b);
        QCOMPARE(row.observerCount(), 1);
        row.removeObserver(&a);
        QCOMPARE(row.observerCount(), 0);
        row.addObserver(&a);
        row.addObserver(&b);
        JsonRow copy = row; // a copy lists the same holders
        QVERIFY(copy.hasObserver(&a) && copy.hasObserver(&b));
        // The copy has a list of its own, so a holder leaving one row stays listed on the other.
        row.removeObserver(&a);
        QVERIFY(copy.hasObserver(&a));
    }

    void copyKeepsEverything()
    {
        JsonRow row = loadedRow();
        // Pending value, column error and last error are set first, so the copy has more than
        // stored columns to carry over.
        row.setValue("qty", 9);
        row.setError("qty", "x");
        row.setLastError("e");
        JsonRow copy(row);
        QCOMPARE(copy.state(), row.state());
        QCOMPARE(copy.storedValues(), row.storedValues());
        QCOMPARE(copy.pendingChanges(), row.pendingChanges());
        QCOMPARE(copy.errors(), row.errors());
        QCOMPARE(copy.lastError(), QStringLiteral("e"));
        QCOMPARE(copy.tableName(), table);
    }

    void secretsAreMasked_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("secret");
        // Short marks such as pin match as a whole part between underscores, as in pin_code.
        for (const char *name : {"password", "user_pwd", "pwh", "pin", "pin_code", "api_key", "apikey", "token",
                                 "client_secret", "lozinka", "identity_number", "phone", "email"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // shipping, pinned and opinion contain the letters pin, and keyboard contains key, but
        // only inside longer words, so they stay readable.
        for (const char *name : {"name", "shipping", "keyboard", "pinned", "barcode", "opinion"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void secretsAreMasked()
    {
        QFETCH(QString, column);
        QFETCH(bool, secret);
        QCOMPARE(SecretColumns::isMasked(column), secret);
        JsonRow row;
        row.setValue(column, "s3cr3t");
        QString text;
        // The temporary stream ends with this statement, so text is complete when it is checked.
        // The row is passed as a pointer.
        QDebug(&text) << &row;
        // Works both ways: a secret value must be hidden, and an ordinary one must still be shown.
        QCOMPARE(text.contains("s3cr3t"), !secret);
        QCOMPARE(row.toJson().value(column).toString(), QStringLiteral("s3cr3t")); // data itself is untouched
    }

    void jsonRecord()
    {
        JsonRecord json;
        QCOMPARE(json.id(), 0);
        json.insert("id", 12);
        QCOMPARE(json.id(), 12);
        // An id has to be a whole number; 12.5 gives 0 and is not cut to 12.
        json.insert("id", 12.5);
        QCOMPARE(json.id(), 0);

        QSqlRecord first;
        first.append(field("id", QVariant::Int, 1));
        first.append(field("name", QVariant::String, QStringLiteral("a")));
        // SQL NULL has to become a JSON null member. isNull() is false for a member that is
        // absent, so the check below also proves that it is there.
        first.append(field("note", QVariant::String, QVariant()));
        QSqlRecord second;
        second.append(field("id", QVariant::Int, 2));
        json.fromSqlRecord(first);
        // Loading again merges: the second record carries only an id, so name and note from the
        // first one stay.
        json.fromSqlRecord(second);
        QCOMPARE(json.id(), 2);
        QCOMPARE(json.value("name").toString(), QStringLiteral("a"));
        QVERIFY(json.value("note").isNull());
    }
};

QTEST_MAIN(TstRecord)
#include "tst_record.moc"
