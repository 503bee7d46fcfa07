/*
 * Runs one of three reports on access events over a period and shows the result as a read-only
 * table. run() picks the SQL and headers by kind, binds the period and copies the rows into
 * memory, turning seconds into minutes on the way. data() then serves those rows, converting
 * stored times only when a cell is asked for. The column order of the SQL, the headers, run(),
 * isMinutes() and isDateTime() must agree, so a change to one kind's columns touches all of them.
 */
#include "LocationReportModel.h"

#include "Baza.h"
#include "SqlQuery.h"
#include "StoredTime.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

// Every event joined to its closed presence document, the document's
// subjects and the event's entry area; the kinds add their columns,
// period and grouping.
const char *const reportJoins =
    " FROM `access` a"
    " INNER JOIN `document` d ON d.id = a.document_id"
    " LEFT JOIN `subject` v ON v.id = d.vehicle_id"
    " LEFT JOIN `subject` p ON p.id = d.driver_id"
    " LEFT JOIN `subject` t ON t.id = d.trailer_id"
    " LEFT JOIN `subject` c ON c.id = d.customer_id"
    " LEFT JOIN `subject` l ON l.id = a.enter_area_id";

// The period includes its start but not its end, so adjoining periods never count an event twice.
// Here it applies to the event's own time; the other two kinds test the document's issue date, so
// totals for the same period can differ. %1 takes the joins from reportSql().
const char *const byEventSql =
    "SELECT a.id, d.id AS broj, a.access_time AS vrijeme, c.name AS preduzece, p.name AS vozac,"
    " v.code AS vozilo, t.code AS prikolica, l.name AS lokacija, a.duration AS sekundi"
    "%1 WHERE a.access_time >= :pFrom AND a.access_time < :pUntil AND d.status = 'ok'"
    " ORDER BY a.id ASC";

// Grouped by every column it shows, so no engine has to pick a value.
const char *const byPresenceSql =
    "SELECT d.id AS broj, d.issue_date AS ulaz, c.name AS preduzece, p.name AS vozac, v.code AS vozilo,"
    " t.code AS prikolica, SUM(a.duration) AS sekundi"
    "%1 WHERE d.issue_date >= :pFrom AND d.issue_date < :pUntil AND d.status = 'ok'"
    " GROUP BY d.id, d.issue_date, c.name, p.name, v.code, t.code ORDER BY d.id ASC";

// The squares are summed as floating point: a year of long stays would
// overflow a 64-bit integer sum. 1e0 is a floating literal on both engines.
const char *const byLocationSql =
    "SELECT l.code, l.name, COUNT(d.id) AS broj, SUM(a.duration) AS sekundi, MIN(a.duration) AS najkrace,"
    " MAX(a.duration) AS najduze, COUNT(a.duration) AS mjereno, SUM(a.duration * 1e0 * a.duration) AS kvadrati"
    "%1 WHERE d.issue_date >= :pFrom AND d.issue_date < :pUntil AND d.status = 'ok'"
    " GROUP BY l.id, l.code, l.name ORDER BY l.id ASC";

// Each list must be as long as the rows that run() builds for the kind, since data() checks the
// column against the headers only. The default serves ByLocation; run() turns unknown kinds away
// before it asks for headers.
QStringList headersOf(int kind)
{
    switch (kind) {
    case LocationReportModel::ByEvent:
        return {"id", "broj", "vrijeme", "preduzece", "vozac", "vozilo", "prikolica", "lokacija", "minuta"};
    case LocationReportModel::ByPresence:
        return {"broj", "ulaz", "preduzece", "vozac", "vozilo", "prikolica", "minuta"};
    default:
        return {"code", "name", "broj", "trajanje", "najkrace", "najduze", "devijacija", "prosjecno"};
    }
}

// Keeps a duration that was never measured apart from one of 0 minutes.
QVariant minutesOrNull(const QVariant &seconds)
{
    return seconds.isNull() ? QVariant() : QVariant(LocationReportModel::minutes(seconds.toLongLong()));
}

} // namespace

LocationReportModel::LocationReportModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(headersOf(ByEvent))
{
    setObjectName(QStringLiteral("LocationReportModel"));
}

LocationReportModel::~LocationReportModel() = default;

QString LocationReportModel::reportSql(int kind)
{
    const char *text = nullptr;
    switch (kind) {
    case ByEvent: text = byEventSql; break;
    case ByPresence: text = byPresenceSql; break;
    case ByLocation: text = byLocationSql; break;
    // The empty text is how run() recognises an unknown kind.
    default: return QString();
    }
    // remove() below takes out only an exact match, so an edit to the area join in reportJoins has
    // to be repeated there.
    QString joins = QString::fromLatin1(reportJoins);
    // The presence and location kinds show no area name or no subjects of
    // the document: their joins would only cost time.
    if (kind == ByPresence)
        joins.remove(QStringLiteral(" LEFT JOIN `subject` l ON l.id = a.enter_area_id"));
    if (kind == ByLocation)
        joins = QStringLiteral(" FROM `access` a INNER JOIN `document` d ON d.id = a.document_id"
                               " LEFT JOIN `subject` l ON l.id = a.enter_area_id");
    return QString::fromLatin1(text).arg(joins);
}

