#pragma once

#include <QString>

// Free texts (item and cashier names, sale and ticket lines, display
// lines) put into ";"-separated command fields: a separator, a quote or a
// line end inside them would shift the fields that follow.
namespace FieldText {

// ";" becomes ",", a double quote "'", control characters a blank.
QString safe(const QString &text);

} // namespace FieldText
