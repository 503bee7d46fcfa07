#include "Shift.h"

#include "ActiveMask.h"
#include "Baza.h"
#include "ShiftUserModel.h"
#include "TimeSource.h"
#include "User.h"
#include "UserModel.h"

#include <QDebug>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

// Written by earlier versions of the program; nothing reads it, and the
// central server never got it.
const QString tillColumn = QStringLiteral("till");

Shift *currentShift()
{
    static Shift *current = new Shift;
    return current;
}

// A process that never opens a shift (an access centre, a service) would
// otherwise read the table at every document it saves: after a lookup
// that found no row the next one waits a second (or until the clock went
// back). A shift started here reloads the current shift itself.
constexpr qint64 emptyLookupPause = 1000;
std::atomic<qint64> emptyLookupAt{-1};

bool lookupDue()
{
    const qint64 last = emptyLookupAt.load();
    if (last < 0)
        return true;
    const qint64 since = TimeSource::currentMSecsSinceEpoch() - last;
    return since < 0 || since >= emptyLookupPause;
}

} // namespace

Shift::Shift(QObject *parent)
    : QObject(parent)
{
    m_tableName = QStringLiteral("shift");
}

Shift::~Shift()
{
    delete m_users;
}

Shift *Shift::instance()
{
    Shift *current = currentShift();
    if (current->id() == 0 && lookupDue()) {
        current->loadLast();
        emptyLookupAt.store(current->id() == 0 ? TimeSource::currentMSecsSinceEpoch() : -1);
    }
    if (current->id() == 0 || current->end().isValid())
        qWarning() << "Ne postoji poslednja otvorena smjena, potrebno napraviti novu";
    return current;
}

void Shift::forgetCurrent()
{
    Shift *current = currentShift();
    current->clearValues();
    current->setState(Record::New);
    emptyLookupAt.store(-1);
}

void Shift::loadLast()
{
    dbLoadLast();
}

bool Shift::isOpen() const
{
    return id() != 0 && !end().isValid();
}

QDateTime Shift::end() const
{
    return value(QStringLiteral("end")).toDateTime();
}

int Shift::activeUserId() const
{
    return value(QStringLiteral("active_user_id")).toInt();
}

User *Shift::activeUser() const
{
    const int userId = activeUserId();
    qDebug() << "Ucitavanje korisnika " << userId << "iz smjene" << id();
    if (User *user = UserModel::instance()->byId(userId))
        return user;
    qWarning() << "Nije pronadjen korisnik koji je preuzeo smjenu";
    return nullptr;
}

void Shift::setActiveUserId(int userId)
{
    setValue(QStringLiteral("active_user_id"), userId == 0 ? QVariant() : QVariant(userId));
}

bool Shift::confirmLogin() const
{
    return value(QStringLiteral("confirm_login")).toInt() != 0;
}

void Shift::setConfirmLogin(bool confirm)
{
    setValue(QStringLiteral("confirm_login"), confirm ? 1 : 0);
}

void Shift::userJoin(int userId)
{
    qDebug() << "Dodavanje korisnika " << userId << "u smjene " << id();
    if (id() == 0) {
        qCritical() << "Smjena nije ucitana, korisnik" << userId << "nije dodat";
        return;
    }
    if (!m_users)
        m_users = new ShiftUserModel(this);
    auto *row = new ShiftUser;
    row->setValue(QStringLiteral("shift_id"), id());
    row->setValue(QStringLiteral("user_id"), userId);
    row->dbInsert();
    m_users->addRow(row);
}

void Shift::userLeave(int userId)
{
    if (!m_users)
        return;
    for (int i = m_users->rows.size() - 1; i >= 0; --i) {
        ShiftUser *row = m_users->at(i);
        if (!row || row->userId() != userId)
            continue;
        // The delete forgets the row's values, its id among them.
        const int rowId = row->id();
        if (row->dbDelete())
            m_users->removeRow(rowId);
    }
}

void Shift::markForSync()
{
    if (value(QStringLiteral("remote_version")).isNull())
        return;
    setValue(QStringLiteral("remote_version"), QVariant());
    dbSave();
}

