/*
 * Builds the SMS compose form in code and drives one gateway through signals. The form starts
 * disabled and setViewee() binds a gateway and enables it. A send disables the form and emits
 * sendMessage, which is connected to the gateway's slot; the gateway answers with messageSent or
 * messageFailed, and either one enables the form again. The bound gateway is the shared state that
 * the editing slots check first.
 */
#include "SMSGatewayForm.h"

#include "Object.h"
#include "SMSGateway.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

SMSGatewayForm::SMSGatewayForm(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SMSGatewayForm"));
    setWindowTitle(QStringLiteral("SMS"));
    setWindowIcon(QIcon(QStringLiteral(":/RES/sms.png")));
    resize(280, 353);

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // Made without a parent, as the form already has its top-level layout; addLayout() later hands
    // this one over to it.
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    number = new QLineEdit(this);
    number->setObjectName(QStringLiteral("number"));
    number->setMinimumHeight(32);
    QFont numberFont = number->font();
    numberFont.setPointSize(10);
    numberFont.setBold(true);
    number->setFont(numberFont);
    number->setAlignment(Qt::AlignCenter);
    horizontalLayout->addWidget(number);
    search = iconButton(QStringLiteral("search"), QStringLiteral(":/RES/Search.png"));
    defaultNumber = iconButton(QStringLiteral("defaultNumber"), QStringLiteral(":/RES/revert.png"));
    settings = iconButton(QStringLiteral("settings"), QStringLiteral(":/RES/Settings.png"));
    horizontalLayout->addWidget(search);
    horizontalLayout->addWidget(defaultNumber);
    horizontalLayout->addWidget(settings);
    verticalLayout->addLayout(horizontalLayout);

    sms = new QTextEdit(this);
    sms->setObjectName(QStringLiteral("sms"));
    QFont smsFont = sms->font();
    smsFont.setPointSize(10);
    sms->setFont(smsFont);
    // Set before textChanged is connected below; otherwise this notice would run
    // on_message_textChanged() with no gateway and log an error.
    sms->setHtml(QStringLiteral("<span style=\"font-size:8pt;\">Nije dodijeljen SMS Gateway</span>"));
    verticalLayout->addWidget(sms);

    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    clear = iconButton(QStringLiteral("clear"), QStringLiteral(":/RES/Erase.png"));
    horizontalLayout_2->addWidget(clear);
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    count = new QLabel(QStringLiteral("0/0"), this);
    count->setObjectName(QStringLiteral("count"));
    horizontalLayout_2->addWidget(count);
    send = iconButton(QStringLiteral("send"), QStringLiteral(":/RES/Forward.png"));
    horizontalLayout_2->addWidget(send);
    verticalLayout->addLayout(horizontalLayout_2);

    setEnabled(false);

    connect(clear, &QPushButton::clicked, sms, &QTextEdit::clear);
    // Slots run in the order they were connected: the field is cleared first, then filled with the
    // gateway's number. In the other order the number would be wiped.
    connect(defaultNumber, &QPushButton::clicked, number, &QLineEdit::clear);
    connect(defaultNumber, &QPushButton::clicked, this, &SMSGatewayForm::on_defaultNumber_clicked);
    connect(send, &QPushButton::clicked, this, &SMSGatewayForm::on_send_clicked);
    connect(sms, &QTextEdit::textChanged, this, &SMSGatewayForm::on_message_textChanged);
}

QPushButton *SMSGatewayForm::iconButton(const QString &name, const QString &icon)
{
    auto *button = new QPushButton(this);
    button->setObjectName(name);
    button->setMinimumSize(32, 32);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(32, 32));
    return button;
}

void SMSGatewayForm::setViewee(QString path)
{
    // An unknown path or an object of another type returns early and leaves an existing binding as
    // it was.
    QObject *found = Object::findObject(path, QString());
    if (!found)
        return;
    auto *gateway = qobject_cast<SMSGateway *>(found);
    if (!gateway) {
        qCritical() << objectName() << path << "nije SMS Gateway";
        return;
    }
    // A second binding replaces the first one's connections.
    if (m_gateway) {
        // Three directions are cut: gateway to form, gateway to number field, and form to gateway.
        // If they stayed, binding the same gateway twice would make one click send the message
        // twice.
        m_gateway->disconnect(this);
        m_gateway->disconnect(number);
        disconnect(m_gateway);
    }
    m_gateway = gateway;
    // Must follow the assignment of m_gateway: clearing the notice fires textChanged, and that
    // slot needs the gateway to show a count such as "0/160".
    sms->clear();
    setEnabled(true);
    number->setText(gateway->defaultNumber());
    connect(gateway, &SMSGateway::defaultNumberChanged, number, &QLineEdit::setText);
    connect(gateway, &SMSGateway::messageSent, this, &SMSGatewayForm::messageSent);
    connect(gateway, &SMSGateway::messageFailed, this, &SMSGatewayForm::messageFailed);
    connect(this, &SMSGatewayForm::sendMessage, gateway, &SMSGateway::sendMessage);
}

void SMSGatewayForm::on_message_textChanged()
{
    if (!m_gateway) {
        qCritical() << objectName() << "Nije Postavljen smsGateway";
        return;
    }
    // The count is in UTF-16 units, so a character outside the basic plane counts as two. The size
    // is only shown here; on_send_clicked() does not hold a longer text back.
    count->setText(QStringLiteral("%1/%2").arg(sms->toPlainText().size()).arg(m_gateway->messageSize()));
}

void SMSGatewayForm::on_defaultNumber_clicked()
{
    if (!m_gateway) {
        qCritical() << objectName() << "Nije Postavljen smsGateway";
        return;
    }
    number->setText(m_gateway->defaultNumber());
}

void SMSGatewayForm::on_send_clicked()
{
    // Checked before the form is disabled, since without a send no outcome signal would come to
    // enable it again.
    if (sms->toPlainText().isEmpty())
        return;
    // Disabled before events are processed, so a second click already waiting in the queue cannot
    // start another send. processEvents() then lets the notice be painted before the gateway
    // occupies this thread.
    setEnabled(false);
    count->setText(QStringLiteral("Slanje poruke..."));
    QApplication::processEvents();
    // With the gateway in the same thread this is a direct call, so the outcome slot has already
    // run when emit returns; code added after it would see the finished state.
    emit sendMessage(number->text(), sms->toPlainText());
}

void SMSGatewayForm::messageSent()
{
    // Clearing comes first because it fires textChanged, which writes the character count into the
    // same label and would overwrite the success notice.
    sms->clear();
    count->setText(QStringLiteral("Poruka poslata"));
    // Enabled before the focus is set, as a disabled widget cannot take it.
    setEnabled(true);
    sms->setFocus(Qt::OtherFocusReason);
}

void SMSGatewayForm::messageFailed()
{
    // The text and number are left in place so the user can send them again.
    count->setText(QStringLiteral("Greska slanja poruke..."));
    setEnabled(true);
    sms->setFocus(Qt::OtherFocusReason);
}
