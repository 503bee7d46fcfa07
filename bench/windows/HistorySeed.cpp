/*
 * Builds a large sales history in a SQLite file and keeps it for later runs. file() drives the
 * work: keyedName() installs an empty scratch till to fingerprint its schema, and if no file of
 * that name exists, seed() installs a till into a ".part" file and fills it, items and customers
 * first, then the sales that refer to them by id. The steps share the program's default
 * connection, so it is dropped after each file before the next one is opened. The rows are
 * computed from the document's index, so two seedings of one size differ only in their dates.
 * Failures leave their reason in m_lastError.
 */
#include "HistorySeed.h"

#include "Baza.h"
#include "InstalledTill.h"
#include "StoredTime.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTime>
#include <QVariant>

#include <cstdio>

namespace {

// Changes to what is seeded change the kept file's name.
const char *const seedVersion = "history 2";
// Also the interval of the progress lines: 120000 documents are committed at 50000, at 100000 and
// once more at the end.
constexpr int documentsPerCommit = 50000;
// Every tenth sale is to a customer of the shop's own (a firm that takes
// an invoice), the rest to no one.
constexpr int customerEvery = 10;
constexpr int customerCount = 500;
// Customers take the ids 1000 to 1499, and seedHistory() computes them from the same constants.
constexpr int firstCustomerId = 1000;

double itemPrice(int id)
{
    // Depends on the id alone, so a sales line can recompute its item's price without a query.
    // Prices run from 0.99 to 132.51; item 100 gives 100 % 97 = 3 and so 5.10.
    return 0.99 + (id % 97) * 1.37;
}

// The program's connection stays registered when closed, on the file it
// was made for: the next file needs a new one.
void forgetConnection()
{
    // Callers must have let go of their queries first: Qt cannot cleanly remove a connection that
    // a query still uses.
    Baza::closeAllConnections();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

bool run(QSqlQuery &query, QString *error)
{
    // Executing resets the position of addBindValue(), so the callers' loops prepare once and bind
    // from the first place marker on each pass.
    if (query.exec())
        return true;
    *error = query.lastError().text() + QStringLiteral(": ") + query.lastQuery();
    return false;
}

} // namespace

HistorySeed::HistorySeed(int documents, const QString &folder)
    : m_documents(documents)
    , m_folder(folder)
{
}

int HistorySeed::days(int documents)
{
    // Rounds up, so a part-filled last day counts: 1000000 documents at 274 a day make 3650 days,
    // the last with 174 sales.
    return (documents + documentsPerDay - 1) / documentsPerDay;
}

// Named after the schema an installation leaves (tables, indexes and their
// statements as SQLite keeps them), not after the script's text: builds
// whose scripts differ only in comments share one file, a build with a
// new index or column seeds its own.
QString HistorySeed::keyedName()
{
    QTemporaryDir scratch;
    const QString empty = scratch.filePath(QStringLiteral("empty.sqlite"));
    if (!scratch.isValid() || !InstalledTill::install(empty, QStringLiteral("pos"), InstalledTill::offline())) {
        m_lastError = QStringLiteral("the pos installation failed");
        return QString();
    }
    // The fixed order of the rows makes the hash independent of the order in which the schema was
    // created.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    {
        // The inner block destroys the query before forgetConnection() removes the connection it
        // runs on.
        QSqlQuery schema(Baza::instance()->database());
        if (!schema.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"))) {
            m_lastError = schema.lastError().text();
            return QString();
        }
        while (schema.next()) {
            for (int column = 0; column < 3; ++column)
                hash.addData(schema.value(column).toString().toUtf8() + '\n');
        }
    }
    forgetConnection();
    // Mixed in after the schema, so a change to the seeded rows gives a new name even where the
    // schema stays the same.
    hash.addData(seedVersion);
    return QStringLiteral("windows-%1-%2.sqlite").arg(m_documents).arg(QString::fromLatin1(hash.result().toHex().left(12)));
}

