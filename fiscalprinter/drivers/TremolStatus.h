#pragma once

#include <QList>
#include <QPair>
#include <QString>

// What a Tremol device reports about itself: the status entries of its
// five status bytes (key = 8 x byte + bit) and the texts of the error
// pair in its acknowledgements. Texts are untranslated; callers pass
// them through tr().
namespace TremolStatus {

constexpr int DateTimeNotSet = 3;

QList<QPair<int, const char *>> entries();
const char *printerErrorText(int code);
const char *commandErrorText(int code);

} // namespace TremolStatus
