#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class PosSync;

// Applies one reply of the central server: server error, message, time,
// the store, the master-data tables, and by command the push
// confirmations or the pulled documents, file, stock and card. Returns
// the number of failures met (0 = everything applied). Runs in the
// caller's thread; the tables merge into their models on the models'
// thread.
class ResponseReader
{
public:
    explicit ResponseReader(PosSync *core);
    int read(const QJsonObject &reply, const QString &command);

private:
    void readStore(const QJsonObject &store);
    int readPush(const QJsonObject &reply);
    int readPull(const QJsonObject &reply);
    template<typename Row, typename Model>
    int readPushedRow(const QJsonValue &value, Model *model);
    int confirmShifts(const QJsonArray &array);
    int confirmDocuments(const QJsonArray &array, int *printId);
    int readDocumentList(const QJsonValue &value, bool service);
    void readFile(const QJsonObject &file);
    int readCard(const QJsonObject &card);

    PosSync *m_core;
    QString m_name;
};
