#pragma once

#include <QJsonArray>
#include <QJsonObject>

// Runs adapter_caller.py, the outside program calling the online
// fiscalization adapter, while the test's event loop keeps serving the
// adapter; answers its list of answers.
namespace AdapterCaller {

QJsonArray run(int port, const QJsonArray &calls, bool parallel = false, const QString &path = QStringLiteral("/rpc"));
// The value of a header of one answer, empty when it has none.
QString header(const QJsonObject &answer, const QString &name);
QStringList headerNames(const QJsonObject &answer);

} // namespace AdapterCaller
