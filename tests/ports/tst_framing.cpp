/*
 * Tests two protocols that sit on Port: NewLineProtocol, which collects chunks until a line ends,
 * and JSONSync, which takes each read() as one complete document. The line tests therefore feed
 * one stream in many splits and expect the same lines, while the JSON test expects a split
 * document to fail. Results are observed through the received, sent and receivedJSON signals. The
 * JSONSync clock provider is static, so it is shared by all the tests here and has to be cleared
 * between them.
 */
#include "JSONSync.h"
#include "LogCapture.h"
#include "NewLineProtocol.h"
#include "Object.h"
#include "Splits.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

QList<QByteArray> firstArgs(const QSignalSpy &spy)
{
    QList<QByteArray> out;
    for (const QList<QVariant> &args : spy)
        out.append(args.at(0).toByteArray());
    return out;
}

} // namespace

class TestFraming : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, also after a failed one, so that a clock provider set there
    // does not reach the next test.
    void cleanup() { JSONSync::setClockProvider(nullptr); }

    void linesAreCut_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<QByteArray>>("lines");
        // CR and LF each end a line and empty lines are not reported, so CR LF gives one line and
        // not a line plus an empty one.
        QTest::newRow("CR, LF, CR LF") << QByteArray("A\r\nB\n") << QList<QByteArray>{"A", "B"};
        QTest::newRow("only terminators") << QByteArray("\r\n\r\n") << QList<QByteArray>{};
        QTest::newRow("CR alone") << QByteArray("one\rtwo\r") << QList<QByteArray>{"one", "two"};
        // The tail is held back until its terminator arrives; "partial" must not be reported at
        // the end of a chunk.
        QTest::newRow("unterminated tail waits") << QByteArray("done\npartial") << QList<QByteArray>{"done"};
        // The explicit length keeps the NUL, which would otherwise end the literal after "a".
        QTest::newRow("binary bytes kept") << QByteArray("a\0b\xff\n", 5) << QList<QByteArray>{QByteArray("a\0b\xff", 4)};
    }

    void linesAreCut()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QList<QByteArray>, lines);
        for (const Split &split : splits(stream)) {
            // A new protocol for each split, because an unfinished tail stays in the buffer.
            NewLineProtocol p;
            QSignalSpy spy(&p, &Port::received);
            for (const QByteArray &chunk : split.chunks)
                p.read(chunk);
            QVERIFY2(firstArgs(spy) == lines, qPrintable(split.name));
        }
    }

    void overlongLineIsDroppedWhole()
    {
        LogCapture log;
        log.setQuiet(true);
        NewLineProtocol p;
        QSignalSpy spy(&p, &Port::received);
        // One byte over the limit and without a terminator, so the limit has to act before the
        // line is complete.
        const QByteArray longLine(NewLineProtocol::maxLineSize + 1, 'x');
        // fed in several chunks, so the bound holds across them
        p.read("before\n" + longLine.left(1000));
        p.read(longLine.mid(1000));
        // The rest of the long line is still part of it and is dropped up to the next line feed.
        // Without that memory "tail of the long line" would come out as a line of its own.
        p.read("tail of the long line\nafter\n");
        QCOMPARE(firstArgs(spy), (QList<QByteArray>{"before", "after"}));
        QVERIFY(log.contains(QtWarningMsg, "predugacka linija"));
    }

    void writeAddsLineFeed()
    {
        NewLineProtocol p;
        QSignalSpy spy(&p, &Port::sent);
        // The return value counts the caller's bytes without the added line feed: 3 for "cmd",
        // although four bytes are sent. An empty write still sends a line feed and returns 0.
        QCOMPARE(p.write("cmd"), qint64(3));
        QCOMPARE(p.write(QByteArray()), qint64(0));
        QCOMPARE(firstArgs(spy), (QList<QByteArray>{"cmd\n", "\n"}));
    }

    void lineProtocolByClassNameWithAgent()
    {
        const QMetaObject &meta = NewLineProtocol::staticMetaObject;
        // newInstance() works only with a constructor marked Q_INVOKABLE and returns null
        // otherwise, which the check on p catches.
        QScopedPointer<QObject> created(meta.newInstance());
        auto *p = qobject_cast<NewLineProtocol *>(created.data());
        QVERIFY(p);
        Port transport;
        // The transport is registered before setAgentCode() names it. From then on its incoming
        // bytes go through the protocol, and lines written to the protocol leave through it.
        Object::registerObject("/fr-transport", &transport);
        p->setAgentCode("/fr-transport");
        QSignalSpy lines(p, &Port::received);
        QSignalSpy line(&transport, &Port::sent);
        transport.read("12.5 kg\r\n");
        QCOMPARE(firstArgs(lines), QList<QByteArray>{"12.5 kg"});
        p->write("T");
        QCOMPARE(firstArgs(line), QList<QByteArray>{"T\n"});
    }

    void jsonReadOneObjectPerDocument()
    {
        JSONSync sync(nullptr);
        sync.setObjectName("sync");
        QSignalSpy spy(&sync, &JSONSync::receivedJSON);
        QSignalSpy raw(&sync, &Port::received);
        sync.read(R"({"card":"42","n":1})");
        QCOMPARE(spy.count(), 1);
        const QJsonObject o = spy.at(0).at(0).toJsonObject();
        QCOMPARE(o.value("card").toString(), QString("42"));
        QVERIFY(sync.lastError().isEmpty());
        // The parsed object is the only output of read(); the raw bytes are not also passed on as
        // received.
        QCOMPARE(raw.count(), 0);

        // a top-level array gives an empty object
        spy.clear();
        sync.read("[1,2]");
        QCOMPARE(spy.count(), 1);
        QVERIFY(spy.at(0).at(0).toJsonObject().isEmpty());
    }

    void jsonErrorsSetLastError()
    {
        LogCapture log;
        log.setQuiet(true);
        JSONSync sync(nullptr);
        QSignalSpy spy(&sync, &JSONSync::receivedJSON);
        // An object with an "error" member is still delivered whole, and its "text" is copied to
        // lastError().
        sync.read(R"({"error":{"text":"Kartica nije validna"},"id":3})");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(sync.lastError(), QString("Kartica nije validna"));
        QCOMPARE(spy.at(0).at(0).toJsonObject().value("id").toInt(), 3);

        // a document split over two chunks fails twice, one answer each
        spy.clear();
        // Nothing is kept between calls, so neither half parses alone and each gives an empty
        // object. A caller that counts answers gets one for each read().
        sync.read(R"({"a":)");
        sync.read(R"(1})");
        QCOMPARE(spy.count(), 2);
        QVERIFY(spy.at(0).at(0).toJsonObject().isEmpty());
        QVERIFY(spy.at(1).at(0).toJsonObject().isEmpty());
        // The space at the end belongs to the message and is compared too.
        QCOMPARE(sync.lastError(), QString::fromUtf8("Primljeni dokument nije u očekivanom formatu (JSON) "));
    }

    void jsonWriteCarriesTheClock()
    {
        JSONSync sync(nullptr);
        QSignalSpy spy(&sync, &Port::sent);
        // without a clock component "clock" is an empty object
        sync.writeJSON(QJsonObject());
        QCOMPARE(spy.count(), 1);
        QJsonObject written = QJsonDocument::fromJson(spy.at(0).at(0).toByteArray()).object();
        QCOMPARE(written.keys(), QStringList{"clock"});
        QVERIFY(written.value("clock").toObject().isEmpty());

        const QJsonObject clock{{"utc", "2026-01-15T10:00:00Z"}, {"utc-offset", 3600}, {"bootTime", "x"},
                                {"cpuTime", 1}, {"clockSource", "ntp"}, {"clockType", "rtc"}};
        // The lambda holds its own copy of the clock, because the provider stays set until
        // cleanup(), after the local variable is gone.
        JSONSync::setClockProvider([clock] { return clock; });
        // A "clock" supplied by the caller is replaced by the provider's object, while the other
        // members are kept.
        sync.writeJSON(QJsonObject{{"clock", "stale"}, {"granted", true}});
        // Index 1, because the spy still holds the document written without a clock.
        const QByteArray text = spy.at(1).at(0).toByteArray();
        written = QJsonDocument::fromJson(text).object();
        QCOMPARE(written.value("clock").toObject(), clock);
        QCOMPARE(written.value("granted").toBool(), true);

        // indented text as python's parser reads it, four-space indent
        QVERIFY(text.endsWith("}\n"));
        QVERIFY(text.contains("\n    \"granted\": true"));
        int code = -1;
        // An independent parser has to accept the text as well; python prints the JSON true as
        // True.
        const QByteArray out = TestEnv::run(TestEnv::python(),
                                            {"-c", "import json,sys; d=json.load(sys.stdin); "
                                                   "print(d['clock']['clockSource'], d['granted'])"},
                                            text, &code);
        QCOMPARE(code, 0);
        QCOMPARE(out.trimmed(), QByteArray("ntp True"));
    }
};

QTEST_MAIN(TestFraming)
#include "tst_framing.moc"
