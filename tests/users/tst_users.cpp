// The user record, the session user and the user model on both engines.
#include "AdminRight.h"
#include "LogCapture.h"
#include "User.h"
#include "UserModel.h"
#include "UsersFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

class TestUsers : public QObject
{
    Q_OBJECT

private slots:
    void defaultUsers_data() { DbFixture::addEngineRows(); }
    void defaultUsers()
    {
        USERS_FIXTURE(fx); // works in a folder of its own
        QDir().mkpath(QStringLiteral("data"));
        {
            // An installation may set its own passwords for the default users.
            QSettings settings(QStringLiteral("./data/settings.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("users/adminPassword"), QStringLiteral("Drugačija"));
        }
        LogCapture log;
        UsersFixture::reloadUsers();
        QVERIFY(log.contains("Kreiranje root korisnika"));
        QVERIFY(log.contains("Kreiran korisnik pelkari"));
        QVERIFY(log.contains("Kreiran korisnik admin"));
        QVERIFY(!log.dump().contains("plunvex"));

        // Hashes made by the program, as python's hashlib makes them.
        QCOMPARE(fx.clientValue("SELECT password_hash FROM user WHERE username = 'pelkari'"), UsersFixture::md5("plunvex"));
        QCOMPARE(fx.clientValue("SELECT password_hash FROM user WHERE username = 'admin'"), UsersFixture::md5("Drugačija"));
        QCOMPARE(fx.clientValue("SELECT COUNT(*) FROM user WHERE flags = 1 AND active = 1 AND visible = 1"), QString("2"));

        // The model holds them at once, so the shift's active user is found.
        UserModel *model = UserModel::instance();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(0, 1).data().toString(), QString("pelkari"));

        // A second load of a filled table creates nobody.
        log.clear();
        UsersFixture::reloadUsers();
        QVERIFY(!log.contains("Kreiranje root korisnika"));
        QCOMPARE(model->rowCount(), 2);
    }

    void rowsAndColumns_data() { DbFixture::addEngineRows(); }
    void rowsAndColumns()
    {
        USERS_FIXTURE(fx);
        QVERIFY(fx.exec("INSERT INTO user (id, username, password_hash, version) VALUES (9, 'zoran', 'x', 4)"));
        QVERIFY(fx.exec("INSERT INTO user (id, username, password_hash, version) VALUES (3, 'ana', 'x', 2)"));
        UsersFixture::reloadUsers();
        UserModel *model = UserModel::instance();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->columnCount(), 5);
        QCOMPARE(model->index(0, 0).data().toInt(), 3);
        QCOMPARE(model->index(1, 1).data().toString(), QString("zoran"));
        QCOMPARE(model->index(1, 4).data().toInt(), 4);
        QVERIFY(!model->index(0, 2).data().isValid());
        QVERIFY(!model->index(0, 3).data().isValid());
        QVERIFY(!model->index(0, 1).data(Qt::EditRole).isValid());
        QCOMPARE(model->byId(9)->username(), QString("zoran"));
        QVERIFY(!model->byId(5));
    }

    void mergeFromServer_data() { DbFixture::addEngineRows(); }
    void mergeFromServer()
    {
        USERS_FIXTURE(fx);
        QVERIFY(fx.addUser("postojeci", "x"));
        UsersFixture::reloadUsers();
        const QJsonArray array{
            QJsonObject{{"id", 20}, {"username", "prvi"}, {"password_hash", "a"}, {"email", ""}},
            QJsonObject{{"id", 21}, {"username", "drugi"}, {"password_hash", "b"}},
            QJsonObject{{"id", 22}, {"username", "stari"}, {"password_hash", "c"}, {"email", "s@x.me"}},
            QJsonObject{{"id", 22}, {"username", "novi"}, {"password_hash", "c"}, {"email", "n@x.me"}},
        };
        UserModel::instance()->update(array, false);
        // Two users without an e-mail do not collide on the unique column.
        QCOMPARE(fx.clientValue("SELECT COUNT(*) FROM user WHERE id IN (20, 21) AND email IS NULL"), QString("2"));
        // The later of two elements with one id wins.
        QCOMPARE(fx.clientValue("SELECT username FROM user WHERE id = 22"), QString("novi"));
        QCOMPARE(fx.clientValue("SELECT COUNT(*) FROM user"), QString("4"));
        QCOMPARE(UserModel::instance()->rowCount(), 4);
    }

    void sessionUser_data() { DbFixture::addEngineRows(); }
    void sessionUser()
    {
        USERS_FIXTURE(fx);
        const int admin = fx.addUser("sef", "a", User::Administrator);
        const int cashier = fx.addUser("kasir", "b", 0);
        User *session = User::current();
        QSignalSpy changed(session, &User::changed);
        QSignalSpy right(AdminRight::instance(), &AdminRight::changed);

        session->load(admin);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session->username(), QString("sef"));
        QVERIFY(AdminRight::granted());

        session->load(cashier);
        QCOMPARE(changed.count(), 2);
        QVERIFY(!AdminRight::granted());
        QCOMPARE(right.count(), 2);

        // A missing row is announced as well; the record keeps its columns.
        session->load(999);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(session->username(), QString("kasir"));
        QCOMPARE(session->state(), int(Record::New));
    }

    void passwordHash()
    {
        // The pending hash of setPassword is what the login computes.
        User user;
        user.setPassword(QStringLiteral("abc123"));
        QCOMPARE(user.password(), QString("abc123"));
        QCOMPARE(user.passwordHash(), UsersFixture::md5("abc123"));
        QCOMPARE(User::hashPassword(QStringLiteral("Šifra€")), UsersFixture::md5("Šifra€"));
        QCOMPARE(User::hashPassword(QString()), UsersFixture::md5(QString()));
    }
};

QTEST_MAIN(TestUsers)
#include "tst_users.moc"
