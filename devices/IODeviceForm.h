#pragma once

#include <QPointer>
#include <QWidget>

namespace Ui {
class IODeviceForm;
}
class QTimer;

// A small panel for any port or device: two lamps flash while the object
// receives or sends bytes, and a button opens the traffic monitor for it.
// Any object with received(QByteArray)/sent(QByteArray) can be shown.
class IODeviceForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit IODeviceForm(QWidget *parent = nullptr);
    ~IODeviceForm() override;

    // A lamp stays lit this long after the last chunk.
    static constexpr int lampMs = 100;

    QObject *viewee() const { return m_viewee; }

public slots:
    void rxStart();
    void rxStop();
    void txStart();
    void txStop();
    void setViewee(QString viewee);

private slots:
    void on_toolButton_clicked();

private:
    QString darkLamp() const;

    Ui::IODeviceForm *ui;
    QPointer<QObject> m_viewee;
    QTimer *m_rxTimer;
    QTimer *m_txTimer;
};
