#pragma once

#include "Object.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>

class Access;
class Card;
class QTimer;

// Keeps an access centre in step with the central server over HTTP JSON:
// up go the access events the server has not acknowledged (with their
// pictures), the files checkpoint terminals hand in and single cards; down
// come the server's time and the subjects, cards and subject graph (whole
// once a day, new rows at the end of every complete roll call).
//
// The centre makes one as its sub-object "AccessSync". It lives on its own
// single-shot timer: a roll call every five minutes while all goes well,
// every thirty seconds after a failure or while the clock is not set, at
// once when someone asks (syncNow). Each request waits in a local event
// loop, so a roll call asked for during another one is held back until the
// running one ends: two roll calls never push the same event.
//
// Queued files are written to their own folder as they arrive and deleted
// only once the server confirmed them, so a restart loses none.
class AccessSync : public Object
{
    Q_OBJECT
    // Must be configured: without it nothing is sent.
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(int centerId READ centerId WRITE setCenterId NOTIFY centerIdChanged)
    // Milliseconds a request may take before it is given up.
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout)
    // The one program allowed to set the system clock from the server's
    // time, run without a shell as: program date -s @seconds. Empty (the
    // default): the server's time is taken as the clock's source and the
    // system clock is left alone.
    Q_PROPERTY(QString clockCommand READ clockCommand WRITE setClockCommand)
    Q_PROPERTY(QJsonArray files READ files)

public:
    Q_INVOKABLE explicit AccessSync(QObject *parent = nullptr);
    ~AccessSync() override;

    QString url() const { return m_url; }
    int centerId() const { return m_centerId; }
    int timeout() const { return m_timeout; }
    void setTimeout(int ms) { m_timeout = ms; }
    QString clockCommand() const { return m_clockCommand; }
    void setClockCommand(const QString &program) { m_clockCommand = program; }
    QJsonArray files() const;
    bool isRunning() const { return m_running; }
    int pendingInterval() const;

    static constexpr int shortInterval = 30000;
    static constexpr int longInterval = 300000;
    static constexpr int defaultTimeout = 30000;
    // Where access pictures wait for upload, and where queued files wait.
    static QString imageFolder() { return QStringLiteral("./image/access"); }
    static QString queueFolder() { return QStringLiteral("./image/access/queue"); }
    // A reply larger than this is no reply.
    static constexpr qint64 maxReplySize = 64LL * 1024 * 1024;

signals:
    void filePushed(QString filename);
    void urlChanged(QString url);
    void centerIdChanged(int centerId);

public slots:
    bool pushFile(QJsonObject file);
    void syncNow();
    void setUrl(QString url);
    QJsonObject initRequest();
    void getTime();
    void rollCall();
    int version();
    void clone();
    void pull();
    int pushAccess(Access *a);
    void pushCard(Card *c);
    void onClone(QJsonObject response);
    void onTime(QJsonObject response);
    void setCenterId(int centerId);
    void onPull(QJsonObject response);
    // A file a checkpoint terminal handed in: kept on disk until sent.
    bool queueFile(QJsonObject file);

private:
    struct QueuedFile {
        QString path;
        QJsonObject object;
    };

    QJsonObject postRequest(const QJsonObject &request);
    bool runRollCall();
    void arm(int interval);
    void loadQueue();
    void setClock(qint64 utc);
    // The deletion a reply asks for, when it names the picture that was sent.
    void deleteSent(const QString &sent, const QString &named);

    QString m_url;
    int m_centerId = 0;
    int m_timeout = defaultTimeout;
    QString m_clockCommand;
    QTimer *m_rollCallTimer = nullptr;
    QTime m_cloneTime{23, 55};
    QTime m_lastRollCall;
    bool m_cloneDue = false;
    QList<QueuedFile> m_files;
    bool m_running = false;
    bool m_again = false;
    QSet<int> m_pushing;
    int m_queueSerial = 0;
};
