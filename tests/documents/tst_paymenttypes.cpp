// Payment types of the installation profile and the payment terminals: the
// active mask, look-ups by fiscal kind, the server's lists merged into the
// tables.
#include "ActiveMask.h"
#include "LogCapture.h"
#include "PaymentTerminal.h"
#include "PaymentTerminalModel.h"
#include "PaymentType.h"
#include "PaymentTypeModel.h"
#include "PaymentsFixture.h"

#include <QIcon>
#include <QtTest>

namespace {
// The active column is a bit mask: row 3 holds 3 and so answers to bits 1 and 2, row 4 only to bit
// 2, row 6 only to bit 4, and row 5 with 0 to no bit. Rows 3 and 4 share fiscal kind 3, and row 7
// has NULL for both fiscal kind and remote id. The expected id lists below depend on these values.
// The backticks let the reserved word change serve as a column name.
const char *seedTypes =
    "INSERT INTO payment_type (id, name, active, fiscal_id, terminal, reference, client, guarantor, contact, "
    "installment, `change`, remote_id, due_date, sole) VALUES "
    "(1, 'Gotovina', 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0),"
    "(2, 'Virman', 1, 4, 0, 0, 1, 0, 0, 0, 0, 2, 1, 1),"
    "(3, 'Kartica', 3, 3, 1, 1, 0, 0, 0, 0, 0, 3, 0, 0),"
    "(4, 'Kartica/Rate', 2, 3, 1, 1, 0, 0, 0, 1, 0, 3, 0, 0),"
    "(5, 'Stari vaučer', 0, 5, 0, 1, 0, 0, 0, 0, 0, 5, 0, 0),"
    "(6, 'Samo profil 4', 4, 6, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0),"
    "(7, 'Bez vrste', 1, NULL, 0, 0, 0, 0, 0, 0, 0, NULL, 0, 0)";

// Reads column 0 in row order, so comparing the result checks the order of the rows as well as
// which rows the mask let in.
QList<int> ids(const PaymentTypeModel *model)
{
    QList<int> result;
    for (int row = 0; row < model->rowCount(); ++row)
        result << model->data(model->index(row, 0)).toInt();
    return result;
}
}

