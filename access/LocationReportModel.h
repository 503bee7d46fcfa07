#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QVariant>
#include <QVector>

class QSqlDatabase;

// The access reports of a period, by kind: every access event, every
// presence document, or statistics per entry area; only events of closed
// presence documents ('ok') count.
//
// Each statement returns durations in whole seconds (sums, minima, maxima,
// counts, sums of squares) and this model turns them into minutes rounded
// to two decimals half away from zero, so SQLite and MariaDB show the same
// figures: neither engine's own division, rounding or standard deviation
// takes part. The period is bound, never written into the text.
class LocationReportModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Kind { ByEvent = 0, ByPresence = 1, ByLocation = 2 };

    explicit LocationReportModel(QObject *parent = nullptr);
    ~LocationReportModel() override;

    // The statement of a kind; empty for any other index.
    static QString reportSql(int kind);
    static int kindCount() { return 3; }

    // Runs a kind for the half-open period [from, until) on the calling
    // thread's connection. False, with lastError and a log line, when the
    // kind is unknown or the statement fails; the model is then empty.
    bool run(int kind, const QDateTime &from, const QDateTime &until);
    QString lastError() const { return m_lastError; }
    int kind() const { return m_kind; }

    // Whole seconds as minutes rounded to two decimals, half away from
    // zero: seconds / (60 · count) computed exactly.
    static double minutes(qint64 seconds, qint64 count = 1);
    // Population standard deviation of n durations given their sum and the
    // sum of their squares, in minutes rounded to two decimals.
    static double deviationMinutes(qint64 sum, double squares, qint64 count);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Display: minutes with two decimals, date-times as local time; edit
    // role: the values themselves, which the sort proxy compares.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void fail(const QString &error);
    bool isMinutes(int column) const;
    bool isDateTime(int column) const;

    int m_kind = ByEvent;
    // The driver the rows came from: how their date-times read.
    QString m_driverName;
    QStringList m_headers;
    QVector<QVector<QVariant>> m_rows;
    QString m_lastError;
};
