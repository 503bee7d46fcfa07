#include "LegacyConfigMove.h"

#include "Baza.h"
#include "MariadbClient.h"
#include "ObjectModel.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

LegacyConfigMove::LegacyConfigMove(const QString &logName)
    : m_logName(logName)
{
}

QList<LegacyConfigMove::Item> LegacyConfigMove::items(const QString &config)
{
    QList<Item> result;
    const QStringList parts = config.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const QStringList pair = part.split(QLatin1Char('='));
        Item item;
        if (pair.size() == 2) {
            item.name = pair.at(0);
            item.value = QUrl::fromPercentEncoding(pair.at(1).toUtf8());
        } else {
            // Anything else is a method call in the property rows' convention.
            item.value = part;
        }
        if (item.name.isEmpty() && item.value.isEmpty())
            continue;
        result.append(item);
    }
    return result;
}

bool LegacyConfigMove::run()
{
    qWarning() << m_logName << "Od verzije 20181228111643 se ne koristi polje object.config ";
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery select = sqlQuery(db);
    if (!select.exec(QStringLiteral("select id, config from object"))) {
        // A connection that is gone tells nothing of the column (and its
        // driver is not asked): the step waits for the next start.
        if (!db.isOpen() || MariadbClient::sessionEnded(db)) {
            qWarning() << m_logName << "Citanje object.config nije uspjelo, veza sa bazom je prekinuta"
                       << select.lastError().text();
            return false;
        }
        // Without the column there is nothing to move; with it, a failed
        // read must not let the column be dropped.
        const bool hasColumn = db.record(QStringLiteral("object")).indexOf(QStringLiteral("config")) >= 0;
        qWarning() << m_logName << "Citanje object.config nije uspjelo" << select.lastError().text();
        return !hasColumn;
    }
    struct Row {
        QString id;
        QString config;
    };
    QList<Row> rows;
    while (select.next())
        rows.append({select.value(0).toString(), select.value(1).toString()});
    select.finish();

    // All or nothing: a half-copied configuration would be copied again,
    // twice over, when the step is retried.
    SqlTransaction transaction(db);
    const bool inTransaction = transaction.isActive();
    bool ok = true;
    for (const Row &row : qAsConst(rows)) {
        for (const Item &item : items(row.config)) {
            QSqlQuery insert = sqlQuery(db);
            insert.prepare(QStringLiteral("INSERT INTO object_property (object_id, name, value) VALUES (?,?,?)"));
            insert.addBindValue(row.id);
            // A null text would be bound as NULL: a method call's name is empty text.
            insert.addBindValue(item.name.isNull() ? QStringLiteral("") : item.name);
            insert.addBindValue(item.value);
            const bool inserted = execQuery(insert);
            qDebug() << m_logName << "Postavljanje osobine " << item.name << item.value << "za objekat " << row.id
                     << " u tabelu object property " << inserted;
            if (!inserted) {
                qCritical() << m_logName << "Osobina nije prenesena, object.config ostaje" << insert.lastError().text();
                ok = false;
                break;
            }
        }
        if (!ok)
            break;
    }
    if (ok) {
        // What was copied leaves the text, so a retried step copies nothing twice.
        QSqlQuery clear = sqlQuery(db);
        ok = clear.exec(QStringLiteral("UPDATE object SET config = ''"));
        if (!ok)
            qCritical() << m_logName << "Brisanje prenesenog object.config nije uspjelo" << clear.lastError().text();
    }
    if (!ok)
        return false; // the transaction takes it all back
    if (inTransaction && !transaction.commit()) {
        qCritical() << m_logName << "Prenos object.config nije sacuvan" << transaction.error();
        return false;
    }
    legacyObjectConfig = false;
    return true;
}
