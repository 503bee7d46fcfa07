#pragma once

#include "PortInterface.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

namespace Ui {
class IODeviceMonitorForm;
}

// Live view of one byte-stream component's traffic, with two input lines
// that send typed bytes towards the device (`write`) or as if the device
// had sent them (`read`).
class IODeviceMonitorForm : public QWidget, public PortInterface
{
    Q_OBJECT
    Q_INTERFACES(PortInterface)

public:
    Q_INVOKABLE explicit IODeviceMonitorForm(QWidget *parent = nullptr);
    ~IODeviceMonitorForm() override;

    Q_INVOKABLE void attachDevice(QObject *device);
    QObject *device() const { return m_device; }

    // The upper line's escapes: \\ \r \n \t and \xHH.
    static QByteArray replaceEscapes(const QByteArray &text);
    // Applies a line-end mode: 0 CRLF, 1 CR, 2 LF, 3 HEX, 4 as typed.
    static QByteArray applyMode(const QByteArray &bytes, int mode);

    // Chunks of one direction closer than this stay on one line.
    static constexpr int lineGapMs = 100;

signals:
    void received(const QByteArray &data) override;
    void sent(const QByteArray &data) override;
    void logData(QString text);

public slots:
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;
    void setIODevice(QString path);
    void on_write_returnPressed();
    void on_read_returnPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showChunk(const QByteArray &data, bool received);

    Ui::IODeviceMonitorForm *ui;
    QPointer<QObject> m_device;
    QDateTime m_lastReadTime;
    bool m_lastWasSent = false;
    QString m_lastWriteText;
    QString m_lastReadText;
};