// Gives seconds / count in minutes, rounded to hundredths with halves away from zero. Integer
// arithmetic keeps the halves exact: 100 seconds give (2 * 10000 + 60) / 120 = 167, so 1.67, and
// -100 seconds give -1.67.
double LocationReportModel::minutes(qint64 seconds, qint64 count)
{
    if (count <= 0)
        return 0;
    // The sign is set aside because integer division cuts toward zero, which would round negative
    // values differently.
    const qint64 numerator = (seconds < 0 ? -seconds : seconds) * 100;
    const qint64 denominator = 60 * count;
    const qint64 hundredths = (2 * numerator + denominator) / (2 * denominator);
    return (seconds < 0 ? -hundredths : hundredths) / 100.0;
}

// Population deviation, the root of the mean square less the squared mean. Stays of 60 and 180
// seconds have sum 240 and squares 36000: 18000 - 120 * 120 = 3600, whose root of 60 seconds gives
// 1.00 minute.
double LocationReportModel::deviationMinutes(qint64 sum, double squares, qint64 count)
{
    if (count <= 0)
        return 0;
    const long double mean = static_cast<long double>(sum) / count;
    const long double variance = static_cast<long double>(squares) / count - mean * mean;
    // Equal durations can leave a variance slightly below 0 through rounding, and its root would
    // not be a number.
    const long double deviation = variance > 0 ? std::sqrt(variance) : 0;
    return std::llround(deviation / 60 * 100) / 100.0;
}

void LocationReportModel::fail(const QString &error)
{
    m_lastError = error;
    qCritical() << objectName() << "Greska izvjestaja" << error;
}

bool LocationReportModel::run(int kind, const QDateTime &from, const QDateTime &until)
{
    // Every return below has to pass endResetModel(), or attached views would stay in the middle
    // of a reset.
    beginResetModel();
    m_rows.clear();
    m_lastError.clear();
    const QString sql = reportSql(kind);
    if (sql.isEmpty()) {
        fail(tr("Nepoznata vrsta izvještaja: %1").arg(kind));
        endResetModel();
        return false;
    }
    // Set only for a known kind and before the query runs: a failed query leaves an empty table
    // under the new headers, an unknown kind one under the earlier headers.
    m_kind = kind;
    m_headers = headersOf(kind);

    QSqlDatabase db = Baza::instance()->database();
    // Kept for data(), which needs it to read stored times after the query is gone.
    m_driverName = db.driverName();
    QSqlQuery query = sqlQuery(db);
    // Rows are read once in order, so the driver need not cache them; this has to be set before
    // the query is prepared.
    query.setForwardOnly(true);
    bool ran = query.prepare(sql);
    if (ran) {
        query.bindValue(QStringLiteral(":pFrom"), StoredTime::bound(db, from));
        query.bindValue(QStringLiteral(":pUntil"), StoredTime::bound(db, until));
        ran = execQuery(query);
    }
    if (!ran) {
        fail(query.lastError().text());
        endResetModel();
        return false;
    }

    while (query.next()) {
        QVector<QVariant> row;
        if (kind == ByEvent || kind == ByPresence) {
            // The index of the seconds column, which comes last in both kinds; the columns before
            // it are copied unchanged.
            const int last = kind == ByEvent ? 8 : 6;
            row.reserve(last + 1);
            for (int column = 0; column < last; ++column)
                row.append(query.value(column));
            row.append(minutesOrNull(query.value(last)));
        } else {
            const QVariant sum = query.value(3);
            // Counts only events with a duration, while column 2 counts all. Three events with
            // stays of 60, 180 and null average 240 / 2 seconds, which is 2.00 minutes.
            const qint64 measured = query.value(6).toLongLong();
            row.reserve(8);
            row << query.value(0) << query.value(1) << query.value(2).toLongLong() << minutesOrNull(sum)
                << minutesOrNull(query.value(4)) << minutesOrNull(query.value(5));
            // With nothing measured, deviation and average stay empty instead of showing 0.
            if (measured > 0) {
                row << deviationMinutes(sum.toLongLong(), query.value(7).toDouble(), measured)
                    << minutes(sum.toLongLong(), measured);
            } else {
                row << QVariant() << QVariant();
            }
        }
        m_rows.append(row);
    }
    // next() also returns false when fetching fails, so the error is checked here, and a partial
    // report is dropped rather than shown as complete.
    if (query.lastError().isValid()) {
        m_rows.clear();
        fail(query.lastError().text());
        endResetModel();
        return false;
    }
    endResetModel();
    return true;
}

int LocationReportModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int LocationReportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

// For ByLocation, everything after code, name and the event count is in minutes.
bool LocationReportModel::isMinutes(int column) const
{
    switch (m_kind) {
    case ByEvent: return column == 8;
    case ByPresence: return column == 6;
    default: return column >= 3;
    }
}

bool LocationReportModel::isDateTime(int column) const
{
    return (m_kind == ByEvent && column == 2) || (m_kind == ByPresence && column == 1);
}

QVariant LocationReportModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_headers.size())
        return QVariant();
    const QVariant &value = m_rows.at(index.row()).at(index.column());
    // Answered before the test for null, so empty cells keep the column's alignment.
    if (role == Qt::TextAlignmentRole && isMinutes(index.column()))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    if (value.isNull())
        return QVariant();
    // Read lazily: a long report is mostly never looked at row by row.
    if (isDateTime(index.column()))
        return StoredTime::read(m_driverName, value);
    // Only the display gets text with two decimals, such as 1.50; the edit role returns the number
    // itself.
    if (role == Qt::DisplayRole && isMinutes(index.column()))
        return QString::number(value.toDouble(), 'f', 2);
    return value;
}

QVariant LocationReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headers.size())
        return QVariant();
    return m_headers.at(section);
}
