#pragma once

#include <QJsonObject>
#include <QString>

// The central-server requests repeat the query of their address in the
// body: one text member per "name=value" item. Items without exactly one
// "=", and addresses without exactly one "?", add nothing; values stay
// percent-encoded as they stand.
namespace QueryMembers {

void insert(QJsonObject *object, const QString &url);

} // namespace QueryMembers
