#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTime>
#include <memory>
#include <vector>

class Document;
class Item;

// Charges a document for the time since its receipt date: one line of one
// unit for every started interval, the item chosen by the time of day and
// weekday at which the interval starts; the due date becomes the end of
// the last charged interval. A penalty tariff adds its first item once.
class Tariff : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
    Q_PROPERTY(bool penalty READ penalty WRITE setPenalty NOTIFY penaltyChanged)
    Q_PROPERTY(int offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(QString remainTarrif READ remainTarrif WRITE setRemainTarrif NOTIFY remainTarrifChanged)

public:
    Q_INVOKABLE explicit Tariff(QObject *parent = nullptr);
    ~Tariff() override;

    int offset() const { return m_offset; }
    QString remainTarrif() const { return m_remainTarrif; }
    int itemCount() const { return int(m_items.size()); }
    Item *item(int index) const;

signals:
    void intervalChanged(int);
    void itemIdChanged(QString);
    void penaltyChanged(bool);
    void offsetChanged(int);
    void remainTarrifChanged(QString remainTarrif);

public slots:
    bool penalty() const { return m_penalty; }
    // The rules written so far, one "id[-start-end[-days]]" per line.
    QString itemId() const;
    void setInterval(int interval);
    int interval() const { return m_interval; }
    // Each write adds one item and, with a window, the window of that item.
    void setItemId(QString arg);
    void setPenalty(bool arg);
    int itemIndex(QDateTime t) const;
    void setOffset(int arg);
    // The path or id of another tariff for a remainder of time.
    void setRemainTarrif(QString remainTarrif);
    // False when nothing could be charged (no items, an interval that is
    // not positive, no receipt date).
    bool appendItemsTo(Document *d);
    void testDays(double days);

private:
    struct Window
    {
        int itemIndex;
        int days;
        QTime start;
        QTime end;
    };

    std::vector<std::unique_ptr<Item>> m_items;
    QList<Window> m_windows;
    QStringList m_rules;
    int m_interval = 3600;
    bool m_penalty = false;
    int m_offset = 0;
    QString m_remainTarrif;
};
