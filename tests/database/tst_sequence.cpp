/*
 * Runs Sequence against the engine rows supplied by DbFixture and compares what the object returns
 * with what SQL finds in the table. Sequence is given no connection, so each test sets up the
 * fixture before using one. The first test walks through row creation, stepping, large values and
 * the shared instances of byName; the second lets several threads draw from one name and checks
 * the combined result.
 */
#include "Baza.h"
#include "DbFixture.h"
#include "Sequence.h"

#include <QtTest>

class TestSequence : public QObject
{
    Q_OBJECT

private slots:
    void counts_data() { DbFixture::addEngineRows(); }
    void counts()
    {
        ENGINE_FIXTURE(fx);
        Sequence fresh;
        QSignalSpy values(&fresh, &Sequence::valueChanged);
        // Binding to the initial name touches no row.
        fresh.setName("sequence");
        QCOMPARE(fx.clientRows("SELECT COUNT(*) FROM sequence;"), QStringList{"0"});
        QCOMPARE(fresh.next(), qint64(1));
        QCOMPARE(fresh.next(), qint64(2));
        QCOMPARE(values.count(), 2);
        // The first next() inserted the row, and two steps of 1 took it from 0 to 2.
        QCOMPARE(fx.clientRows("SELECT name, value, increment FROM sequence;"), QStringList{"sequence\t2\t1"});

        QSqlQuery q(fx.db());
        QVERIFY(q.exec("INSERT INTO sequence (name, value, increment) VALUES ('racun', 10, 5)"));
        Sequence racun;
        racun.setName("racun");
        racun.setValue(100);
        // next() works from the stored row, not from setValue(100): 10 + 5 gives 15, not 105.
        QCOMPARE(racun.next(), qint64(15));
        QCOMPARE(racun.increment(), 5);
        QCOMPARE(fx.clientRows("SELECT value FROM sequence WHERE name = 'racun';"), QStringList{"15"});

        // setName creates a missing row with the table's defaults.
        Sequence bound;
        QSignalSpy names(&bound, &Sequence::nameChanged);
        bound.setName("nova");
        QCOMPARE(names.count(), 1);
        QCOMPARE(fx.clientRows("SELECT value, increment FROM sequence WHERE name = 'nova';"), QStringList{"0\t1"});

        // Values beyond 32 bits survive.
        QVERIFY(q.exec("UPDATE sequence SET value = 5000000000 WHERE name = 'nova'"));
        QCOMPARE(bound.next(), qint64(5000000001));
        QCOMPARE(bound.property("value").toLongLong(), qint64(5000000001));

        Sequence *shared = Sequence::byName("shared");
        QCOMPARE(Sequence::byName("shared"), shared);
        QVERIFY(Sequence::byName("other") != shared);
        QCOMPARE(shared->name(), QString("shared"));
        qDeleteAll(Sequence::sequences);
        // qDeleteAll leaves the container filled, so without clear() a later byName could return a
        // deleted object.
        Sequence::sequences.clear();
    }

    // Callers on separate connections never receive the same value.
    void atomicAcrossConnections_data() { DbFixture::addEngineRows(); }
    void atomicAcrossConnections()
    {
        ENGINE_FIXTURE(fx);
        constexpr int threads = 4;
        constexpr int perThread = 40;
        // Sized before the threads start, so each one appends only to its own list and the outer
        // vector never changes.
        QVector<QList<qint64>> results(threads);
        QList<QThread *> workers;
        for (int t = 0; t < threads; ++t) {
            workers << QThread::create([&results, t] {
                Sequence sequence;
                sequence.setName("broj");
                for (int i = 0; i < perThread; ++i)
                    results[t] << sequence.next();
                // A Qt SQL connection belongs to the thread that opened it, so the worker closes
                // it itself.
                Baza::instance()->closeThreadConnection();
            });
        }
        for (QThread *w : workers)
            w->start();
        for (QThread *w : workers) {
            QVERIFY(w->wait(120000));
            delete w;
        }
        QSet<qint64> all;
        for (const auto &list : results) {
            QCOMPARE(list.size(), perThread);
            for (qint64 v : list)
                all.insert(v);
        }
        QCOMPARE(all.size(), threads * perThread);
        // 160 distinct values starting at 1 with a maximum of 160 leave no gap.
        QCOMPARE(*std::max_element(all.begin(), all.end()), qint64(threads * perThread));
        QCOMPARE(fx.clientRows("SELECT value FROM sequence WHERE name = 'broj';"),
                 QStringList{QString::number(threads * perThread)});
    }
};

QTEST_MAIN(TestSequence)
#include "tst_sequence.moc"
