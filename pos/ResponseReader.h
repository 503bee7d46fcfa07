#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class Document;
class PosSync;

// Applies one reply of the central server: server error, message, time,
// the store, the master-data tables, and by command the push
// confirmations or the pulled documents, file, stock and card. Returns
// the number of failures met (0 = everything applied). Runs in the
// caller's thread; the tables merge into their models on the models'
// thread.
//
// The reply is data to check (ServerReplyCheck): a part of the wrong shape
// is refused with its reason in the core's lastError and counted, and
// changes nothing the till has stored.
class ResponseReader
{
public:
    explicit ResponseReader(PosSync *core);
    int read(const QJsonObject &reply, const QString &command);

private:
    void refuse(const QString &reason);
    void readStore(const QJsonObject &store);
    int readPush(const QJsonObject &reply);
    int readPull(const QJsonObject &reply);
    template<typename Row, typename Model>
    int readPushedRow(const QJsonValue &value, Model *model);
    // Write the confirmations into the rows of the pending entries; the ids
    // of the rows written go to *done. Under the core's pendingMutex.
    int confirmShifts(const QJsonArray &array, QList<int> *done);
    int confirmDocuments(const QJsonArray &array, QList<int> *done, int *printId);
    int readDocumentList(const QJsonValue &value, bool service);
    // False when the server document was refused (its reason is set).
    bool loadDocument(const QJsonValue &value, Document *into = nullptr);
    bool readFile(const QJsonValue &file);
    int readCard(const QJsonValue &card);

    PosSync *m_core;
    QString m_name;
};
