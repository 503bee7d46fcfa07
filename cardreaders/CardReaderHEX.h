#pragma once

#include "CardReader.h"
#include "HexCardText.h"

#include <QByteArray>

// A card reader with a short text protocol: every message is a lower-case
// command letter and its data, card numbers travel as hex text ("k" card,
// "t" button). Usually an addressed master of the tilde-framed layer, which
// hands it bare payloads through read; readOld understands the reader's
// own older framing when it is wired straight to a port.
class CardReaderHEX : public CardReader
{
    Q_OBJECT
    Q_PROPERTY(bool checksum READ checksum WRITE setChecksum NOTIFY checksumChanged)
    Q_PROPERTY(bool wiegand READ wiegand WRITE setWiegand NOTIFY wiegandChanged)
    Q_PROPERTY(QString successMessage READ successMessage WRITE setSuccessMessage NOTIFY successMessageChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage WRITE setFailureMessage NOTIFY failureMessageChanged)

public:
    Q_INVOKABLE explicit CardReaderHEX(QObject *parent = nullptr);

    bool checksum() const { return m_checksum; }
    bool wiegand() const { return m_wiegand; }
    QString successMessage() const { return m_successMessage; }
    QString failureMessage() const { return m_failureMessage; }

signals:
    void buttonPressed();
    void received(QByteArray data);
    void sent(QByteArray data);
    void checksumChanged(bool arg);
    void wiegandChanged(bool arg);
    void successMessageChanged(QString successMessage);
    void failureMessageChanged(QString failureMessage);

public slots:
    void blink();
    void identify();
    void bell();
    void acceptOld();
    void refuseOld();
    void execute(QByteArray cmd);
    void readOld(QByteArray data);
    virtual void read(QByteArray data);
    virtual void write(QByteArray data);
    void setChecksum(bool arg);
    void setWiegand(bool arg);
    void unlock();
    void setSuccessMessage(QString successMessage);
    void setFailureMessage(QString failureMessage);
    void onSuccess() override;
    void onFailure() override;

private:
    void cardCommand(const QByteArray &payload);

    bool m_checksum = true;
    bool m_wiegand = false;
    QString m_successMessage = QStringLiteral("si");
    QString m_failureMessage = QStringLiteral("zr");
    HexCardText::OldFraming m_old;
};
