/*
 * Asks for a user name and then a password through one dialog, which is set up anew for each of
 * the two steps. Cancelling the first step ends the question and keeps the name stored before.
 */
#include "RootLogin.h"

#include <QInputDialog>
#include <QLineEdit>

RootLogin::RootLogin()
    : m_dialog(new QInputDialog(nullptr, Qt::WindowStaysOnTopHint))
{
    m_dialog->setObjectName(QStringLiteral("RootLogin"));
    m_dialog->setWindowTitle(QStringLiteral("MySQL Server: prijava root korisnika"));
    m_dialog->setOkButtonText(QStringLiteral("potvrdi"));
    m_dialog->setCancelButtonText(QStringLiteral("odustani"));
    m_dialog->setInputMode(QInputDialog::TextInput);
}

RootLogin::~RootLogin()
{
    // The dialog has no parent that would delete it.
    delete m_dialog;
}

bool RootLogin::ask()
{
    m_dialog->setLabelText(QStringLiteral("Unesi korisnicko ime"));
    m_dialog->setTextEchoMode(QLineEdit::Normal);
    m_dialog->setTextValue(m_userName);
    if (m_dialog->exec() != QDialog::Accepted)
        return false;
    m_userName = m_dialog->textValue();

    m_dialog->setLabelText(QStringLiteral("Unesi loziknu"));
    m_dialog->setTextEchoMode(QLineEdit::Password);
    m_dialog->setTextValue(QString());
    const bool accepted = m_dialog->exec() == QDialog::Accepted;
    m_password = m_dialog->textValue();
    // The dialog outlives the call, so the typed password is cleared from its field once copied.
    m_dialog->setTextValue(QString());
    return accepted;
}
