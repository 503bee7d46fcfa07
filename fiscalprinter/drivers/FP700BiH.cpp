/*
 * Sends this country variant's commands through the Datecs queue. Opening a receipt puts the IOSA
 * number ahead of operator and password. Each sale first queues a price command for its item, so
 * the two must stay in that order. Customer addresses are wrapped to the text width before they
 * are queued.
 */
#include "FP700BiH.h"

#include <QDebug>

FP700BiH::FP700BiH(QObject *parent)
    : Datecs(parent)
{
    setCountry(QStringLiteral("BA"));
    setPassword(QStringLiteral("815293"));
    setPrintBarCode(0);
    setTextSize(46);
    setItemSize(36);
    setItemCount(99500);
    setDisplaySize(20);
    setStatusValue(iosaStatusKey, QStringLiteral("IOSA broj postavljen (BiH)"), QVariant());
}

void FP700BiH::setIosa(QString iosa)
{
    if (m_iosa == iosa)
        return;
    m_iosa = iosa;
    emit iosaChanged(iosa);
}

void FP700BiH::openReceipt(int rid)
{
    if (m_iosa.isEmpty())
        qCritical() << objectName() << "Nije podesen iosa broj";
    // Brings the number into 1 to 32: the mask turns 32 into 0, which is put back to 32, and 33
    // becomes 1.
    int op = operatorNumber & 0x1F;
    if (op == 0)
        op = 32;
    QString data = m_iosa.isEmpty() ? QString() : m_iosa + ',';
    data += QStringLiteral("%1,%2,1").arg(op).arg(password());
    if (rid != 0)
        data += ',' + QString::number(rid);
    queue('0', data, QStringLiteral("Otvaranje racuna"));
}

void FP700BiH::setItem(FPItem item)
{
    // Group 0 is sent as A, group 2 as C.
    queue('k', "p" + QString(QChar('A' + item.taxGroup)) + QString::number(item.id) + ',' + itemPrice(item.price)
                   + ',' + item.name.left(itemSize()),
          QStringLiteral("Programiranje artikla"));
}

void FP700BiH::registerSale(int item, double quantity, double price, double discountPrice, double discountPercent)
{
    queue('k', "C" + QString::number(item) + ',' + amount(price), QStringLiteral("Cijena artikla"));
    QString data = "S" + QString(quantity < 0 ? QStringLiteral("-") : QString()) + QString::number(item) + '*'
                   + this->quantity(quantity);
    // The place after the comma takes a percentage: an amount discount is
    // sent as the share of the line it takes off.
    const double gross = quantity * price;
    // A percentage wins over an amount. 30 off 3 pieces at 100 is -30 * 100 / 300, sent as -10;
    // the gross check avoids dividing by zero.
    if (discountPercent != 0)
        data += ',' + amount(-discountPercent);
    else if (discountPrice != 0 && gross != 0)
        data += ',' + amount(-discountPrice * 100 / gross);
    queue('4', data, QStringLiteral("Prodaja"));
}

void FP700BiH::sendCustomer(FPCustomer c)
{
    sendCustomer(c.code, c.name, c.address);
}

void FP700BiH::sendCustomer(QString code, QString name, QString address)
{
    QStringList lines;
    QString line;
    const QStringList words = address.split(' ');
    for (int i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        // The comparison leaves room for the joining blank: at width 46, a line of 40 and a word
        // of 5 make exactly 46, while a word of 6 starts a new line.
        if (line.size() + word.size() >= textSize()) {
            lines << line;
            line.clear();
        }
        line = line.isEmpty() ? word : line + ' ' + word;
    }
    if (!line.isEmpty())
        lines << line;
    // An address of one line or none is filled up to two; a longer one is not cut.
    while (lines.size() < 2)
        lines << QStringLiteral(" ");
    QString data = code + ',' + name;
    for (const QString &l : lines)
        data += '\t' + l;
    queue('7', data, QStringLiteral("Podaci o kupcu"));
}
