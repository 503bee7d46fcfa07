// The current shift, its users and the shift-user model on both engines.
#include "FixedClock.h"
#include "LogCapture.h"
#include "Shift.h"
#include "ShiftUserModel.h"
#include "TimeSource.h"
#include "User.h"
#include "UserModel.h"
#include "UsersFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

// The lines that say a shift ended, each as its level and text.
QStringList shiftEnds(const LogCapture &log)
{
    QStringList found;
    for (const LogCapture::Line &line : log.lines()) {
        if (line.text.contains(QString::fromUtf8("završio smjenu")))
            found << (line.type == QtInfoMsg ? QStringLiteral("INFO ") : QStringLiteral("NOT INFO ")) + line.text;
    }
    return found;
}

class TestShift : public QObject
{
    Q_OBJECT

private slots:
    void startOnEmptyTable_data() { DbFixture::addEngineRows(); }
    void startOnEmptyTable()
    {
        USERS_FIXTURE(fx);
        const int ana = fx.addUser("ana", "a");
        UsersFixture::reloadUsers();
        LogCapture log;
        Shift *shift = Shift::instance();
        QVERIFY(log.contains(QtWarningMsg, "Ne postoji poslednja otvorena smjena, potrebno napraviti novu"));
        QVERIFY(!shift->isOpen());

        // Nobody logged in opens nothing.
        shift->startShift();
        QCOMPARE(fx.clientValue("SELECT COUNT(*) FROM shift"), QString("0"));

        User::current()->load(ana);
        shift->startShift();
        QVERIFY(shift->isOpen());
        QVERIFY(log.contains(QtInfoMsg, "Korisnik: ana preuzeo smjenu"));
        const QString id = QString::number(shift->id());
        QCOMPARE(fx.clientValue("SELECT MAX(id) FROM shift"), id);
        // No till name: the database is the till.
        QCOMPARE(fx.db().clientRows("SELECT user_id, active_user_id, confirm_login, COALESCE(till, '-') FROM shift"),
                 QStringList(QString("%1\t%1\t0\t-").arg(ana)));
        QVERIFY(fx.clientValue("SELECT COUNT(*) FROM shift WHERE `end` IS NULL AND remote_version IS NULL") == "1");
        QCOMPARE(shift->activeUser()->username(), QString("ana"));
        QCOMPARE(shift->shiftUsers()->rowCount(), 0);
    }

    void noShiftIsLookedForAgainAfterASecond()
    {
        // A process that opens no shift does not read the table at every
        // document it saves; a shift opened elsewhere is found a second on.
        UsersFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        const int ana = fx.addUser("ana", "a");
        FixedClock clock(QDateTime(QDate(2024, 3, 2), QTime(9, 30)));
        QCOMPARE(Shift::instance()->id(), 0);
        const int opened = fx.addShift(ana, "kasa-1");
        QCOMPARE(Shift::instance()->id(), 0);
        TimeSource::advance(999);
        QCOMPARE(Shift::instance()->id(), 0);
        TimeSource::advance(1);
        QCOMPARE(Shift::instance()->id(), opened);

        // A clock set back does not hold the lookup off.
        UsersFixture::forgetCurrentShift();
        QVERIFY(fx.exec(QString("DELETE FROM shift WHERE id = %1").arg(opened)));
        QCOMPARE(Shift::instance()->id(), 0);
        const int again = fx.addShift(ana, "kasa-1");
        TimeSource::setNow(QDateTime(QDate(2024, 3, 1), QTime(9, 30)));
        QCOMPARE(Shift::instance()->id(), again);
    }

    // Whatever till names earlier versions wrote into the rows, the newest
    // shift is the current one and a new shift ends every open one.
    void startEndsEveryOpenShift_data() { DbFixture::addEngineRows(); }
    void startEndsEveryOpenShift()
    {
        USERS_FIXTURE(fx);
        const int ana = fx.addUser("ana", "a");
        const int boris = fx.addUser("boris", "b");
        UsersFixture::reloadUsers();
        const int named = fx.addShift(ana, "kasa-1");
        const int legacy = fx.addShift(ana);
        const int newest = fx.addShift(boris, "HOSTA");
        QVERIFY(fx.exec(QString("UPDATE shift SET confirm_login = 1 WHERE id = %1").arg(newest)));

        Shift *shift = Shift::instance();
        QCOMPARE(shift->id(), newest);
        QVERIFY(shift->isOpen());
        // Continued as it is: the name an earlier version wrote stays.
        QCOMPARE(fx.clientValue(QString("SELECT till FROM shift WHERE id = %1").arg(newest)), QString("HOSTA"));
        shift->userJoin(boris);

        FixedClock clock(QDateTime(QDate(2024, 3, 2), QTime(9, 30)));
        User::current()->load(ana);
        LogCapture log;
        shift->startShift();
        // One info line per ended row, naming the user logged in on it.
        QCOMPARE(shiftEnds(log), QStringList({QString::fromUtf8("INFO Korisnik: ana završio smjenu"),
                                              QString::fromUtf8("INFO Korisnik: ana završio smjenu"),
                                              QString::fromUtf8("INFO Korisnik: boris završio smjenu")}));
        const QString ended = QString("SELECT COUNT(*) FROM shift WHERE id IN (%1, %2, %3) AND `end` IS NOT NULL "
                                      "AND remote_version IS NULL").arg(named).arg(legacy).arg(newest);
        QCOMPARE(fx.clientValue(ended), QString("3"));
        QVERIFY(fx.clientValue(QString("SELECT `end` FROM shift WHERE id = %1").arg(newest)).startsWith("2024-03-02"));

        // The new shift takes over neither the flag nor the users.
        QVERIFY(shift->id() > newest);
        QVERIFY(!shift->confirmLogin());
        QCOMPARE(shift->shiftUsers()->rowCount(), 0);

        // Ending again finds only the new row open.
        log.clear();
        shift->endShift();
        QCOMPARE(shiftEnds(log), QStringList(QString::fromUtf8("INFO Korisnik: ana završio smjenu")));
        // The object is not reloaded: it still says open.
        QVERIFY(shift->isOpen());
        log.clear();
        shift->endShift();
        QCOMPARE(shiftEnds(log), QStringList());
        QCOMPARE(fx.clientValue(QString("SELECT COUNT(*) FROM shift WHERE `end` IS NULL")), QString("0"));

        // Loaded again by any program on this database: the newest row.
        Shift again;
        again.loadLast();
        QCOMPARE(again.id(), shift->id());
    }

