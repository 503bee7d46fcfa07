#pragma once

#include "Card.h"
#include "CommandDevice.h"
#include "Subject.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

class Port;
class QTimer;

// Common base of the card and tag reader drivers. A driver decodes its
// device's frames into a code text and hands it to checkCode; the base
// turns the code into a Card of the card model, keeps the cards that are in
// the reader's field with the time of their latest reading, and reports
// arrivals and departures. The access side answers through onSuccess and
// onFailure, which drivers override to signal their device first.
// Never created by class name: only as the base of a driver. Card and
// Subject come with this header, as connections to the signals need them.
class CardReader : public CommandDevice
{
    Q_OBJECT
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(int inRange READ inRange NOTIFY inRangeChanged)
    Q_PROPERTY(int retention READ retention WRITE setRetention NOTIFY retentionChanged)

public:
    explicit CardReader(QObject *parent = nullptr);
    ~CardReader() override;

    QString type() const { return m_type; }
    int inRange() const { return m_cardsInRange.size(); }
    int retention() const { return m_retention; }

    // The cards in the field, each with the time of its latest reading.
    const QMap<Card *, QDateTime> &cardsInRange() const { return m_cardsInRange; }
    // Any component can feed a code through this port's read slot.
    Port *port() const { return m_port; }
    QTimer *retentionTimer() const { return m_retentionTimer; }

signals:
    void codeDetected(QString code);
    void typeChanged(QString type);
    void cardIn(Card *card);
    void cardOut(Card *card);
    void subjectIn(Subject *subject);
    void subjectOut(Subject *subject);
    void inRangeChanged(int inRange);
    void retentionChanged(int retention);
    void success();
    void failure();

public slots:
    void setType(QString type);
    void checkCode(QString code);
    void setRetention(int retention);
    virtual void onSuccess();
    virtual void onFailure();
    // Lets cards whose retention has run out leave; drivers call it at the
    // start of a reading cycle as well.
    void checkRetention();

protected:
    void cardDetected(Card *card);

    // Device address of the frame-level drivers; no property exposes it.
    uchar m_address = 0;

private:
    void portReceived(const QByteArray &data);

    int m_retention = 2000;
    QMap<Card *, QDateTime> m_cardsInRange;
    // Which card of the field was read last, so cards leave in reading order.
    QHash<Card *, quint64> m_readingOrder;
    quint64 m_readings = 0;
    // Every card this reader holds as an observer (kept after the card has
    // left the field); let go when the reader goes.
    QSet<Card *> m_held;
    QString m_type = QStringLiteral("barcode");
    QTimer *m_retentionTimer;
    Port *m_port;
};
