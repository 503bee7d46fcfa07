#pragma once

#include "Record.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>

class ShiftUserModel;
class User;

// A row of table "shift": the period in which the installation sells under
// a set of users. One process-wide Shift is the current shift (instance()).
//
// One database is one installation and one till: the till continues the
// newest shift, whatever computer it runs on. (Databases written by an
// earlier version may name a till in the column `till`; nothing reads it.)
class Shift : public QObject, public Record
{
    Q_OBJECT
    Q_INTERFACES(Record)

public:
    explicit Shift(QObject *parent = nullptr);
    ~Shift() override;

    // The current shift, loaded on first request; never null.
    static Shift *instance();
    // Forgets the current shift's row: the next request reads the table.
    static void forgetCurrent();

    // --- state of the row
    bool isOpen() const;
    QDateTime end() const;
    User *activeUser() const;
    int activeUserId() const;
    void setActiveUserId(int userId);
    bool confirmLogin() const;
    void setConfirmLogin(bool confirm);
    bool exitRequested() const { return m_exitRequest; }

    // --- users of the shift; null before a row was first loaded
    ShiftUserModel *shiftUsers() const { return m_users; }
    void userJoin(int userId);

    // Loads the newest shift row (with its users).
    void loadLast();

    // The open documents of this installation that hold lines (sales not
    // finished, sales whose fiscalization is under way); -1 when the
    // question fails. `waiting`, when given, takes how many of them wait
    // for the fiscal device (their mark is in fiscal_pending): those are
    // closed by the device's answer, not by the cashier.
    static int openDocumentCount(int *waiting = nullptr);

    // --- record overrides
    Record *fromSqlRecord(const QSqlRecord &row) override;
    QJsonObject toJson() const override;

    // The user logged in takes the shift over, or opens one when none is
    // open; false, with the reason in lastError, when it was not stored.
    bool takeOver(int userId);

signals:
    void exitRequest();

public slots:
    void setExitRequest(bool request);
    void userLeave(int userId);
    void markForSync();
    // False, with the reason in lastError, when the table refused.
    bool endShift();
    bool startShift();

private:
    // Logs the reason and keeps it in lastError; answers false.
    bool failed(const QString &reason);
    static QString userNameOf(int userId);

    bool m_exitRequest = false;
    // A child of the shift: it stays on the thread of the shift that owns
    // it (the synchronisation builds shifts on its pool thread).
    ShiftUserModel *m_users = nullptr;
};
