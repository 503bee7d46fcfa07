#pragma once

#include "EFISettings.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QObject;

class EFISoapFrame;

// The requests that need no document: the cash register's registration and
// the cash deposits and withdrawals, built from plain values in the frame's
// request document and exchanged through it.
class EFIRequests
{
public:
    explicit EFIRequests(EFISoapFrame &frame);

    void tcrRequest(const EFISettings &settings);
    // operation "INITIAL" (deposit) or "WITHDRAW"; an invalid time stands
    // for now, in the Header and ChangeDateTime alike.
    void transactionRequest(const EFISettings &settings, const QString &operation, double amount,
                            const QDateTime &time, const QString &subsequent);

    // Each answers the code the service issued (TCR code, FCDC), or an empty
    // text when the registration failed; the reason is on the frame's owner.
    QString registerTCR(const EFISettings &settings);
    QString registerDeposit(const EFISettings &settings, double amount, const QDateTime &time,
                            const QString &subsequent);
    QString registerWithdraw(const EFISettings &settings, double amount, const QDateTime &time,
                             const QString &subsequent);
    // A deposit (operation "INITIAL") or withdrawal ("WITHDRAW") registered
    // without waiting: `done` takes the code from the service's answer, as
    // EFISoapFrame::exchange.
    void registerCash(const EFISettings &settings, const QString &operation, double amount, const QDateTime &time,
                      const QString &subsequent, QObject *context, const std::function<void(QString)> &done);

    // Values of the last cash request.
    QString dateTimeText() const { return m_dateTimeText; }
    double cashAmount() const { return m_cashAmount; }

private:
    QString registerCash(const EFISettings &settings, const QString &operation, double amount,
                         const QDateTime &time, const QString &subsequent);

    EFISoapFrame &m_frame;
    QString m_dateTimeText;
    double m_cashAmount = 0;
};
