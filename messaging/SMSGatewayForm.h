#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QVBoxLayout;
class SMSGateway;

// A small compose window for one SMS gateway: recipient, text, a counter
// against the gateway's message size and a send button. Bound to its
// gateway by "setViewee(/sms)"; disabled while unbound and while a send is
// under way.
class SMSGatewayForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit SMSGatewayForm(QWidget *parent = nullptr);

    SMSGateway *gateway() const { return m_gateway; }

signals:
    void sendMessage(QString number, QString sms);

public slots:
    void setViewee(QString path);
    void messageSent();
    void messageFailed();

private slots:
    void on_message_textChanged();
    void on_defaultNumber_clicked();
    void on_send_clicked();

private:
    QPushButton *iconButton(const QString &name, const QString &icon);

    QPointer<SMSGateway> m_gateway;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLineEdit *number = nullptr;
    QPushButton *search = nullptr;
    QPushButton *defaultNumber = nullptr;
    QPushButton *settings = nullptr;
    QTextEdit *sms = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *clear = nullptr;
    QLabel *count = nullptr;
    QPushButton *send = nullptr;
};
