#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlQueryModel>

// Per payment type, how many fiscal sales of a period and a store it paid
// and how much (columns Vrsta, Racuna, Ukupno; refunds count negative).
class PaymentSumModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit PaymentSumModel(QObject *parent = nullptr);

public slots:
    // start inclusive, stop exclusive; a null bound leaves that side open.
    // homeId 0 counts every store.
    void load(QDateTime start, QDateTime stop, int homeId);

private:
    QSqlQuery m_query;
};
