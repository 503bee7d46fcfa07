// The rules of the reference tables: the fiscal tax group map, exemptions,
// identity types, discounts by rule, subjects and their relations, and the
// fiscal result's column conventions.
#include "Discount.h"
#include "DiscountModel.h"
#include "FixedClock.h"
#include "Fiscal.h"
#include "IdentityTypeModel.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "Subject.h"
#include "SubjectGraph.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"
#include "TaxExemptModel.h"
#include "TaxModel.h"

#include <QFont>
#include <QSortFilterProxyModel>
#include <QtTest>

namespace {

// Builds a parentless index, so it reads top-level cells, and passes the role to data() itself. No
// proxy is involved, so the row numbers in the checks are those of the source model.
QVariant column(const QAbstractItemModel *model, int row, int column, int role = Qt::DisplayRole)
{
    return model->data(model->index(row, column), role);
}

} // namespace

// The private slots are the tests, and QtTest pairs each slot with a function of the same name
// plus _data, running it once per row. The database tests share one order: open a MasterFixture,
// insert rows, then ask for the model through instance(), which reads what the tables hold at that
// moment. Rows inserted after that call are not in the model the checks look at.
class TestRules : public QObject
{
    Q_OBJECT

private slots:
    // Each row is the VALUES list for tax_input, the expected return value of generateFiscalMap(),
    // and the expected map as "group=percent" pairs in ascending group order.
    void fiscalMap_data()
    {
        QTest::addColumn<QString>("taxes"); // id, group (or NULL), percent
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("map");
        QTest::newRow("groups 0 1 2") << "(1, 2, 7), (2, 0, 21), (3, 1, 10)" << true << "0=21 1=10 2=7";
        // Percents count as equal when they agree at two decimals: 21 and 21.001 are both 21.00,
        // so group 0 has no conflict. The map must then print 21, not 21.001.
        QTest::newRow("same group, same two decimals") << "(1, 0, 21), (2, 0, 21.001)" << true << "0=21";
        QTest::newRow("same group, other percent") << "(1, 1, 7), (2, 1, 21)" << false << "";
        QTest::newRow("a tax without group") << "(1, NULL, 5), (2, 0, 21)" << true << "0=21";
        // Group 0 is consistent by itself, but the clash of 7 and 8 in group 1 also removes 0=21.
        // A partly filled map is never the expected result of a failure.
        QTest::newRow("one conflict empties all") << "(1, 0, 21), (2, 1, 7), (3, 1, 8)" << false << "";
    }
    void fiscalMap()
    {
        QFETCH(QString, taxes);
        QFETCH(bool, ok);
        QFETCH(QString, map);
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // The column is NOT NULL: a tax without group is one whose row lost it.
        QVERIFY(db.exec("CREATE TABLE tax_input (id INT, tax_group INT, percent DOUBLE);"
                        "INSERT INTO tax_input VALUES " + taxes));
        // COALESCE supplies 99 where tax_input has no group, because tax.tax_group takes no NULL.
        // The loop below then takes the group away from the loaded row.
        QVERIFY(db.exec("INSERT INTO tax (id, name, percent, tax_group) "
                        "SELECT id, 'T' || id, percent, COALESCE(tax_group, 99) FROM tax_input"));
        LogCapture log;
        TaxModel *model = TaxModel::instance();
        for (Record *row : model->rows) {
            // The question goes to tax_input, since tax itself already holds 99 for these rows.
            // cli() returns a NULL as the text "NULL", hence the comparison with a string list.
            if (db.cli("SELECT tax_group FROM tax_input WHERE id = " + QString::number(row->id())) == QStringList{"NULL"})
                row->setValue("tax_group", QVariant());
        }
        // The map is generated only after the loop has cleared the missing groups. Called earlier,
        // it would take 99 for a real group and "a tax without group" would yield an extra entry.
        QCOMPARE(model->generateFiscalMap(), ok);
        QStringList entries;
        for (auto it = model->fiscalMap.cbegin(); it != model->fiscalMap.cend(); ++it)
            entries << QString("%1=%2").arg(it.key()).arg(it.value());
        QCOMPARE(entries.join(' '), map);
        // The warning is tied to the result in both directions: it must be logged on a conflict
        // and must be absent when the map is valid.
        QCOMPARE(log.contains(QtWarningMsg, "Nije ispravna fiskalna grupa"), !ok);
    }

