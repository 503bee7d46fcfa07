#pragma once

#include "CachedModel.h"
#include "Card.h"

#include <QJsonArray>
#include <QMap>

// Every access card, indexed by key (reader kind and code) so that a card
// reader turns each code it reads into the same Card object without a
// query. Kept in step with the central server by merging JSON.
class CardModel : public CachedModel<Card>
{
    Q_OBJECT

public:
    explicit CardModel(QObject *parent = nullptr);
    ~CardModel() override;

    static CardModel *instance();
    void load();

    // No database access: readers ask for every code they read.
    Card *findCard(const QString &code, const QString &type) const;
    // A card without id gets the next temporary (negative) id. Nothing is saved.
    void addCard(Card *card, bool prepend);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

public slots:
    void loadJson(const QJsonArray &array, bool replace);
    void rebuildCodeMap();
    void remove(Card *card);

private:
    QMap<QString, Card *> m_codeMap;
    int m_temporaryId = 0;
};
