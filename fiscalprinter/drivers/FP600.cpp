/*
 * Adapts the Datecs commands to the Serbian model: texts pass through a Cyrillic codec, tax groups
 * travel as letters and discounts are worked into the unit price. Items go out through setItem and
 * come back through decodeItem, both relying on taxLetters. Commas separate the fields, so fpItem
 * takes them out of the names beforehand.
 */
#include "FP600.h"

#include "DatecsText.h"

#include <QDebug>

FP600::FP600(QObject *parent)
    : FP550(parent)
{
    setCountry(QStringLiteral("RS"));
}

QString FP600::taxLetters()
{
    // The position is the group number, so group 2 is Д. Reordering the letters would change the
    // group read back for items already programmed.
    return QStringLiteral("AГДЂEЖИJK");
}

void FP600::deleteAllItems()
{
    qWarning() << objectName() << "Pokrenuto brisanje artikala";
    clearVerifiedItems();
    queue('k', QByteArray("DA"), QStringLiteral("Brisanje artikala"));
}

void FP600::setItem(FPItem item)
{
    queue('k', "p" + taxLetters().mid(item.taxGroup, 1) + QString::number(item.id) + ',' + itemPrice(item.price)
                   + ',' + item.name.left(itemSize()),
          QStringLiteral("Programiranje artikla"));
}

void FP600::openReceipt(int rid)
{
    if (rid != 0)
        qWarning() << objectName() << " Poslat broj storno blok-a, fiskalni ne podržava storniranje " << rid;
    queue('0', QStringLiteral("%1;%2,1").arg(operatorNumber).arg(password()), QStringLiteral("Otvaranje racuna"));
}

void FP600::registerSale(int item, double quantity, double price, double discountPrice, double discountPercent)
{
    double p = price;
    // A percentage wins over an amount. A price of 200 less 10 percent is sold at 180; 3 pieces at
    // 100 with 30 off the line go at (300 - 30) / 3 = 90.
    if (discountPercent != 0)
        p = price * (100 - discountPercent) / 100;
    else if (discountPrice != 0 && quantity != 0)
        p = (price * quantity - discountPrice) / quantity;
    queue('4', "S" + QString(quantity > 0 ? '+' : '-') + QString::number(item) + '*' + this->quantity(qAbs(quantity))
                   + '#' + amount(p),
          QStringLiteral("Prodaja"));
}

FPItem FP600::fpItem(Item *item)
{
    FPItem fp = FP550::fpItem(item);
    fp.name.replace('/', ' ').replace(',', ' ');
    return fp;
}

FPItem FP600::decodeItem(QByteArray text)
{
    FPItem item;
    const QStringList f = decodeText(text).split(',');
    const QString kind = f.value(0);
    if (kind == QLatin1String("N") || kind == QLatin1String("F")) {
        qWarning() << "Artikal nije pronadjen";
        return item;
    }
    if (kind != QLatin1String("P"))
        return item;
    qDebug().noquote() << "(" + f.join(", ") + ")" << "uspjesno procitan artikal";
    item.id = f.value(1).toInt();
    item.price = f.value(3).toDouble();
    item.name = f.size() > 6 ? f.at(6) : f.value(5);
    // indexOf finds an empty string at position 0, so a missing letter is caught first; otherwise
    // it would pass as group 0 without the warning.
    const int group = f.value(2).isEmpty() ? -1 : taxLetters().indexOf(f.value(2));
    if (group < 0) {
        qWarning() << objectName() << "Nije prepoznat porez " << f.value(2) << taxLetters();
        item.taxGroup = 0;
    } else {
        item.taxGroup = group;
    }
    return item;
}

void FP600::reportMissingCodec()
{
    qCritical() << objectName() << "Nije prepoznat textEncoding Windows-1251" << ", Odabrati jedan od: "
                << DatecsText::availableCodecs();
}

QByteArray FP600::encodeText(QString text)
{
    bool ok = true;
    const QByteArray bytes = DatecsText::encodeCyrillic(text, &ok);
    if (!ok)
        reportMissingCodec();
    return bytes;
}

QString FP600::decodeText(QByteArray bytes)
{
    bool ok = true;
    const QString text = DatecsText::decodeCyrillic(bytes, &ok);
    if (!ok)
        reportMissingCodec();
    return text;
}
