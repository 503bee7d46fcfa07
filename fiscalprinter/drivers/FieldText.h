#pragma once

#include <QByteArray>
#include <QString>

// Free texts (item and cashier names, sale and ticket lines, display
// lines) put into ";"-separated command fields: a separator, a quote or a
// line end inside them would shift the fields that follow.
namespace FieldText {

// ";" becomes ",", a double quote "'", control characters a blank.
QString safe(const QString &text);
// A field read back as a decimal int (blanks around it ignored); false
// when it is no number or does not fit.
bool toInt(const QByteArray &field, int *value);

} // namespace FieldText
