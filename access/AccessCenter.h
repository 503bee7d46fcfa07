#pragma once

#include "CommandProcessor.h"
#include "Object.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>

class Access;
class Record;
class AccessRules;
class Card;
class Document;
class PresenceModel;
class QWebSocket;
class Subject;
class SubjectGraphModel;
class WebSocketServer;

// The access centre of a site: one per installation, the last one built is
// the process-wide one. It decides every request to pass a checkpoint,
// stores each request as an access event, keeps a presence document per
// subject inside an area, and tells its web-socket clients about its
// displays and its status. Everything runs in the GUI thread.
class AccessCenter : public Object, public CommandProcessor
{
    Q_OBJECT
    Q_INTERFACES(CommandProcessor)
    Q_PROPERTY(int version READ version WRITE setVersion NOTIFY versionChanged)
    // A peer on the web socket is heard only when the server's accept list
    // names it or its message carries this token. Never logged.
    Q_PROPERTY(QString token READ token WRITE setToken)

public:
    Q_INVOKABLE explicit AccessCenter(QObject *parent);
    Q_INVOKABLE AccessCenter();
    ~AccessCenter() override;

    static AccessCenter *instance();
    // Whether a centre exists, without building one.
    static bool hasInstance();

    int version() const { return m_version; }
    QString token() const { return m_token; }
    void setToken(const QString &token) { m_token = token; }

    // The next free presence document number of today.
    int nextNumber();

    PresenceModel *presenceModel() const { return m_presenceModel; }
    SubjectGraphModel *routeModel() const { return m_routeModel; }
    WebSocketServer *webSocketServer() const { return m_webSocketServer; }
    QJsonObject statusObject() const { return m_statusObject; }

    // The requirement bits of a request.
    enum Requirement { Repeat = 1, Conditions = 2, Capacity = 4 };

signals:
    void versionChanged(int version);

public slots:
    void load();
    void setDisplay(QString code, QString path);
    void clearPresence();
    void read(QByteArray data);
    void notify();
    QByteArray process(QByteArray data);
    void displayUpdated();
    void setActiveIcon(QString icon);
    Access *accessRequest(QJsonObject request);
    void checkAccess(Access *access);
    void setVersion(int version);
    bool periodCheck(QString range);
    QJsonObject jsonRequest(QJsonObject request);

private:
    void construct();
    // A message from a web-socket peer: heard only from an admitted peer.
    void readFrom(const QByteArray &data, QWebSocket *ws);
    // Answers to a client's commands: the copy of the working data, and
    // the outcome of a location or status push.
    QJsonObject replyEnvelope(const QJsonObject &message) const;
    QJsonObject cloneReply(const QJsonObject &message) const;
    QJsonObject pushReply(const QJsonObject &message);
    bool refuse(Access *access, const QString &message);
    // The card the request names, from the card model; null when unknown.
    Card *requestCard(int cardId, const QString &code, const QString &type) const;
    Document *keepPresence(Access *access, const Subject *subject);
    void writeImage(const Access *access, const QString &base64) const;
    void requestSync();
    // The caller reads the event at once; the centre keeps the last ones
    // alive and lets go of older ones nobody else holds.
    Access *hand(Access *access);

    WebSocketServer *m_webSocketServer = nullptr;
    QObject *m_accessSync = nullptr;
    PresenceModel *m_presenceModel = nullptr;
    SubjectGraphModel *m_routeModel = nullptr;
    SubjectGraphModel *m_graphModel = nullptr;
    AccessRules *m_rules = nullptr;
    QMap<QString, QPointer<QObject>> m_displays;
    QList<Subject *> m_pendingSubjects;
    QList<QPointer<Document>> m_pendingPresence;
    QList<QPointer<QObject>> m_pendingDisplays;
    QMap<QString, QJsonValue> m_pendingParts;
    QJsonObject m_statusObject;
    QMap<QString, int> m_dayNumbers;
    QList<Access *> m_handed;
    QObject m_holder;
    QString m_token;
    int m_version = 0;
};
