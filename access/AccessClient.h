#pragma once

#include "CommandProcessor.h"
#include "Object.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

class Document;
class ItemModel;
class PresenceModel;
class QTimer;
class SubjectGraphModel;
class SubjectModel;
class WebSocket;

// An access client: another station's view of an access centre over a web
// socket. On every connection it asks the centre for a copy of its working
// data (the clone), then applies the centre's notifications; it sends the
// operator's changes (a presence's new location, the status icon) back and
// prints presence tickets. It reads no table of the local database: its
// models hold only what the centre sent, and when nothing asked for the
// process-wide subject, item and subject-graph models first, its own models
// take their place for the whole program.
//
// Other components may queue commands (request number as decimal text in
// `command`, the whole JSON text in `data`); one is in flight at a time and
// the centre's reply with that index finishes it, or the time-out fails it.
class AccessClient : public Object, public CommandProcessor
{
    Q_OBJECT
    Q_INTERFACES(CommandProcessor)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(bool isConnected READ isConnected WRITE setIsConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(bool isCloned READ isCloned WRITE setIsCloned NOTIFY isClonedChanged)
    Q_PROPERTY(int user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(QString printer READ printer WRITE setPrinter NOTIFY printerChanged)
    // The centre hears a client only when its accept list names the client
    // or the message carries the centre's token. Never logged.
    Q_PROPERTY(QString token READ token WRITE setToken)
    // Milliseconds a queued command may wait for its reply before it fails
    // and frees the line for the next one.
    Q_PROPERTY(int commandTimeout READ commandTimeout WRITE setCommandTimeout)

public:
    Q_INVOKABLE explicit AccessClient(QObject *parent = nullptr);
    ~AccessClient() override;

    int port() const { return m_port; }
    QString host() const { return m_host; }
    bool isConnected() const { return m_isConnected; }
    bool isCloned() const { return m_isCloned; }
    int user() const { return m_user; }
    QString printer() const { return m_printer; }
    QString token() const { return m_token; }
    void setToken(const QString &token) { m_token = token; }
    int commandTimeout() const { return m_commandTimeout; }
    void setCommandTimeout(int ms) { m_commandTimeout = ms; }

    // ---- what the client holds
    QJsonObject statusObject() const { return m_statusObject; }
    qint64 messageIndex() const { return m_messageIndex; }
    SubjectModel *subjectModel() const { return m_subjectModel; }
    ItemModel *itemModel() const { return m_itemModel; }
    SubjectGraphModel *routeModel() const { return m_routeModel; }
    SubjectGraphModel *graphModel() const { return m_graphModel; }
    PresenceModel *presenceModel() const { return m_presenceModel; }
    WebSocket *socket() const { return m_socket; }
    // A document to print once a notification creates it; 0 for none.
    int pendingPrintId() const { return m_pendingPrintId; }
    void setPendingPrintId(int id) { m_pendingPrintId = id; }

    static constexpr int defaultCommandTimeout = 30000;

signals:
    void sent(QByteArray data);
    void received(QByteArray data);
    void portChanged(int port);
    void hostChanged(QString host);
    void isConnectedChanged(bool isConnected);
    void isClonedChanged(bool isCloned);
    void userChanged(int uid);
    void printerChanged(QString printer);
    void displayUpdated(QJsonObject display);
    void subjectArrived();

public slots:
    void start(int timeout);
    void start();
    void connectToHost();
    void onConnected();
    void onDisconnected();
    void clone();
    void write(QByteArray data);
    void read(QByteArray data);
    QJsonObject jsonObjectInit();
    void checkSend();
    void clearModel();
    void setLocation(int id, Document *d);
    void setActiveIcon(QString icon);
    void printDocument(int id);
    void setPort(int port);
    void setHost(QString host);
    void setIsConnected(bool isConnected);
    void setIsCloned(bool isCloned);
    void setUser(int uid);
    void setPrinter(QString printer);

private:
    void readClone(const QJsonObject &message);
    void readNotify(const QJsonObject &message);
    void readReply(const QJsonObject &message, const QByteArray &data);
    void notifySubjects(const QJsonArray &array);
    void notifyPresence(const QJsonArray &array);
    void send(const QJsonObject &message);
    // The code of a presence's location subject, from the subject model.
    QString locationCode(const Document *document) const;
    QString subjectText(int subjectId, bool code) const;

    int m_port = 2663;
    QString m_host = QStringLiteral("127.0.0.1");
    bool m_isConnected = false;
    bool m_isCloned = false;
    int m_user = 0;
    QString m_printer;
    QString m_token;
    int m_commandTimeout = defaultCommandTimeout;
    QJsonObject m_statusObject;
    qint64 m_messageIndex = 0;
    qint64 m_dataVersion = 0;
    SubjectModel *m_subjectModel = nullptr;
    ItemModel *m_itemModel = nullptr;
    SubjectGraphModel *m_routeModel = nullptr;
    SubjectGraphModel *m_graphModel = nullptr;
    PresenceModel *m_presenceModel = nullptr;
    WebSocket *m_socket = nullptr;
    QTimer *m_reconnectTimer = nullptr;
    QTimer *m_sendTimer = nullptr;
    QObject *m_printerObject = nullptr;
    int m_pendingPrintId = 0;
};