QString HistorySeed::file()
{
    if (!QDir().mkpath(m_folder)) {
        m_lastError = QStringLiteral("no folder %1").arg(m_folder);
        return QString();
    }
    const QString name = keyedName();
    if (name.isEmpty())
        return QString();
    const QString kept = QDir(m_folder).filePath(name);
    // The existing file is taken as complete because only a finished seeding is renamed to this
    // name.
    if (QFile::exists(kept))
        return kept;
    const QString part = kept + QStringLiteral(".part");
    // An interrupted run can leave these behind, and the installation must start on a new file,
    // without an old write-ahead log beside it.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(part + suffix);
    std::fprintf(stderr, "seeding %d documents into %s\n", m_documents, qPrintable(kept));
    QElapsedTimer timer;
    timer.start();
    const bool seeded = seed(part);
    // Has to come before the rename: closing the last connection lets SQLite fold any write-ahead
    // log into the main file, and only that file is moved. It runs after a failed seeding too, so
    // the default connection is free again.
    forgetConnection();
    if (!seeded || !QFile::rename(part, kept)) {
        // A failed seeding has already set its reason; this one is for the rename.
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("could not keep %1").arg(kept);
        return QString();
    }
    m_seedSeconds = timer.elapsed() / 1000.0;
    std::fprintf(stderr, "seeded in %.1f s\n", m_seedSeconds);
    return kept;
}

bool HistorySeed::seed(const QString &file)
{
    if (!InstalledTill::install(file, QStringLiteral("pos"), InstalledTill::offline())) {
        m_lastError = QStringLiteral("the pos installation failed on %1").arg(file);
        return false;
    }
    QSqlQuery pragma(Baza::instance()->database());
    // The file is renamed into place only once complete: a crash while
    // seeding loses nothing that must be durable.
    for (const char *statement : {"PRAGMA synchronous = OFF", "PRAGMA cache_size = -262144"})
        pragma.exec(QString::fromLatin1(statement));
    return seedItems() && seedHistory();
}

