/*
 * Answers text lookups from a nested map that the constructor fills from the table "translation",
 * so the connection settings must be in place before an object is made. A text the map lacks is
 * added with an empty translation, logged and inserted as a row. An empty translation is answered
 * with the marked source text. Lookups can therefore change the map and write to the database,
 * although translate() is const.
 */
#include "DBTranslator.h"

#include "Baza.h"
#include "SqlQuery.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>

DBTranslator::DBTranslator(QObject *parent)
    : QTranslator(parent)
{
    load();
}

void DBTranslator::load()
{
    QSqlTableModel model(nullptr, Baza::instance()->database());
    model.setTable(QStringLiteral("translation"));
    // On failure the map stays empty, so translate() then treats each text as new the first time
    // it is asked for.
    if (!model.select()) {
        qWarning() << tr("translation table not found");
        return;
    }
    // Qt's SQL models read in batches of 255 rows when the driver cannot report a result's size,
    // as with SQLite; without this loop rowCount() would stop at the first batch.
    while (model.canFetchMore())
        model.fetchMore();
    const QSqlRecord columns = model.record();
    const int context = columns.indexOf(QStringLiteral("context"));
    const int comment = columns.indexOf(QStringLiteral("comment"));
    const int text = columns.indexOf(QStringLiteral("text"));
    const int translation = columns.indexOf(QStringLiteral("translation"));
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString c = model.index(row, context).data().toString();
        const QString d = model.index(row, comment).data().toString();
        const QString t = model.index(row, text).data().toString();
        const QString value = model.index(row, translation).data().toString();
        translations[c][d][t] = value;
        qWarning() << c << d << t << value;
    }
}

QString DBTranslator::translate(const char *context, const char *sourceText,
                                const char *disambiguation, int n) const
{
    Q_UNUSED(n);
    const QString c = QString::fromUtf8(context);
    // A null disambiguation becomes a null QString, which compares equal to an empty one, so it
    // finds the rows whose comment is empty.
    const QString d = QString::fromUtf8(disambiguation);
    const QString t = QString::fromUtf8(sourceText);

    const auto byComment = translations.constFind(c);
    if (byComment != translations.constEnd()) {
        const auto byText = byComment->constFind(d);
        if (byText != byComment->constEnd()) {
            const auto found = byText->constFind(t);
            if (found != byText->constEnd())
                return found->isEmpty() ? pseudoTranslation(t) : *found;
        }
    }

    // The entry goes in before the warning: the warning's own text passes
    // through this translator and must find it instead of recursing.
    translations[c][d][t] = QString();
    qWarning() << tr("Translation needed %1 %2 %3").arg(c, d, t);
    storeNewText(c, d, t);
    return pseudoTranslation(t);
}

// One insert per unknown text; the table is read only once, at start.
void DBTranslator::storeNewText(const QString &context, const QString &comment, const QString &text) const
{
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    if (!query.prepare(QStringLiteral("INSERT INTO translation (language, context, comment, text, translation)"
                                      " VALUES (?, ?, ?, ?, ?)"))) {
        qWarning() << query.lastError().text();
        return;
    }
    query.addBindValue(QStringLiteral("en"));
    // A null text would be stored as NULL: an absent comment is empty.
    const auto notNull = [](const QString &value) { return value.isNull() ? QStringLiteral("") : value; };
    query.addBindValue(notNull(context));
    query.addBindValue(notNull(comment));
    query.addBindValue(notNull(text));
    // The empty translation marks the text as still to be translated: after the next load() it is
    // found in the map, answered with marked vowels and not inserted again.
    query.addBindValue(QStringLiteral(""));
    if (!execQuery(query))
        qWarning() << query.lastError().text();
}

// Only the five lower-case vowels change, so "Item" becomes "Itêm" and placeholders such as %1
// survive.
QString DBTranslator::pseudoTranslation(const QString &text)
{
    QString marked = text;
    marked.replace(QLatin1Char('a'), QChar(0x00E2));
    marked.replace(QLatin1Char('e'), QChar(0x00EA));
    marked.replace(QLatin1Char('i'), QChar(0x00EE));
    marked.replace(QLatin1Char('o'), QChar(0x00F4));
    marked.replace(QLatin1Char('u'), QChar(0x00FB));
    return marked;
}

// Adds or replaces an entry in memory only; the table is not written.
void DBTranslator::insertTranslation(QString c, QString d, QString t, QString value)
{
    translations[c][d][t] = value;
}
