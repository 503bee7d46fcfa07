#pragma once

#include <QString>

// The four-digit codes a sales data controller answers to a PIN (and in its
// other general messages), with the texts the operator is shown.
class SdcPinCode
{
public:
    // A code the controller answers for an accepted PIN starts with "0".
    static bool isAccepted(const QString &code);
    // The text of a refusal: the table's text, "UNKNOWN ERROR: " and the code
    // for others, "Wrong response code length " when it is no four-character
    // code. Empty for an accepted code.
    static QString refusal(const QString &code);
    // The table's text of a known code, empty otherwise.
    static QString message(int code);
    // The code inside a reply body: trimmed, without the quotes of the JSON
    // string around it.
    static QString fromReply(const QByteArray &body);
};
