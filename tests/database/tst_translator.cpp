/*
 * Checks a translator that looks texts up in the table translation, marks the vowels of texts it
 * cannot translate and adds unknown texts to the table. The database must be ready before
 * DBTranslator is made, because the constructor already warns when the table is missing. Row
 * counts taken with fx.clientRows() show whether a lookup wrote anything.
 */
#include "DBTranslator.h"
#include "DbFixture.h"
#include "LogCapture.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlError>
#include <QtTest>

class TestTranslator : public QObject
{
    Q_OBJECT

private slots:
    void lookups_data() { DbFixture::addEngineRows(); }
    void lookups();
    void missingTable();

private:
    static void createTable(DbFixture &fx);
};

void TestTranslator::createTable(DbFixture &fx)
{
    // SQLite numbers an INTEGER PRIMARY KEY by itself, so only MySQL needs the extra keyword.
    const bool mysql = fx.engine() == DbFixture::Mysql;
    QSqlQuery q(fx.db());
    QVERIFY2(q.exec(QStringLiteral("CREATE TABLE translation (id INTEGER PRIMARY KEY %1, language VARCHAR(8),"
                                   " context VARCHAR(100), comment VARCHAR(100), text VARCHAR(200), translation VARCHAR(200))")
                        .arg(mysql ? QStringLiteral("AUTO_INCREMENT") : QString())),
             qPrintable(q.lastError().text()));
    // The three rows cover a plain hit, a known text with no translation yet and a text told apart
    // by its comment.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO translation (language, context, comment, text, translation) VALUES"
                                  " ('en', 'Retail', '', 'Total', 'Ukupno'),"
                                  " ('en', 'Retail', '', 'Price', ''),"
                                  " ('sr', 'Retail', 'table', 'Total', 'Ukupno za sto')")));
}

void TestTranslator::lookups()
{
    ENGINE_FIXTURE(fx);
    createTable(fx);
    LogCapture log;
    log.setQuiet(true);
    DBTranslator translator;
    // Installed even though the base reports it empty (no .qm loaded).
    QCoreApplication::installTranslator(&translator);
    auto rowCount = [&] { return fx.clientRows(QStringLiteral("SELECT COUNT(*) FROM translation;")).value(0).toInt(); };

    QCOMPARE(QCoreApplication::translate("Retail", "Total"), QStringLiteral("Ukupno"));
    QCOMPARE(QCoreApplication::translate("Retail", "Total", "table"), QStringLiteral("Ukupno za sto"));
    // An empty translation counts as untranslated, so the text comes back marked, but its row
    // exists and no new one is added.
    QCOMPARE(QCoreApplication::translate("Retail", "Price"), QString::fromUtf8("Prîcê"));
    QCOMPARE(rowCount(), 3);

    // An unknown text is marked, logged and recorded once.
    QCOMPARE(QCoreApplication::translate("X", "Save"), QString::fromUtf8("Sâvê"));
    QVERIFY2(log.contains(QtWarningMsg, QStringLiteral("X  Save")), qPrintable(log.dump()));
    const QStringList stored = fx.clientRows(QStringLiteral(
        "SELECT language, context, comment, text, COALESCE(translation, 'NULL') FROM translation WHERE context = 'X';"));
    // Nothing follows the last tab: the translation is stored as an empty string, since a NULL
    // would show as the word NULL through COALESCE.
    QCOMPARE(stored, QStringList{QStringLiteral("en\tX\t\tSave\t")});
    const int afterFirst = rowCount();
    QCOMPARE(QCoreApplication::translate("X", "Save"), QString::fromUtf8("Sâvê"));
    QCOMPARE(rowCount(), afterFirst);

    // Capitals, digits and placeholders stay as they are.
    QCOMPARE(translator.translate("X", "OK %1 2"), QStringLiteral("OK %1 2"));

    translator.insertTranslation(QStringLiteral("X"), QString(), QStringLiteral("Save"), QStringLiteral("Sačuvaj"));
    // Counted after insertTranslation(), so the check is about the lookup alone: it finds the new
    // text and writes no row.
    const int beforeInsert = rowCount();
    QCOMPARE(QCoreApplication::translate("X", "Save"), QString::fromUtf8("Sačuvaj"));
    QCOMPARE(rowCount(), beforeInsert);
    QCoreApplication::removeTranslator(&translator);
}

void TestTranslator::missingTable()
{
    DbFixture fx(DbFixture::Sqlite);
    QVERIFY(fx.isValid());
    LogCapture log;
    log.setQuiet(true);
    DBTranslator translator;
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("translation table not found")));
    log.clear();
    // The log is cleared before each lookup, so the first must bring up SQLite's own error itself
    // and the second must stay without it.
    QCOMPARE(translator.translate("X", "Save"), QString::fromUtf8("Sâvê"));
    QVERIFY2(log.contains(QtWarningMsg, QStringLiteral("no such table")), qPrintable(log.dump()));
    log.clear();
    // The refused text is not tried again.
    QCOMPARE(translator.translate("X", "Save"), QString::fromUtf8("Sâvê"));
    QVERIFY(!log.contains(QStringLiteral("no such table")));
}

QTEST_MAIN(TestTranslator)
#include "tst_translator.moc"