    void usersOfShift_data() { DbFixture::addEngineRows(); }
    void usersOfShift()
    {
        USERS_FIXTURE(fx);
        const int ana = fx.addUser("ana", "a", 0, true, true, "Ana Anić");
        const int boris = fx.addUser("boris", "b");
        const int gone = fx.addUser("gone", "c");
        const int shiftId = fx.addShift(ana, "kasa-1");
        QVERIFY(fx.exec(QString("INSERT INTO shift_user (id, shift_id, user_id) VALUES (40, %1, %2), (30, %1, %3)")
                            .arg(shiftId).arg(gone).arg(ana)));
        UsersFixture::reloadUsers();
        Shift *shift = Shift::instance();
        ShiftUserModel *users = shift->shiftUsers();
        QCOMPARE(users->rowCount(), 2);
        // Id order, names from the user model.
        QCOMPARE(users->index(0, 0).data().toInt(), 30);
        QCOMPARE(users->index(0, 3).data().toString(), QString("ana"));
        QCOMPARE(users->index(0, 4).data().toString(), QString::fromUtf8("Ana Anić"));
        QCOMPARE(users->headerData(3, Qt::Horizontal).toString(), QString("korisnik"));
        QCOMPARE(users->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 129);

        // A user no longer in the model keeps ids, loses the names.
        UserModel::instance()->removeRow(gone);
        QCOMPARE(users->index(1, 2).data().toInt(), gone);
        QVERIFY(!users->index(1, 3).data().isValid());

        // Joining twice gives two rows; leaving removes both.
        shift->userJoin(boris);
        shift->userJoin(boris);
        QCOMPARE(users->rowCount(), 4);
        QCOMPARE(fx.clientValue(QString("SELECT COUNT(*) FROM shift_user WHERE user_id = %1").arg(boris)), QString("2"));
        const QJsonArray json = shift->toJson().value("shiftUser").toArray();
        QCOMPARE(json.size(), 4);
        QCOMPARE(json.at(2).toObject().value("user_id").toInt(), boris);
        QCOMPARE(json.at(2).toObject().value("shift_id").toInt(), shiftId);
        QVERIFY(!shift->toJson().contains("till"));
        shift->userLeave(boris);
        QCOMPARE(users->rowCount(), 2);
        QCOMPARE(fx.clientValue(QString("SELECT COUNT(*) FROM shift_user WHERE user_id = %1").arg(boris)), QString("0"));
        shift->userLeave(boris);
        QCOMPARE(users->rowCount(), 2);

        // Marking for the synchronisation clears the stored version.
        shift->markForSync();
        QCOMPARE(fx.clientValue(QString("SELECT remote_version IS NULL FROM shift WHERE id = %1").arg(shiftId)), QString("1"));

        // Logging out stores NULL; the shift then has no active user.
        shift->setActiveUserId(0);
        QVERIFY(shift->dbSave());
        QCOMPARE(fx.clientValue(QString("SELECT active_user_id IS NULL FROM shift WHERE id = %1").arg(shiftId)), QString("1"));
        LogCapture log;
        QVERIFY(!shift->activeUser());
        QVERIFY(log.contains(QtWarningMsg, "Nije pronadjen korisnik koji je preuzeo smjenu"));
    }

    void emptyUserList()
    {
        UsersFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        const int ana = fx.addUser("ana", "a");
        fx.addShift(ana, "kasa-1");
        Shift *shift = Shift::instance();
        QCOMPARE(shift->shiftUsers()->rowCount(), 0);
        QCOMPARE(shift->toJson().value("shiftUser").toArray().size(), 0);
        QVERIFY(shift->toJson().value("shiftUser").isArray());
    }
};

QTEST_MAIN(TestShift)
#include "tst_shift.moc"
