/*
 * Builds a receipt from the text of one sale file and gives up at the first line that cannot be
 * printed. read() has the text split into lines and fields, and parseLine() picks the handling by
 * the first field. Item lines and free texts go to the receipt at once, while payments wait in
 * m_payments until the last line is read, because their order is changed. A failure travels up as
 * false with its reason in m_error; short or unknown lines are logged and skipped.
 */
#include "SaleFileParser.h"

#include "IntakeItems.h"
#include "Receipt.h"
#include "ReceiptItem.h"
#include "ReceiptItemsModel.h"
#include "ReceiptPaymentsModel.h"
#include "SaleFile.h"

#include <QDebug>

#include <cmath>

namespace {

// A field that is no number (or no figure a sale holds) reads as 0.
double decimal(const QString &field)
{
    bool ok = false;
    const double value = field.trimmed().toDouble(&ok);
    // The conversion accepts "inf" and "nan", hence the finite check. A quoted "2,50" is no number
    // here and gives 0.
    return ok && std::isfinite(value) && std::fabs(value) < 1e9 ? value : 0.0;
}

} // namespace

// The receipt is not owned: it must outlive the parser.
SaleFileParser::SaleFileParser(Receipt *receipt)
    : m_receipt(receipt)
{
}

bool SaleFileParser::fail(const QString &error)
{
    m_error = error;
    return false;
}

bool SaleFileParser::read(const QByteArray &content)
{
    m_error.clear();
    m_payments.clear();
    m_receipt->clear();
    for (const QByteArray &line : SaleFile::lines(content)) {
        // On failure the receipt keeps the lines read so far but not this file's payments, so it
        // must not be printed.
        if (!parseLine(SaleFile::fields(line)))
            return false;
    }
    m_receipt->paymentsModel()->setPayments(m_payments);
    return true;
}

bool SaleFileParser::parseLine(const QStringList &fields)
{
    const QString first = fields.value(0);
    const QString record = first.toUpper();
    if (record == QLatin1String("END_OF_SALE")) {
        qDebug() << "END_OF_SALE ne obradjujem";
    } else if (record == QLatin1String("XQX-FREETXT")) {
        if (fields.size() < 3) {
            qDebug() << "nedovljno parametara " << fields;
            return true;
        }
        ReceiptItem text;
        text.setName(fields.at(2));
        m_receipt->itemsModel()->appendLine(text);
    } else if (record == QLatin1String("PAY_CASH")) {
        return payment(fields, 0);
    } else if (record == QLatin1String("PAY_DEBIT")) {
        return payment(fields, 3);
    } else if (record == QLatin1String("PAY_CHEQUE")) {
        return payment(fields, 2);
    } else if (record == QLatin1String("PAY_CREDIT")) {
        return payment(fields, 1);
    } else if (record == QLatin1String("END_OF_PAY")) {
        qDebug() << "END_OF_PAY ne obradjujem";
    } else if (record == QLatin1String("USER_ID") || record == QLatin1String("USER_NAME")) {
        if (fields.size() < 3) {
            qDebug() << "nedovljno parametara " << fields;
            return true;
        }
        if (record == QLatin1String("USER_ID"))
            m_receipt->cashierId = fields.at(2).trimmed().toInt();
        else
            m_receipt->cashierUsername = fields.at(2);
    } else if (record.startsWith(QLatin1String("FOOTER_"))) {
        qDebug() << "za sada footer ne stampam";
    } else {
        bool number = false;
        const int id = first.toInt(&number, 10);
        // A first field that is a whole number other than 0 marks an item line; "0" is logged as
        // unknown.
        if (number && id != 0)
            return itemLine(fields);
        qDebug() << "nepoznata komada" << record << fields;
    }
    return true;
}

bool SaleFileParser::itemLine(const QStringList &fields)
{
    // Logs the ninth and eighth fields, if present.
    for (int field = qMin(fields.size(), 9); field >= 8; --field)
        qDebug() << QStringLiteral("parametar %1 ").arg(field) << fields.at(field - 1) << "nije obradjen";
    const int id = fields.at(0).toInt();
    // Only the low byte counts: 258 becomes group 2.
    const int taxGroup = fields.value(1).trimmed().toInt() & 0xFF;
    const QString name = fields.size() > 2 ? fields.at(2) : QStringLiteral("?");
    const double price = fields.size() > 3 ? decimal(fields.at(3)) : 0.0;
    // A missing quantity sells one piece, while an unreadable one becomes 0 and the line is
    // skipped without failing the file.
    const double quantity = fields.size() > 4 ? decimal(fields.at(4)) : 1.0;
    if (quantity == 0) {
        qDebug() << "kolicina artikla mora biti != 0" << fields;
        return true;
    }
    ReceiptItem line;
    QString error;
    if (!IntakeItems::makeLine(id, name, taxGroup, price, quantity, &line, &error))
        return fail(error + QStringLiteral(": ") + fields.join(QLatin1Char(',')));
    // The discounts after price and quantity, which would reset them.
    if (fields.size() > 5)
        line.setDiscountPercent(decimal(fields.at(5)));
    if (fields.size() > 6)
        line.setDiscountAmount(decimal(fields.at(6)));
    // Zero has been ruled out, so the other branch takes items back, as for -2.
    if (quantity > 0)
        m_receipt->addItem(line);
    else
        m_receipt->stornoItem(line);
    return true;
}

bool SaleFileParser::payment(const QStringList &fields, int fiscalType)
{
    if (fields.size() < 4) {
        qDebug() << "nedovljno parametara " << fields;
        return true;
    }
    QString error;
    Payment payment;
    payment.paymentType = IntakeItems::paymentType(fiscalType, &error);
    if (!payment.paymentType)
        return fail(error);
    // Prepending reverses the order: amounts 5, 0 and 10 end up as 10, 5, 0. An unreadable amount
    // counts as 0 and goes last too.
    payment.setAmount(decimal(fields.at(3)));
    // Payments with an amount go first; one of 0 (the rest) last.
    if (payment.amount() != 0)
        m_payments.prepend(payment);
    else
        m_payments.append(payment);
    return true;
}
