#pragma once

#include "Object.h"

#include <QJsonObject>
#include <QJsonArray>
#include <QPointer>

#include "Stock.h"

class Access;
class Card;
class JSONSync;
class QSortFilterProxyModel;

class Subject;

// One passage of a site (a gate, a barrier, a door, a lane). A card read
// here, a terminal on the checkpoint's own JSON port, or a decision of its
// own for a known subject ends in accessGranted() or accessDenied(), which
// configuration wires to the barrier, the reader's feedback and the
// monitor form. The checkpoint's identity is the subject `checkpointId`;
// its options are the "ingress" rows of the subject graph whose child it is.
class AccessPoint : public Object
{
    Q_OBJECT
    Q_PROPERTY(int enterAreaId READ enterAreaId WRITE setEnterAreaId NOTIFY enterAreaIdChanged)
    Q_PROPERTY(int leaveAreaId READ leaveAreaId WRITE setLeaveAreaId NOTIFY leaveAreaIdChanged)
    Q_PROPERTY(bool repeatUsage READ getRepeatUsage WRITE setRepeatUsage NOTIFY repeatUsageChanged)
    Q_PROPERTY(int checkpointId READ checkpointId WRITE setCheckpointId NOTIFY checkpointIdChanged)
    Q_PROPERTY(int maxDuration READ maxDuration WRITE setMaxDuration NOTIFY maxDurationChanged)
    Q_PROPERTY(QString enterLotId READ getEnterLotId WRITE setEnterLotId NOTIFY enterLotIdChanged)
    Q_PROPERTY(QString leaveLotId READ getLeaveLotId WRITE setLeaveLotId NOTIFY leaveLotIdChanged)
    Q_PROPERTY(int retention READ retention WRITE setRetention NOTIFY retentionChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(int optionId READ optionId WRITE setOptionId NOTIFY optionIdChanged)
    // When set, a terminal's request is served only when it carries this
    // token; without it the transport's own accept list vouches for the
    // peer. Never logged.
    Q_PROPERTY(QString token READ token WRITE setToken)

public:
    Q_INVOKABLE explicit AccessPoint(QObject *parent);
    Q_INVOKABLE AccessPoint();
    ~AccessPoint() override;

    int enterAreaId() const { return m_enterAreaId; }
    int leaveAreaId() const { return m_leaveAreaId; }
    int checkpointId() const { return m_checkpointId; }
    int maxDuration() const { return m_maxDuration; }
    int retention() const { return m_retention; }
    bool enabled() const { return m_enabled; }
    int optionId() const { return m_optionId; }
    void setOptionId(int optionId);
    QString token() const { return m_token; }
    void setToken(const QString &token) { m_token = token; }

    QSortFilterProxyModel *ingressModel() const { return m_ingressModel; }
    JSONSync *jsonPort() const { return m_jsonPort; }
    Stock *enterLot() const { return m_enterLot; }
    Stock *leaveLot() const { return m_leaveLot; }

    QJsonObject toJson() const;

signals:
    void enterAreaIdChanged(int);
    void leaveAreaIdChanged(int);
    void repeatUsageChanged(bool);
    void enterLotIdChanged(QString);
    void leaveLotIdChanged(QString);
    void maxDurationChanged(int arg);
    void retentionChanged(int retention);
    void accessGranted();
    void accessDenied();
    void locationIdChanged(int locationId);
    void checkpointIdChanged(int checkpointId);
    void enabledChanged(bool enabled);
    void jsonResponse(QJsonObject);
    void optionIdChanged(int);

public slots:
    QString getEnterLotId() { return m_enterLotId; }
    QString getLeaveLotId() { return m_leaveLotId; }
    bool getRepeatUsage() { return m_repeatUsage; }
    Access *accessRequest(Card *card);
    void grant(Subject *s);
    void deny(Subject *s);
    void setRepeatUsage(bool arg);
    void setEnterLotId(QString id);
    void setLeaveLotId(QString id);
    void setMaxDuration(int arg);
    void setEnterAreaId(int arg);
    void setLeaveAreaId(int arg);
    void setRetention(int retention);
    void setCheckpointId(int checkpointId);
    void setEnabled(bool enabled);
    void enable() { setEnabled(true); }
    void disable() { setEnabled(false); }
    void jsonRequest(QJsonObject request);

protected:
    // The card request with a choice of the caller's (0: the checkpoint's
    // own option); the decision signal is emitted before it returns.
    Access *requestAccess(Card *card, int choiceId);
    void announce(const Access *access);
    // Whether a request of a peer may be served: the token, when one is set.
    bool admits(const QJsonObject &request);
    // The option list as the terminals read it: id and name, and the
    // weight for the checkpoint's own JSON port.
    QJsonArray optionsArray(bool withWeight) const;

private:
    void construct();
    Stock *resolveLot(const QString &reference, const char *what);
    // Both lots are asked before either changes; false leaves both as they were.
    bool takeLots();
    void releaseLots();

    JSONSync *m_jsonPort = nullptr;
    QSortFilterProxyModel *m_ingressModel = nullptr;
    QPointer<Stock> m_enterLot;
    QPointer<Stock> m_leaveLot;
    QString m_enterLotId = QStringLiteral("0");
    QString m_leaveLotId = QStringLiteral("0");
    QString m_token;
    int m_enterAreaId = 0;
    int m_leaveAreaId = 0;
    int m_checkpointId = 0;
    int m_maxDuration = 0;
    int m_retention = 10000;
    int m_optionId = 0;
    bool m_repeatUsage = true;
    bool m_enabled = true;
};
