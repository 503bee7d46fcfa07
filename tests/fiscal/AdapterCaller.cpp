/*
 * Hands one JSON job to a Python child on its standard input, waits while the child makes its
 * calls, and picks headers out of the answers it prints. The calls are served by the thread that
 * waits here, so run() has to be called from the thread the adapter lives in.
 */
#include "AdapterCaller.h"

#include "TestEnv.h"

#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

namespace AdapterCaller {

QJsonArray run(int port, const QJsonArray &calls, bool parallel, const QString &path)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(TestEnv::python(), {TestEnv::sourceFile(QStringLiteral("tests/fiscal/adapter_caller.py"))});
    if (!process.waitForStarted(5000)) {
        TestEnv::referenceUnreachable(QStringLiteral("adapter_caller.py: python cannot be started: ") + process.errorString());
        return QJsonArray();
    }
    const QJsonObject job{{"port", port}, {"path", path}, {"parallel", parallel}, {"calls", calls}};
    process.write(QJsonDocument(job).toJson(QJsonDocument::Compact));
    // The child sees the end of its input once the job is written out.
    process.closeWriteChannel();
    // The adapter answers from this thread's event loop: keep it turning.
    // A caller that has not ended by then has no answers to give.
    if (!QTest::qWaitFor([&process]() { return process.state() == QProcess::NotRunning; }, 60000)) {
        process.kill();
        process.waitForFinished(3000);
        return QJsonArray();
    }
    // Output that is not a JSON object with an "answers" list gives an empty array, just as a
    // failed start or a timeout does.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object().value("answers").toArray();
}

QString header(const QJsonObject &answer, const QString &name)
{
    // HTTP header names ignore case; of repeated headers the first one wins.
    for (const QJsonValue &pair : answer.value("headers").toArray())
        if (pair.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return pair.toArray().at(1).toString();
    return QString();
}

QStringList headerNames(const QJsonObject &answer)
{
    QStringList names;
    for (const QJsonValue &pair : answer.value("headers").toArray())
        names << pair.toArray().at(0).toString();
    return names;
}

} // namespace AdapterCaller