QString Shift::userNameOf(int userId)
{
    if (const User *user = UserModel::instance()->byId(userId))
        return user->username();
    return QString::number(userId);
}

int Shift::openDocumentCount(int *waiting)
{
    // The mark of a sale under way is one row per document, so the join
    // counts each document once.
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.prepare(QStringLiteral("SELECT COUNT(*), COUNT(p.document_id) FROM document d LEFT JOIN fiscal_pending p "
                                 "ON p.document_id = d.id WHERE d.status = 'open' AND d.active = ? AND "
                                 "EXISTS (SELECT 1 FROM document_item i WHERE i.document_id = d.id)"));
    query.addBindValue(ActiveMask::number());
    if (!execQuery(query) || !query.next()) {
        qCritical().noquote() << QStringLiteral("Otvoreni dokumenti nisu prebrojani: ") + query.lastError().text();
        return -1;
    }
    if (waiting)
        *waiting = query.value(1).toInt();
    return query.value(0).toInt();
}

bool Shift::endShift()
{
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.prepare(QStringLiteral("SELECT * FROM shift WHERE `end` IS NULL ORDER BY id"));
    if (!execQuery(query))
        return failed(QStringLiteral("Greška završavanja smjene: ") + query.lastError().text());
    while (query.next()) {
        Record row;
        row.setTableName(QStringLiteral("shift"));
        row.fromSqlRecord(query.record());
        row.setValue(QStringLiteral("end"), TimeSource::now());
        row.setValue(QStringLiteral("remote_version"), QVariant());
        if (!row.dbUpdate())
            return failed(QStringLiteral("Greška završavanja smjene: ") + row.lastError());
        const int userId = row.value(QStringLiteral("active_user_id")).toInt();
        qInfo().noquote() << QStringLiteral("Korisnik: ")
                + userNameOf(userId != 0 ? userId : row.value(QStringLiteral("user_id")).toInt())
                + QStringLiteral(" završio smjenu");
    }
    return true;
}

bool Shift::startShift()
{
    User *session = User::current();
    // user_id names who opened the shift: nobody logged in opens none.
    if (session->id() == 0)
        return failed(QStringLiteral("Nije prijavljen korisnik, nova smjena nije otvorena"));
    if (!endShift())
        return false;
    Record row;
    row.setTableName(QStringLiteral("shift"));
    row.setValue(QStringLiteral("user_id"), session->id());
    row.setValue(QStringLiteral("active_user_id"), session->id());
    row.setValue(QStringLiteral("start"), TimeSource::now());
    if (!row.dbInsert())
        return failed(QStringLiteral("Greška otvaranja smjene: ") + row.lastError());
    currentShift()->loadLast();
    qInfo().noquote() << QStringLiteral("Korisnik: ") + session->username() + QStringLiteral(" preuzeo smjenu");
    return true;
}

bool Shift::takeOver(int userId)
{
    User::current()->load(userId);
    // Without an open shift there is nothing to take over: the user opens one.
    if (!isOpen())
        return startShift();
    setActiveUserId(userId);
    return dbSave() || failed(QStringLiteral("Smjena nije preuzeta: ") + lastError());
}

bool Shift::failed(const QString &reason)
{
    qCritical().noquote() << reason;
    setLastError(reason);
    return false;
}

void Shift::setExitRequest(bool request)
{
    m_exitRequest = request;
    if (request)
        emit exitRequest();
}

Record *Shift::fromSqlRecord(const QSqlRecord &row)
{
    Record::fromSqlRecord(row);
    if (!m_users)
        m_users = new ShiftUserModel(this);
    m_users->load(id());
    return this;
}

QJsonObject Shift::toJson() const
{
    QJsonObject object = Record::toJson();
    // A till name an earlier version wrote stays in this database; the
    // central server gets the shift as it always has.
    object.remove(tillColumn);
    if (m_users) {
        QJsonArray users;
        for (Record *row : qAsConst(m_users->rows))
            users.append(row->toJson());
        object.insert(QStringLiteral("shiftUser"), users);
    }
    return object;
}
