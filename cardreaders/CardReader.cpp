#include "CardReader.h"

#include "Card.h"
#include "CardModel.h"
#include "Port.h"
#include "Subject.h"
#include "TimeSource.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <climits>

CardReader::CardReader(QObject *parent)
    : CommandDevice(parent)
    , m_retentionTimer(new QTimer(this))
    , m_port(new Port(this))
{
    // Access control may live in another thread and take these queued.
    qRegisterMetaType<Card *>("Card*");
    qRegisterMetaType<Subject *>("Subject*");
    m_retentionTimer->setSingleShot(true);
    connect(m_retentionTimer, &QTimer::timeout, this, &CardReader::checkRetention);
    m_port->setObjectName(QStringLiteral("Port"));
    setInterface(QStringLiteral("Port"), m_port);
    connect(m_port, &Port::received, this, &CardReader::portReceived);
}

CardReader::~CardReader()
{
    for (Card *card : m_cardsInRange.keys())
        card->present = false;
    for (Card *card : qAsConst(m_held)) {
        card->removeObserver(this);
        if (card->observerCount() == 0)
            delete card;
    }
}

void CardReader::setType(QString type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit typeChanged(type);
}

void CardReader::setRetention(int retention)
{
    if (m_retention == retention)
        return;
    m_retention = retention;
    emit retentionChanged(retention);
}

void CardReader::onSuccess()
{
    emit success();
}

void CardReader::onFailure()
{
    emit failure();
}

void CardReader::portReceived(const QByteArray &data)
{
    checkCode(QString::fromUtf8(data.constData(), int(qstrnlen(data.constData(), uint(data.size())))));
}

void CardReader::checkCode(QString code)
{
    checkRetention();
    if (code.isEmpty()) {
        // An empty code names no card: it would only make a row that cannot be stored.
        qWarning() << objectName() << "Prazan kod kartice, citanje odbaceno";
        return;
    }
    emit codeDetected(code);
    CardModel *model = CardModel::instance();
    Card *card = model->findCard(code, m_type);
    const QDateTime now = TimeSource::now();
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') + objectName();
    if (!card) {
        card = new Card;
        card->setCode(code);
        card->setType(m_type);
        card->setName(stamp);
        // A card nobody has issued grants nothing by itself: it stays
        // expired until the access side gives it a holder and a period.
        card->setValidUntil(now.addMSecs(-1));
        qInfo() << objectName() << "Detektovana nova kartica" << code;
        model->addCard(card, true);
    } else if (card->subjectId() == 0) {
        // The name of a card without holder tells where and when it was
        // last read; its validity stays as the access side set it.
        card->setName(stamp);
    }
    cardDetected(card);
}

void CardReader::cardDetected(Card *card)
{
    const QDateTime now = TimeSource::now();
    auto found = m_cardsInRange.find(card);
    if (found != m_cardsInRange.end()) {
        qDebug() << "Ponovljeno citanje kartice dok je jos u polju" << found.value() << card->name();
        found.value() = now;
        m_readingOrder.insert(card, ++m_readings);
        checkRetention();
        return;
    }
    card->present = true;
    card->addObserver(this);
    m_held.insert(card);
    m_cardsInRange.insert(card, now);
    m_readingOrder.insert(card, ++m_readings);
    qInfo() << objectName() << "Detektovana kartica: " << card->code() << card->name();
    emit inRangeChanged(inRange());
    emit cardIn(card);
    if (card->isValid()) {
        if (Subject *holder = card->subject())
            emit subjectIn(holder);
    } else {
        qDebug() << objectName() << "Kartica nije aktivna: " << card->code() << card->name();
    }
    checkRetention();
}

void CardReader::checkRetention()
{
    const QDateTime now = TimeSource::now();
    QList<Card *> leaving;
    for (auto it = m_cardsInRange.cbegin(); it != m_cardsInRange.cend(); ++it) {
        if (it.value().msecsTo(now) >= m_retention)
            leaving.append(it.key());
    }
    // The map is ordered by address; cards leave in the order they were last read.
    std::sort(leaving.begin(), leaving.end(),
              [this](Card *a, Card *b) { return m_readingOrder.value(a) < m_readingOrder.value(b); });
    for (Card *card : qAsConst(leaving)) {
        // A handler of an earlier departure may have re-read this card.
        auto found = m_cardsInRange.find(card);
        if (found == m_cardsInRange.end() || found.value().msecsTo(now) < m_retention)
            continue;
        card->present = false;
        emit cardOut(card);
        qDebug() << objectName() << "Kartica vise nije u polju " << card->name();
        m_cardsInRange.remove(card);
        m_readingOrder.remove(card);
        emit inRangeChanged(inRange());
        if (card->isValid()) {
            if (Subject *holder = card->subject())
                emit subjectOut(holder);
        }
    }
    if (m_cardsInRange.isEmpty())
        return;
    QDateTime earliest;
    for (const QDateTime &seen : qAsConst(m_cardsInRange)) {
        if (!earliest.isValid() || seen < earliest)
            earliest = seen;
    }
    const qint64 distance = qMax<qint64>(0, now.msecsTo(earliest.addMSecs(m_retention)));
    m_retentionTimer->start(int(qMin<qint64>(distance, INT_MAX - 100)) + 100);
}