// The models are shared instances reached through instance(), so state can pass from one test to
// the next. A test therefore seeds its tables before asking for a model, and those that build one
// without a fixture or under another mask call resetModels(). Slots ending in _data supply the
// database engines, and Qt Test runs the matching slot once for each row they add.
class TestPaymentTypes : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function and data row, so a mask set by activeMaskSelectsRows() cannot
    // change the rows that the later tests expect under mask 3.
    void cleanup() { ActiveMask::setText(QStringLiteral("3")); }

    void activeMaskSelectsRows_data() { DbFixture::addEngineRows(); }
    void activeMaskSelectsRows()
    {
        PAYMENTS_FIXTURE(db);
        QVERIFY(db.exec(seedTypes));
        // A row is expected when its active value shares a bit with the mask. Mask 2 finds rows 3
        // (3 & 2) and 4 (2 & 2) but not row 1 (1 & 2 = 0). The blanks in " 4 " must not matter.
        const struct {
            const char *mask;
            QList<int> ids;
        } cases[] = {
            {"3", {1, 2, 3, 4, 7}},
            {"2", {3, 4}},
            {" 4 ", {6}},
            // Outside text never reaches the statement: a mask that is no
            // number selects nothing.
            {"1) or (1=1", {}},
            {"0", {}},
        };
        for (const auto &c : cases) {
            // The old model has to go before the new mask is set and instance() is called,
            // otherwise the list of the previous case would still be there.
            PaymentsFixture::resetModels();
            ActiveMask::setText(QString::fromLatin1(c.mask));
            QCOMPARE(ids(PaymentTypeModel::instance()), c.ids);
        }
    }

    void typesAndFiscalKinds_data() { DbFixture::addEngineRows(); }
    void typesAndFiscalKinds()
    {
        PAYMENTS_FIXTURE(db);
        QVERIFY(db.exec(seedTypes));
        PaymentTypeModel *types = PaymentTypeModel::instance();

        // flag() takes the column name, while the lines after it use named getters for the other
        // columns of the same record.
        const PaymentType *card = types->type(3);
        QVERIFY(card->flag("terminal") && card->flag("reference") && !card->flag("installment"));
        QCOMPARE(card->remoteId(), 3);
        QVERIFY(types->type(2)->client() && types->type(2)->dueDate() && types->type(2)->sole());
        QVERIFY(types->type(1)->change() && !types->type(3)->change());
        // Row 5 exists in the table, but its active value 0 matches no mask, so the look-up by id
        // gives null.
        QVERIFY(!types->type(5));
        // NULL fiscal kind is cash; NULL remote id is 0.
        QCOMPARE(types->type(7)->fiscalType(), 0);
        QCOMPARE(types->type(7)->fiscalTypeName(), QStringLiteral("BANKNOTE"));
        QCOMPARE(types->type(7)->remoteId(), 0);

        // The lowest id of a kind wins; a missing kind falls back to cash
        // with a critical line.
        QCOMPARE(types->findByFiscalType(3)->id(), 3);
        // Rows 1 and 7 both count as cash, since the NULL of row 7 reads as 0; the lower id 1 is
        // returned.
        QCOMPARE(types->findByFiscalType(0)->id(), 1);
        LogCapture log;
        // Kind 5 belongs to row 5, which the mask keeps out of the model, so the search falls back
        // to cash row 1 although the table has a match.
        QCOMPARE(types->findByFiscalType(5)->id(), 1);
        QVERIFY(log.contains(QtCriticalMsg, "Nije pronadjeno podrazumjevano placanje za "));

        // Columns: id, name as stored, fiscal kind; the kind's icon on each.
        QCOMPARE(types->columnCount(), 3);
        // Positions count loaded rows, not ids: with ids 1, 2, 3, 4, 7 in the model, row 2 is id 3
        // and row 1 is id 2.
        QCOMPARE(types->data(types->index(2, 1)).toString(), QStringLiteral("Kartica"));
        QCOMPARE(types->data(types->index(1, 2)).toInt(), 4);
        // QIcon has no equality operator, so the icons are rendered at one size and compared as
        // images.
        const QImage icon0 = types->data(types->index(2, 0), Qt::DecorationRole).value<QIcon>().pixmap(32).toImage();
        const QImage icon2 = types->data(types->index(2, 2), Qt::DecorationRole).value<QIcon>().pixmap(32).toImage();
        // Two null images would compare equal, so this check has to stand beside the comparison.
        QVERIFY(!icon0.isNull());
        QCOMPARE(icon0, icon2);
        QCOMPARE(icon0, QIcon(PaymentType::iconPath(3)).pixmap(32).toImage());
        QVERIFY(!types->data(types->index(0, 1), Qt::EditRole).isValid());
    }

    // The fallback of findByFiscalType() itself needs a cash row. With just a card in the table
    // there is nothing to fall back to and the result is null, which a caller must be ready for.
    void noCashTypeGivesNothing()
    {
        PaymentsFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("INSERT INTO payment_type (id, name, fiscal_id) VALUES (3, 'Kartica', 3)"));
        LogCapture log;
        QVERIFY(!PaymentTypeModel::instance()->findByFiscalType(0));
    }

    void fiscalKindNamesAndIcons()
    {
        // The code does not identify a kind: 1 and 3 share CARD, 2 and 4 share ACCOUNT, and the
        // label tells them apart. Kinds 7 and 8 have an icon but neither code nor label, and an
        // unlisted kind such as 42 gets the cash icon with empty texts.
        const struct {
            int kind;
            const char *code;
            const char *label;
            const char *icon;
        } cases[] = {
            {-1, "", "", ":/RES/Apply.png"},
            {0, "BANKNOTE", "Gotovina", ":/RES/Money.png"},
            {1, "CARD", "Kredit", ":/RES/Calendar.png"},
            {2, "ACCOUNT", "Ček", ":/RES/Cheque.png"},
            {3, "CARD", "Kartica", ":/RES/Visa.png"},
            {4, "ACCOUNT", "Virman-Odloženo", ":/RES/Stamp.png"},
            {5, "SVOUCHER", "Vaučer", ":/RES/voucher.png"},
            {6, "BUSINESS_CARD", "Kartica preduzeća", ":/RES/vip.png"},
            {7, "", "", ":/RES/qr-phone.png"},
            {8, "", "", ":/RES/unknown.png"},
            {42, "", "", ":/RES/Money.png"},
        };
        PaymentTypeModel::instance(); // pulls the icons in
        for (const auto &c : cases) {
            QCOMPARE(PaymentType::fiscalTypeName(c.kind), QString::fromUtf8(c.code));
            QCOMPARE(PaymentType::fiscalTypeLabel(c.kind), QString::fromUtf8(c.label));
            QCOMPARE(PaymentType::iconPath(c.kind), QString::fromLatin1(c.icon));
            // The program's own resources carry the last two; the library
            // brings the rest.
            if (c.kind != 8)
                QVERIFY2(QFile::exists(PaymentType::iconPath(c.kind)), c.icon);
        }
        // This test sets up no database of its own, so the model made above is dropped before
        // another test asks for one.
        PaymentsFixture::resetModels();
    }

    void serverListsMergeIntoTheTables_data() { DbFixture::addEngineRows(); }
    void serverListsMergeIntoTheTables()
    {
        PAYMENTS_FIXTURE(db);
        QVERIFY(db.exec(seedTypes));
        QVERIFY(db.exec("INSERT INTO payment_terminal (id, subject_id, name, version, deleted) VALUES "
                        "(2, NULL, 'T2', 1, 0), (4, 7, 'T4', 1, 0), (5, NULL, 'Stari', 1, 1)"));
        // Both models are fetched after the inserts, so they start from the seeded rows.
        PaymentTypeModel *types = PaymentTypeModel::instance();
        PaymentTerminalModel *terminals = PaymentTerminalModel::instance();

        // Nothing received and nothing to replace: nothing changes.
        types->update(QJsonArray(), false);
        QCOMPARE(ids(types), (QList<int>{1, 2, 3, 4, 7}));

        // A changed row and a new one; the rest stay without replace.
        types->update(jsonArray(R"([{"id": 3, "name": "Platna kartica", "active": 1, "fiscal_id": 3,
                                     "terminal": 1, "reference": 1},
                                    {"id": 8, "name": "Instant", "active": 1, "fiscal_id": 7}])"),
                      false);
        QCOMPARE(types->type(3)->name(), QStringLiteral("Platna kartica"));
        QCOMPARE(types->type(8)->fiscalType(), 7);
        // The table is read as well as the model, because the merge has to reach both. A row comes
        // back as its columns joined by a bar.
        QCOMPARE(db.cli("SELECT id, name FROM payment_type WHERE id IN (3, 8) ORDER BY id"),
                 (QStringList{"3|Platna kartica", "8|Instant"}));

        // A full terminal list without terminal 4; of two elements with one
        // id the later wins.
        terminals->update(jsonArray(R"([{"id": 2, "name": "T2 staro", "version": 2, "deleted": 0},
                                        {"id": 2, "name": "T2 novo", "version": 3, "deleted": 0},
                                        {"id": 5, "name": "Stari", "version": 1, "deleted": 1}])"),
                          true);
        QVERIFY(!terminals->terminal(4));
        QCOMPARE(terminals->terminal(2)->name(), QStringLiteral("T2 novo"));
        QCOMPARE(db.cli("SELECT id, name, deleted FROM payment_terminal ORDER BY id"),
                 (QStringList{"2|T2 novo|0", "5|Stari|1"}));

        // Columns of a terminal; a withdrawn one reads 1 in column 3.
        QCOMPARE(terminals->columnCount(), 5);
        QCOMPARE(terminals->data(terminals->index(1, 1)).toString(), QStringLiteral("Stari"));
        QCOMPARE(terminals->data(terminals->index(1, 3)).toString(), QStringLiteral("1"));
        QCOMPARE(terminals->data(terminals->index(0, 3)).toString(), QStringLiteral("0"));
        // Version 3 comes from the later of the two elements with id 2, so the whole element won,
        // not just its name.
        QCOMPARE(terminals->data(terminals->index(0, 4)).toInt(), 3);
        QVERIFY(!terminals->data(terminals->index(0, 1), Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!terminals->data(terminals->index(0, 0), Qt::DecorationRole).isValid());

        // An empty full list of types deletes every row of the model from
        // model and table; rows of other profiles were never in the model.
        types->update(QJsonArray(), true);
        QCOMPARE(types->rowCount(), 0);
        QCOMPARE(db.cli("SELECT id FROM payment_type ORDER BY id"), (QStringList{"5", "6"}));
    }

    void emptyOrMissingTables()
    {
        PaymentsFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // payment_type is left in place but empty, which sets the two cases apart: a missing table
        // gives no rows and a critical line, an empty one gives no rows and no such line.
        QVERIFY(db.exec("DROP TABLE payment; DROP TABLE payment_terminal"));
        LogCapture log;
        QCOMPARE(PaymentTerminalModel::instance()->rowCount(), 0);
        QVERIFY(log.contains(QtCriticalMsg, "Greska ucitavanja platnih terminala iz baze"));
        QCOMPARE(PaymentTypeModel::instance()->rowCount(), 0);
        QVERIFY(!log.contains(QtCriticalMsg, "Greska ucitavanja vrsta placanja iz baze"));
    }
};

// Rendering pixmaps needs a GUI application object, which this macro creates. The moc output is
// included after the class because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPaymentTypes)
#include "tst_paymenttypes.moc"
