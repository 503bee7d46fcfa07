/*
 * Keeps the cards in rows for views and in a map from key to card for readers. load and loadJson
 * change the rows through the shared base and then build the map again, while addCard and remove
 * adjust both themselves. The map holds plain pointers to cards that the rows keep, so it has to
 * follow each of these changes.
 */
#include "CardModel.h"

#include <QJsonDocument>

CardModel::CardModel(QObject *parent)
    : CachedModel<Card>(parent)
{
    setObjectName(QStringLiteral("CardModel"));
}

CardModel::~CardModel()
{
    m_codeMap.clear();
}

CardModel *CardModel::instance()
{
    return shared<CardModel>();
}

void CardModel::load()
{
    // After a failed load the rows stay, and so does the map that matches them.
    if (loadRows(QStringLiteral("SELECT * FROM card"), "Učitavanje kartica...", "Greska ucitavanja kartica iz baze"))
        rebuildCodeMap();
}

Card *CardModel::findCard(const QString &code, const QString &type) const
{
    return m_codeMap.value(type + QLatin1Char(':') + code);
}

void CardModel::addCard(Card *card, bool prepend)
{
    // The first cards without an id get -1, -2 and so on. The id must be set before the card goes
    // into rowsById under it.
    if (card->id() == 0)
        card->setId(--m_temporaryId);
    m_codeMap.insert(card->key(), card);
    qDebug() << objectName() << "Add row to model" << card->toJsonBytes(QJsonDocument::Compact);
    Record *record = card;
    beginResetModel();
    record->addObserver(this);
    rowsById.insert(card->id(), record);
    if (prepend)
        rows.prepend(record);
    else
        rows.append(record);
    endResetModel();
}

void CardModel::remove(Card *card)
{
    // The key is read while the card is still in the model, before removeRow lets it go.
    m_codeMap.remove(card->key());
    removeRow(card->id());
}

void CardModel::rebuildCodeMap()
{
    m_codeMap.clear();
    for (Record *row : qAsConst(rows)) {
        Card *card = static_cast<Card *>(row);
        // When two cards share a key, the later row wins.
        m_codeMap.insert(card->key(), card);
    }
}

void CardModel::loadJson(const QJsonArray &array, bool replace)
{
    qDebug() << objectName() << "json update" << array.size();
    mergeArray(array, replace);
    rebuildCodeMap();
}

int CardModel::columnCount(const QModelIndex &) const
{
    return 8;
}

QVariant CardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const Card *card = at(index.row());
    if (!card)
        return QVariant();
    // Columns 0, 4 and 5 show a name but edit an id, the value setData takes back for them.
    const bool display = role == Qt::DisplayRole;
    switch (index.column()) {
    case 0: return display ? QVariant(card->name()) : QVariant(card->id());
    case 1: return card->name();
    case 2: return card->type();
    case 3: return card->code();
    case 4: return display ? QVariant(card->vendorName()) : QVariant(card->vendorId());
    case 5: return display ? QVariant(card->subjectName()) : QVariant(card->subjectId());
    case 6: return card->validFrom();
    case 7: return card->validUntil();
    default: return QVariant();
    }
}

bool CardModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    qDebug() << "cadr data changed " << index << value;
    Card *card = at(index.row());
    if (!card)
        return false;
    switch (index.column()) {
    case 0: card->setId(value.toInt()); break;
    case 1: card->setName(value.toString()); break;
    case 2: card->setType(value.toString()); break;
    case 3: card->setCode(value.toString()); break;
    case 4: card->setVendorId(value.toInt()); break;
    case 5: card->setSubjectId(value.toInt()); break;
    case 6: card->setValidFrom(value.toDateTime()); break;
    case 7: card->setValidUntil(value.toDateTime()); break;
    default: return false;
    }
    return true;
}
