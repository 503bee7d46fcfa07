/*
 * Turns a controller's four-character reply code into a verdict and an operator text. A reply body
 * goes through fromReply() to get the bare code, which isAccepted() or refusal() then judges;
 * refusal() looks its text up with message(). The class keeps no state beyond one constant table,
 * so the calls depend only on their arguments.
 */
#include "SdcPinCode.h"

#include <QByteArray>
#include <QHash>

bool SdcPinCode::isAccepted(const QString &code)
{
    // Only the length and the first character count: "0100" is accepted, "1500" and "010" are not.
    return code.size() == 4 && code.startsWith(QLatin1Char('0'));
}

QString SdcPinCode::refusal(const QString &code)
{
    if (code.size() != 4)
        return QStringLiteral("Wrong response code length ") + code;
    // Accepted codes leave before the table is asked, so "0210" gives an empty text although 210
    // has an entry.
    if (isAccepted(code))
        return QString();
    bool ok = false;
    // toInt() sets ok before the test below reads it. "1500" finds its text, while "9999" (no
    // entry) and "15a0" (no number) both end as UNKNOWN ERROR.
    const QString text = message(code.toInt(&ok));
    if (!ok || text.isEmpty())
        return QStringLiteral("UNKNOWN ERROR: ") + code;
    return text;
}

QString SdcPinCode::message(int code)
{
    static const QHash<int, QString> messages{
        {100, QStringLiteral("PIN code is correct")},
        {210, QStringLiteral("Internet Available")},
        {220, QStringLiteral("Internet Unavailable")},
        {1100, QStringLiteral("Storage 90% Full")},
        {1300, QStringLiteral("Smart Card is not present")},
        {1400, QStringLiteral("Total Sale and Refund amount reached 75% of the SE limit. It is time to perform the audit.")},
        {1500, QStringLiteral("Pin Code Required")},
        {1999, QStringLiteral("Something is wrong but specific warning is not defined for that situation. ")},
        {2100, QStringLiteral("Pin Not OK")},
        {2110, QStringLiteral("Card Locked")},
        {2210, QStringLiteral("Secure Element is locked. No additional invoices can be signed before the audit is completed")},
        {2220, QStringLiteral("Secure Element Communication Failed")},
        {2230, QStringLiteral("Secure Element does not support requested protocol version")},
        {2310, QStringLiteral("Invalid tax labels. Tax Labels sent by the POS are not defined")},
        {2400, QStringLiteral("SDC device is not fully configured for invoice signing (i.e. tax rates or verification URL are missing etc.)")},
        {2800, QStringLiteral("A mandatory invoice request field is missing")},
        {2801, QStringLiteral("Field Value Too Long")},
        {2802, QStringLiteral("Field Value Too Short")},
        {2803, QStringLiteral("Invalid Field Length")},
        {2804, QStringLiteral("Field Out Of Range")},
        {2805, QStringLiteral("Invalid Field Value")},
        {2806, QStringLiteral("Invalid Data Format")},
        {2807, QStringLiteral("List of items or the list of tax labels Too Short")},
        {2808, QStringLiteral("List of items or the list of tax labels Too Long")},
    };
    // A missing key gives a default QString, and refusal() reads that emptiness as an unknown
    // code.
    return messages.value(code);
}

QString SdcPinCode::fromReply(const QByteArray &body)
{
    // Trimming comes first, because a trailing line break would otherwise be dropped in place of
    // the closing quote. A six-character body "0100" with its quotes gives 0100; a body under two
    // characters gives an empty text, which refusal() reports as a wrong length.
    const QString text = QString::fromUtf8(body).trimmed();
    // The controller answers a JSON string: drop the character on each side.
    return text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
}
