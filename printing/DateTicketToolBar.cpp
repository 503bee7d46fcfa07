/*
 * Asks for a comment and then sends one ticket to the named printer object as a fixed series of
 * calls, from opening to closing. setItem and setPrinter supply the state that printTicket reads,
 * and ticketCode builds the code by appending checkLetter's result to the very text it was
 * computed from.
 */
#include "DateTicketToolBar.h"

#include "Object.h"
#include "TimeSource.h"

#include <QAction>
#include <QDebug>
#include <QIcon>
#include <QInputDialog>
#include <QLineEdit>
#include <QMetaObject>

DateTicketToolBar::DateTicketToolBar(QWidget *parent)
    : QToolBar(parent)
{
    setUp();
}

DateTicketToolBar::DateTicketToolBar()
    : QToolBar(nullptr)
{
    setUp();
}

void DateTicketToolBar::setUp()
{
    m_action = addAction(QIcon(QStringLiteral(":/RES/barcode.png")), tr("Barcode Ulaznica"));
    connect(m_action, &QAction::triggered, this, &DateTicketToolBar::printTicket);
    connect(this, &QObject::objectNameChanged, this, &QWidget::setWindowTitle);
    connect(this, &QObject::objectNameChanged, m_action, &QAction::setToolTip);
}

void DateTicketToolBar::setItem(QString arg)
{
    if (m_item == arg)
        return;
    m_item = arg;
    emit itemChanged(arg);
}

void DateTicketToolBar::setPrinter(QString arg)
{
    if (m_printer == arg)
        return;
    // A name that finds no object is refused: the previous printer stays and no signal goes out.
    if (!Object::findObject(arg)) {
        qCritical() << objectName() << "nije pronadjen stampac" << arg;
        return;
    }
    m_printer = arg;
    emit printerChanged(arg);
}

// Four bits give 0 to 15, so the letter lies between 'A' and 'P': "12" gives 1 ^ 2 = 3, hence 'D'.
QChar DateTicketToolBar::checkLetter(const QString &text)
{
    int x = 0;
    for (const QChar c : text) {
        if (c.unicode() < 256)
            x ^= c.unicode() & 15;
    }
    return QChar(65 + x);
}

QString DateTicketToolBar::ticketCode(const QString &item, const QDateTime &issued)
{
    const QString code = item + issued.toString(QStringLiteral("yyMMddhhmm"));
    return code + checkLetter(code);
}

void DateTicketToolBar::printTicket()
{
    bool accepted = false;
    const QString comment = QInputDialog::getText(this, tr("Barcode ulaznica"), tr("Komentar:"),
                                                  QLineEdit::Normal, QString(), &accepted);
    // Looked up after the dialog, because its event loop may run long enough for the printer
    // object to go away.
    QObject *device = Object::findObject(m_printer);
    if (!accepted || !device)
        return;

    // The minute is taken once the dialog is closed, so typing the comment is not charged as time
    // spent.
    const QString code = ticketCode(m_item, TimeSource::now());
    qDebug() << objectName() << "generisana ulaznica T" + code;

    Object::invoke(device, QStringLiteral("test()"));
    Object::invoke(device, QStringLiteral("openTicket()"));
    // The comment is the cashier's free text: handed over as a value, so a
    // comma or a parenthesis in it cannot change which call is made.
    if (!QMetaObject::invokeMethod(device, "printTicketText", Qt::AutoConnection, Q_ARG(QString, comment)))
        qCritical() << objectName() << "printTicketText" << "not invoked on" << m_printer;
    Object::invoke(device, QStringLiteral("barCode(T%1,51)").arg(code));
    Object::invoke(device, QStringLiteral("closeTicket()"));
}
