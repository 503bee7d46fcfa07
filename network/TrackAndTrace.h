#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Looks a postal shipment up on the postal operator's tracking page (an
// ASP.NET web form: fetch it for its hidden state, post it back with the
// code) and shows the result block of the answer in a window of its own.
class TrackAndTrace : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TrackAndTrace(QObject *parent = nullptr);

    // The tracking page; both requests of a look-up go there.
    static const QString defaultTrackingUrl;
    QString trackingUrl() const { return m_trackingUrl; }
    void setTrackingUrl(const QString &url) { m_trackingUrl = url; }

    // The form body of the second request.
    static QByteArray formBody(const QByteArray &viewState, const QByteArray &eventValidation, const QString &code);
    // The value of the first hidden field whose name holds `field`; empty when absent.
    static QByteArray hiddenValue(const QByteArray &page, const QByteArray &field);
    // The block after "Rezultat", from its "<div" to the first "</div>"; empty when absent.
    static QByteArray resultBlock(const QByteArray &page);

public slots:
    QByteArray trackItem(QString code);

private:
    QString m_trackingUrl = defaultTrackingUrl;
};
