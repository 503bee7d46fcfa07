#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlQueryModel>

// The cash of a period and a store: the newest registered deposit, cash
// sales, cash refunds and registered withdrawals (columns Naziv, Iznos).
class CashFlowModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit CashFlowModel(QObject *parent = nullptr);
    // The statement, also printed by the e-fiscal summary report.
    static QString statement();

public slots:
    // start inclusive, stop exclusive; a null stop ends the period now.
    // homeId 0 counts every store.
    void load(QDateTime start, QDateTime stop, int homeId);

private:
    QSqlQuery m_query;
};
