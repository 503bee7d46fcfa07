/*
 * Turns text rules into items with optional weekday and time windows, then charges a document by
 * stepping through time. Each accepted rule adds an item, and a rule with times also adds a window
 * pointing to that item by index, so the order of writing matters. Rules must be written before
 * charging, which is refused while the item list is empty.
 */
#include "Tariff.h"

#include "Document.h"
#include "DocumentItemModel.h"
#include "Item.h"
#include "Object.h"
#include "TimeSource.h"

#include <QDebug>

Tariff::Tariff(QObject *parent)
    : QObject(parent)
{
}

Tariff::~Tariff() = default;

Item *Tariff::item(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items.at(size_t(index)).get() : nullptr;
}

QString Tariff::itemId() const
{
    return m_rules.join(QLatin1Char('\n'));
}

void Tariff::setInterval(int interval)
{
    if (m_interval == interval)
        return;
    m_interval = interval;
    emit intervalChanged(interval);
}

void Tariff::setPenalty(bool arg)
{
    if (m_penalty == arg)
        return;
    m_penalty = arg;
    emit penaltyChanged(arg);
}

void Tariff::setOffset(int arg)
{
    if (m_offset == arg)
        return;
    m_offset = arg;
    emit offsetChanged(arg);
}

namespace {
QTime timeOfDay(const QString &text)
{
    // Seconds are optional in a rule; text that fits neither format comes back as an invalid time,
    // which the callers test for.
    QTime time = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("hh:mm"));
    return time;
}
} // namespace

void Tariff::setItemId(QString arg)
{
    const QStringList parts = arg.split(QLatin1Char('-'));
    auto item = std::make_unique<Item>();
    bool isNumber = false;
    const int id = parts.value(0).toInt(&isNumber);
    if (isNumber)
        item->dbLoad(id);
    if (!isNumber || item->isEmpty()) {
        qCritical().noquote() << "Nije pronadjena artikal " << parts.value(0) << "za tarifu " << objectName();
        return;
    }
    // The size is read before the push below, so it is the index the new item will get. 255 covers
    // all seven day bits when a rule names no days.
    Window window{int(m_items.size()), 255, QTime(), QTime()};
    m_items.push_back(std::move(item));
    m_rules << arg;
    // An item without a window can be chosen by itemIndex only as the fallback, when it was
    // written first.
    if (parts.size() < 3)
        return;
    window.start = timeOfDay(parts.at(1));
    window.end = timeOfDay(parts.at(2));
    if (parts.size() > 3)
        window.days = parts.at(3).toInt();
    // A time that does not read as a time of day makes a window that never
    // applies rather than one that always does.
    if (!window.start.isValid() || !window.end.isValid())
        qWarning().noquote() << objectName() << "Pogresno vrijeme u tarifi" << arg;
    m_windows << window;
}

int Tariff::itemIndex(QDateTime t) const
{
    // Monday is bit 1 and Sunday bit 64, so a days value of 96 (32 + 64) means Saturday and
    // Sunday.
    const int dayBit = 1 << (t.date().dayOfWeek() - 1);
    const QTime time = t.time();
    for (const Window &window : m_windows) {
        if (!window.start.isValid() || !window.end.isValid())
            continue;
        // The end is exclusive: with 08:00-16:00 and 16:00-20:00, 16:00 falls in the second. Where
        // windows overlap, the one written first wins.
        if ((window.days & dayBit) && window.start <= time && time < window.end)
            return window.itemIndex;
    }
    return 0;
}

void Tariff::setRemainTarrif(QString remainTarrif)
{
    // The second tariff must be a tariff; anything else is refused.
    QObject *found = Object::findObject(remainTarrif);
    if (!found || !qobject_cast<Tariff *>(found) || remainTarrif == m_remainTarrif) {
        if (!found || !qobject_cast<Tariff *>(found))
            qCritical().noquote() << objectName() << "Nije pronadjena tarifa" << remainTarrif;
        return;
    }
    m_remainTarrif = remainTarrif;
    emit remainTarrifChanged(remainTarrif);
}

bool Tariff::appendItemsTo(Document *d)
{
    if (!d)
        return false;
    QDateTime t = d->receiptDate();
    if (m_items.empty()) {
        qCritical().noquote() << objectName() << "Nijesu dodati artikli";
        return false;
    }
    qDebug().noquote() << objectName() << " Dodajem artikle racunu, za period od " << t.toString(Qt::ISODate);
    // A penalty returns before the interval and date checks and leaves the due date alone.
    if (m_penalty) {
        d->documentItemModel()->addItemId(m_items.front()->id(), 1.0);
        return true;
    }
    // Without these the loop below would never end.
    if (m_interval <= 0) {
        qCritical().noquote() << objectName() << "Interval tarife mora biti veci od nule" << m_interval;
        return false;
    }
    if (!t.isValid()) {
        qCritical().noquote() << objectName() << "Dokument nema datum prijema";
        return false;
    }
    const QDateTime now = TimeSource::now();
    t = t.addSecs(m_offset);
    // With receipt at 10:00, offset 600, interval 3600 and now 12:30, lines start at 10:10, 11:10
    // and 12:10, and the due date becomes 13:10. If the offset start is not before now, nothing is
    // added but the due date still moves to it.
    while (t < now) {
        Item *item = this->item(itemIndex(t));
        d->documentItemModel()->addItemId(item ? item->id() : m_items.front()->id(), 1.0);
        t = t.addSecs(m_interval);
    }
    d->setDueDate(t);
    return true;
}

void Tariff::testDays(double days)
{
    const QDateTime now = TimeSource::now();
    const QDateTime end = now.addSecs(qint64(days * 86400));
    QDateTime t = now;
    // Logs the chosen item minute by minute without touching a document; the body runs at least
    // once, even for zero days.
    do {
        t = t.addSecs(60);
        Item *item = this->item(itemIndex(t));
        if (item)
            qDebug().noquote() << objectName() << "Testiranje tarife " << t.toString(Qt::ISODate) << item->id()
                               << item->name();
        else
            qDebug().noquote() << objectName() << "Testiranje tarife " << t.toString(Qt::ISODate)
                               << "Nije pronadjen artikal";
    } while (t < end);
}