bool HistorySeed::seedItems()
{
    QSqlDatabase db = Baza::instance()->database();
    // One transaction for all the rows spares a commit per insert. An early return leaves it open:
    // file() then closes the connection and does not rename the file.
    if (!db.transaction()) {
        m_lastError = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    // Leaves a tax with id 1 alone if the installation already made one; the items and the sales
    // lines refer to that id.
    if (!query.exec(QStringLiteral("INSERT OR IGNORE INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21%', 21, 0)"))) {
        m_lastError = query.lastError().text();
        return false;
    }
    query.prepare(QStringLiteral("INSERT INTO subject (id, type, name) VALUES (?, 'customer', ?)"));
    for (int customer = 0; customer < customerCount; ++customer) {
        query.addBindValue(firstCustomerId + customer);
        query.addBindValue(QStringLiteral("Kupac %1 d.o.o.").arg(customer + 1));
        if (!run(query, &m_lastError))
            return false;
    }
    query.prepare(QStringLiteral("INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (?, 1, 1, ?, ?, ?, 'kom')"));
    // The ids run from 1 to itemCount without gaps, since seedHistory() computes item ids in that
    // range without looking them up.
    for (int id = 1; id <= itemCount; ++id) {
        query.addBindValue(id);
        query.addBindValue(QStringLiteral("A-%1").arg(id));
        query.addBindValue(QStringLiteral("Artikal %1").arg(id));
        query.addBindValue(itemPrice(id));
        if (!run(query, &m_lastError))
            return false;
    }
    if (!db.commit()) {
        m_lastError = db.lastError().text();
        return false;
    }
    return true;
}

bool HistorySeed::seedHistory()
{
    QSqlDatabase db = Baza::instance()->database();
    // Four separate queries, as each keeps its own prepared statement for the whole loop, across
    // the commits too.
    QSqlQuery shift(db), document(db), line(db), payment(db);
    // Shifts and sales as the central server already has them (a remote
    // id each): the start's push finds nothing to send.
    shift.prepare(QStringLiteral("INSERT INTO shift (number, user_id, start, end, remote_id) VALUES (?, 1, ?, ?, ?)"));
    document.prepare(QStringLiteral(
        "INSERT INTO document (id, type, type_id, number, code, shift_id, user_id, company_id, supplier_id, customer_id, "
        "issue_date, status, fiscal_id, remote_id, active) VALUES (?, 'invoice', 1, ?, ?, ?, 1, 1, -1, ?, ?, 'ok', ?, ?, 1)"));
    line.prepare(QStringLiteral(
        "INSERT INTO document_item (user_id, document_id, item_id, description, quantity, price, discount, tax_id, "
        "tax_percent, tax_amount, total) VALUES (1, ?, ?, ?, ?, ?, 0, 1, 21, ?, ?)"));
    payment.prepare(QStringLiteral("INSERT INTO payment (document_id, payment_type_id, type, price) VALUES (?, 1, 0, ?)"));

    const int dayCount = days(m_documents);
    // Read once, so a seeding that runs past midnight does not move its dates halfway.
    const QDate today = QDate::currentDate();
    // Today's sales are all of the morning, so that a run later in the day
    // finds them in the past.
    const int daySpacing = 14 * 3600 / documentsPerDay;
    // Whole seconds, rounded down: 183 on a full day and 52 today. From 7:00 the last of 274 sales
    // falls at 20:52:39, before the shift's end at 21:30, or at 10:56:36 today.
    const int morningSpacing = 4 * 3600 / documentsPerDay;
    int shiftId = 0;
    if (!db.transaction()) {
        m_lastError = db.lastError().text();
        return false;
    }
    for (int index = 0; index < m_documents; ++index) {
        const int day = index / documentsPerDay;
        const int slot = index % documentsPerDay;
        // Counts back from today, so the last day of the history is today: with 3650 days, day 0
        // lies 3649 days back and day 3649 is today.
        const QDate date = today.addDays(day - (dayCount - 1));
        const bool isToday = date == today;
        if (slot == 0 && !isToday) {
            // One closed shift a day; today's sales belong to the till's own
            // open shift (the installation's first).
            shift.addBindValue(day + 2);
            shift.addBindValue(StoredTime::text(QDateTime(date, QTime(6, 30))));
            shift.addBindValue(StoredTime::text(QDateTime(date, QTime(21, 30))));
            shift.addBindValue(day + 2);
            if (!run(shift, &m_lastError))
                return false;
            // The day's first sale inserts the shift, and the id is kept here for the sales after
            // it.
            shiftId = shift.lastInsertId().toInt();
        }
        const int id = index + 1;
        const QDateTime issued = QDateTime(date, QTime(7, 0)).addSecs(slot * (isToday ? morningSpacing : daySpacing));
        document.addBindValue(id);
        document.addBindValue(id);
        document.addBindValue(QStringLiteral("R%1").arg(id));
        document.addBindValue(isToday ? 1 : shiftId);
        // Index 0 gets customer 1000, index 10 gets 1001, and index 5000 starts again at 1000. The
        // others bind a typed null.
        document.addBindValue(index % customerEvery == 0 ? QVariant(firstCustomerId + (index / customerEvery) % customerCount)
                                                         : QVariant(QVariant::Int));
        document.addBindValue(StoredTime::text(issued));
        document.addBindValue(id);
        document.addBindValue(id);
        if (!run(document, &m_lastError))
            return false;
        double paid = 0;
        for (int k = 0; k < linesPerDocument; ++k) {
            // Widened to 64 bits because the product passes the int range: about 3000000 lines
            // times 7919 is over 23 billion. As 7919 shares no factor with 100000, any 100000
            // successive lines use each item once; the first sale has items 1, 7920 and 15839.
            const int item = int((qint64(index) * linesPerDocument + k) * 7919 % itemCount) + 1;
            // The three lines of a sale have the quantities 1, 2 and 3, starting at a different
            // one from sale to sale.
            const int quantity = 1 + (index + k) % 3;
            const double total = quantity * itemPrice(item);
            line.addBindValue(id);
            line.addBindValue(item);
            line.addBindValue(QStringLiteral("Artikal %1").arg(item));
            line.addBindValue(quantity);
            line.addBindValue(itemPrice(item));
            // The total includes the tax, so the tax is 21/121 of it, rounded to cents: 12.10
            // holds 2.10.
            line.addBindValue(qRound(total * 21 / 121 * 100) / 100.0);
            line.addBindValue(total);
            if (!run(line, &m_lastError))
                return false;
            paid += total;
        }
        // Follows the lines because its amount is their sum, so each sale is paid in full.
        payment.addBindValue(id);
        payment.addBindValue(paid);
        if (!run(payment, &m_lastError))
            return false;
        if (id % documentsPerCommit == 0) {
            // Opens the next transaction at once, so the final commit below has one to end even
            // when the last document fell on a batch limit.
            if (!db.commit() || !db.transaction()) {
                m_lastError = db.lastError().text();
                return false;
            }
            std::fprintf(stderr, "  %d documents\n", id);
        }
    }
    if (!db.commit()) {
        m_lastError = db.lastError().text();
        return false;
    }
    return true;
}

QDate HistorySeed::lastDay(const QString &file)
{
    // A connection of its own name leaves the program's default connection, and the file it has
    // open, untouched.
    const QString name = QStringLiteral("history-seed-day");
    QDate day;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT MAX(issue_date) FROM document")) && query.next())
                day = StoredTime::parse(query.value(0).toString()).date();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return day;
}