    void taxView()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // An empty table: no map, and the load does not build one.
        LogCapture log;
        QVERIFY(TaxModel::instance()->fiscalMap.isEmpty());
        QVERIFY(!log.contains("Porezi na racunaru nisu ispravno mapirani"));
        // Drops the model that was loaded from the empty table, so that the next instance() call
        // creates a new one and reads the rows inserted below.
        delete TaxModel::existing();

        QVERIFY(db.exec("INSERT INTO tax (id, name, percent, tax_group, version) VALUES "
                        "(1, 'A', 21, 0, 4), (2, 'B', 7, 1, NULL), (3, 'Cifra', 10, 49, NULL), (4, 'Malo', 5, 47, NULL)"));
        TaxModel *model = TaxModel::instance();
        model->rowsById.value(2)->setValue("tax_group", QVariant());
        // The label is a character with the group number in brackets. Counting from 'A' (65),
        // group 0 gives 'A', group 47 gives 112, which is 'p', and a missing group counts as -1
        // and gives 64, '@'. Group 49 does not follow this sum, which would give 'r': it must show
        // '1'.
        const QStringList labels{"A (0)", "@ (-1)", "1 (49)", "p (47)"};
        for (int row = 0; row < 4; ++row)
            QCOMPARE(column(model, row, 1).toString(), labels.at(row));
        QCOMPARE(column(model, 0, 2).toString(), QStringLiteral("21.00"));
        QCOMPARE(column(model, 0, 0, Qt::EditRole), QVariant(1));
        QCOMPARE(column(model, 0, 4).toInt(), 4);
        // The numbers are Qt alignment flags added to AlignVCenter (128): 130 adds AlignRight (2),
        // 129 AlignLeft (1) and 132 AlignHCenter (4).
        QCOMPARE(column(model, 0, 0, Qt::TextAlignmentRole).toInt(), 130);
        QCOMPARE(column(model, 0, 1, Qt::TextAlignmentRole).toInt(), 129);
        QCOMPARE(column(model, 0, 3, Qt::TextAlignmentRole).toInt(), 132);
        QVERIFY(!column(model, 0, 0, Qt::ToolTipRole).isValid());
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("procenat"));
        QCOMPARE(model->headerData(9, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 129);
        QVERIFY(!model->headerData(0, Qt::Vertical).isValid());
    }

    void exemptionsAndIdentityTypes()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("INSERT INTO tax_exempt (id, code, name) VALUES (1, 'VAT-EX-7', ' Izvoz '), (2, NULL, 'X');"
                        "INSERT INTO identity_type (id, code, name, description) VALUES "
                        "(1, '10', 'JMBG', 'Matični broj'), (2, '20', 'Pasoš', NULL)"));
        TaxExemptModel *exempt = TaxExemptModel::instance();
        QCOMPARE(exempt->columnCount(), 1);
        QCOMPARE(column(exempt, 0, 0).toString(), QStringLiteral("Izvoz"));
        // The decoration role of this model carries the exemption code as text, not an icon. A
        // view that expects a picture there gets a string.
        QCOMPARE(column(exempt, 0, 0, Qt::DecorationRole).toString(), QStringLiteral("VAT-EX-7"));
        QCOMPARE(column(exempt, 0, 0, Qt::EditRole).toInt(), 1);
        QCOMPARE(column(exempt, 1, 0, Qt::DecorationRole).toString(), QString());

        IdentityTypeModel *types = IdentityTypeModel::instance();
        QCOMPARE(column(types, 0, 1).toString(), QStringLiteral("10"));
        QCOMPARE(column(types, 0, 2).toString(), QStringLiteral("JMBG"));
        for (int c = 0; c < 3; ++c)
            QCOMPARE(column(types, 0, c, Qt::ToolTipRole).toString(), QStringLiteral("Matični broj"));
        // QString comparison treats null and empty text as equal, so this accepts either for the
        // NULL description.
        QCOMPARE(column(types, 1, 0, Qt::ToolTipRole).toString(), QString());
        QVERIFY(column(types, 0, 2, Qt::FontRole).value<QFont>().bold());
        QVERIFY(!column(types, 0, 0, Qt::FontRole).value<QFont>().bold());
        QCOMPARE(column(types, 0, 2, Qt::TextAlignmentRole).toInt(), 130);
        QCOMPARE(column(types, 0, 1, Qt::TextAlignmentRole).toInt(), 129);
        QVERIFY(!column(types, 0, 2, Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!column(types, 0, 1, Qt::DecorationRole).isValid());
        QVERIFY(!column(types, 0, 2, Qt::EditRole).isValid());
        // Only loadJson merges: the template's update leaves the model alone.
        types->update(jsonArray(R"([{"id": 9, "code": "90", "name": "N"}])"), true);
        QCOMPARE(types->rows.size(), 2);
    }

    void discountValidity_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("until");
        QTest::addColumn<bool>("valid");
        // Must stay the same day as the FixedClock in discountValidity(), or the rows around today
        // test the wrong side of the limit.
        const QDate today(2026, 1, 15);
        QTest::newRow("open") << "O" << QDate() << QDate() << true;
        QTest::newRow("lower-case type") << "o" << QDate() << QDate() << false;
        QTest::newRow("no type") << QString() << QDate() << QDate() << false;
        QTest::newRow("until today") << "O" << QDate() << today << true;
        QTest::newRow("until yesterday") << "O" << QDate() << today.addDays(-1) << false;
        QTest::newRow("from today") << "O" << today << QDate() << true;
        QTest::newRow("from tomorrow") << "O" << today.addDays(1) << QDate() << false;
    }
    void discountValidity()
    {
        QFETCH(QString, type);
        QFETCH(QDate, from);
        QFETCH(QDate, until);
        QFETCH(bool, valid);
        // The last minute of the day shows that the limits are whole days, both inclusive: a
        // discount valid until 15 January still holds at 23:59, and one valid from that day
        // already does.
        FixedClock clock(QDateTime(QDate(2026, 1, 15), QTime(23, 59)));
        Discount discount;
        // A null QString becomes a null QVariant, as the invalid dates below do, so the record
        // looks like a row with NULL in those columns.
        discount.setValue("type", type.isNull() ? QVariant() : QVariant(type));
        discount.setValue("valid_from", from.isValid() ? QVariant(from) : QVariant());
        discount.setValue("valid_until", until.isValid() ? QVariant(until) : QVariant());
        QCOMPARE(discount.isValid(), valid);
    }

    void discountsForLines()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        FixedClock clock(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        QVERIFY(db.exec("INSERT INTO discount (id, name, type, percent, amount, item_id, collection_id, valid_from, "
                        "valid_until) VALUES "
                        "(1, 'Deset', 'O', 10, 0, NULL, NULL, NULL, NULL), "
                        "(2, 'Otvoreni', 'O', 0, 0, NULL, NULL, NULL, NULL), "
                        "(3, 'Za kafu', NULL, 5, 0, 7, NULL, NULL, NULL), "
                        "(4, 'Za piće', 'X', 3, 0, NULL, -1, NULL, NULL), "
                        "(5, 'Istekao', 'O', 0, 1, NULL, NULL, NULL, '2026-01-14'), "
                        "(6, 'Za kafu, kasnije', 'O', 5, 0, 7, NULL, '2026-02-01', NULL), "
                        "(7, 'Drugi tip', 'Y', 0, 0, NULL, NULL, NULL, NULL)"));
        DiscountModel *model = DiscountModel::instance();
        // Discount 2 is the default because it is of type O with neither percent nor amount.
        // Discount 7 has zeros as well, but another type.
        QCOMPARE(model->defaultDiscount()->id(), 2);
        QSortFilterProxyModel *offered = model->filterModel();
        // Repeated calls return the same proxy, so the pointer the lambda captures keeps showing
        // later filter changes.
        QCOMPARE(offered, model->filterModel());
        const auto shown = [offered] {
            QList<int> ids;
            for (int row = 0; row < offered->rowCount(); ++row)
                ids << offered->index(row, 0).data().toInt();
            return ids;
        };
        // With no filter set, only valid discounts bound to nothing are offered: 3 and 4 belong to
        // an item and a collection, 5 ended the day before, and 7 has another type.
        QCOMPARE(shown(), (QList<int>{1, 2}));
        model->addFilterItem(7);
        model->addFilterItem(7);
        model->addFilterCollection(-1);
        // Discounts 3 and 4 appear although their types are NULL and X, so type O is not required
        // of a discount matched by item or collection. Discount 6 is for item 7 too but starts in
        // February and stays hidden. Adding item 7 twice does not list 3 twice.
        QCOMPARE(shown(), (QList<int>{1, 2, 3, 4}));
        model->clearFilter();
        QCOMPARE(shown(), (QList<int>{1, 2}));
        QCOMPARE(column(model, 0, 7).toBool(), true);
        QCOMPARE(column(model, 4, 7).toBool(), false);

        // A discount the dialog fills for a line changes nothing stored.
        Discount chosen(*static_cast<Discount *>(model->rowsById.value(2)));
        chosen.setAmount(2.5);
        chosen.setApply(2);
        chosen.setItemId(0);
        QCOMPARE(chosen.apply(), 2);
        QVERIFY(chosen.value("item_id").isNull());
        QCOMPARE(model->defaultDiscount()->amount(), 0.0);
        QCOMPARE(model->defaultDiscount()->apply(), 0);
        QString text;
        QDebug(&text) << &chosen;
        QVERIFY2(text.contains("0.00%) ") && text.contains("2.50EUR) "), qPrintable(text));
    }

    void subjectsChanged_data()
    {
        QTest::addColumn<QVariantMap>("a");
        QTest::addColumn<QVariantMap>("b");
        QTest::addColumn<bool>("changed");
        const QVariantMap base{{"id", 1}, {"version", 2}, {"name", "Alfa"}, {"address", QVariant()}, {"due_days", 15}};
        auto with = [base](const QString &key, const QVariant &value) {
            QVariantMap map = base;
            map.insert(key, value);
            return map;
        };
        QTest::newRow("equal") << base << base << false;
        // Records with different ids count as not changed, however much else differs. A false
        // result therefore does not mean that two subjects are equal unless their ids match.
        QTest::newRow("other id, all else differs") << base
            << QVariantMap{{"id", 2}, {"version", 9}, {"name", "Beta"}} << false;
        // Any difference in version counts, in either direction: the comparison does not ask which
        // one is newer.
        QTest::newRow("newer version") << base << with("version", 3) << true;
        QTest::newRow("older version") << base << with("version", 1) << true;
        QTest::newRow("due days") << base << with("due_days", 30) << true;
        QTest::newRow("NULL and empty address") << base << with("address", "") << false;
        QTest::newRow("vat") << base << with("vat", "123") << true;
        QTest::newRow("name not trimmed") << base << with("name", "Alfa ") << true;
        QTest::newRow("phone is not compared") << base << with("phone", "067") << false;
    }
    void subjectsChanged()
    {
        QFETCH(QVariantMap, a);
        QFETCH(QVariantMap, b);
        QFETCH(bool, changed);
        Subject first, second;
        for (auto it = a.cbegin(); it != a.cend(); ++it)
            first.setValue(it.key(), it.value());
        for (auto it = b.cbegin(); it != b.cend(); ++it)
            second.setValue(it.key(), it.value());
        QCOMPARE(isChanged(&first, &second), changed);
    }

    void subjectRelations()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // Relations 1 and 2 are the same link under two ids, identity type 9 does not exist, and
        // subjects 2 and 3 are linked in both layers. The checks below depend on each of these.
        QVERIFY(db.exec("INSERT INTO identity_type (id, code, name) VALUES (1, '10', 'JMBG');"
                        "INSERT INTO subject (id, name, identity_type_id) VALUES (1, 'Ana', 1), (2, 'Grupa', 9), "
                        "(3, 'Zona', NULL), (4, 'Kapija', NULL);"
                        "INSERT INTO subject_graph (id, layer, parent_id, child_id, weight, name) VALUES "
                        "(1, 'group', 2, 1, 0, NULL), (2, 'group', 2, 1, 0, NULL), (3, 'access', 3, 2, 1, 'uvijek'), "
                        "(4, 'group', 1, 4, 0, NULL), (5, 'group', 3, 2, 0, NULL), (6, 'group', 1, 3, 0, NULL), "
                        "(7, 'group', NULL, 4, 0, NULL)"));
        SubjectModel *subjects = SubjectModel::instance();
        const auto subject = [subjects](int id) { return static_cast<Subject *>(subjects->rowsById.value(id)); };
        // The result is keyed by parent id, so the doubled link from 2 to 1 yields one parent.
        QCOMPARE(Subject::parents(subject(1), "group").keys(), QList<int>{2});
        QVERIFY(Subject::parents(subject(1), "access").isEmpty());
        QCOMPARE(Subject::parents(subject(2), "access").keys(), QList<int>{3});
        // The last argument is the depth: 0 gives nothing, 1 the direct parents, and 2 adds
        // subject 3 through relation 5. In the deep walk below, relation 6 leads back to the
        // start, so subject 1 appears among its own ancestors.
        QVERIFY(Subject::ancestors(subject(1), "group", 0).isEmpty());
        QCOMPARE(Subject::ancestors(subject(1), "group", 1).keys(), QList<int>{2});
        QCOMPARE(Subject::ancestors(subject(1), "group", 2).keys(), (QList<int>{2, 3}));
        // 1 -> 2 -> 3 -> 1 is a cycle: walked only as deep as asked.
        QCOMPARE(Subject::ancestors(subject(1), "group", 100).keys(), (QList<int>{1, 2, 3}));

        // JSON carries the identity type's code only when the type exists.
        QCOMPARE(subject(1)->toJson().value("identity_type_code").toString(), QStringLiteral("10"));
        QVERIFY(!subject(2)->toJson().contains("identity_type_code"));
        QVERIFY(!subject(3)->toJson().contains("identity_type_code"));

        SubjectGraphModel *graph = SubjectGraphModel::instance();
        const auto *relation = static_cast<SubjectGraph *>(graph->rowsById.value(7));
        QCOMPARE(relation->parentName(), QString());
        QCOMPARE(relation->childName(), QStringLiteral("Kapija"));
        QString text;
        QDebug(&text) << static_cast<SubjectGraph *>(graph->rowsById.value(3));
        QCOMPARE(text, QStringLiteral("Subjekat [Relacija] \"access\": 3 - \"uvijek\" "));
        text.clear();
        QDebug(&text) << subject(1);
        QCOMPARE(text, QStringLiteral("Subjekat: 1 - \"Ana\" "));

        SubjectGraph a, b;
        for (SubjectGraph *row : {&a, &b}) {
            row->setValue("id", 1);
            row->setValue("version", 1);
            row->setValue("weight", 2);
        }
        QVERIFY(!isChanged(&a, &b));
        // The version stays 1 on both sides, so a different weight alone must be noticed.
        b.setValue("weight", 3);
        QVERIFY(isChanged(&a, &b));

        // The subject view: columns, header, and the one editable cell.
        QCOMPARE(column(subjects, 0, 4), QVariant(0));
        QVERIFY(!column(subjects, 0, 1, Qt::DecorationRole).isValid());
        QCOMPARE(subjects->headerData(7, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 129);
        QVERIFY(!subjects->headerData(0, Qt::Vertical).isValid());
        for (int c : {0, 2, 3, 4})
            QVERIFY(!subjects->setData(subjects->index(0, c), "X"));
        // Column 1 is the editable one, but a write under the display role must still be refused.
        // The checks after it make sure that the refused writes neither changed the name nor
        // marked the record as modified.
        QVERIFY(!subjects->setData(subjects->index(0, 1), "X", Qt::DisplayRole));
        QCOMPARE(subject(1)->name(), QStringLiteral("Ana"));
        QVERIFY(!subject(1)->isModified());
    }

    void fiscalConventions()
    {
        Fiscal fiscal;
        fiscal.setSignature(QString());
        // A null string is stored as a null value while the field itself exists. An empty but
        // non-null string, as for the company below, is kept as empty text.
        QVERIFY(fiscal.contains("signature") && fiscal.value("signature").isNull());
        QCOMPARE(fiscal.signature(), QString());
        QVERIFY(!fiscal.isFiscalized());
        fiscal.setCompany(QString(""));
        QVERIFY(!fiscal.value("company").isNull());
        QCOMPARE(fiscal.value("company").toString(), QString(""));
        // Id 0 means no document and is written as NULL, as setItemId(0) does for a discount.
        fiscal.setDocumentId(0);
        QVERIFY(fiscal.value("document_id").isNull());
        // The 750 milliseconds must be gone when the date is read back, leaving 10:15:30.
        fiscal.setIssueDate(QDateTime(QDate(2026, 5, 4), QTime(10, 15, 30, 750)));
        QCOMPARE(fiscal.issueDate(), QDateTime(QDate(2026, 5, 4), QTime(10, 15, 30)));
        fiscal.setCode("JIKR");
        QVERIFY(fiscal.isFiscalized());
        fiscal.setCorrective(true);
        QCOMPARE(fiscal.toJson().value("corrective"), QJsonValue(true));
        fiscal.setCorrective(false);
        // A false flag is left out of the JSON altogether, so a reader has to take a missing
        // "corrective" as false.
        QVERIFY(!fiscal.toJson().contains("corrective"));
    }
};

QTEST_MAIN(TestRules)
#include "tst_rules.moc"
