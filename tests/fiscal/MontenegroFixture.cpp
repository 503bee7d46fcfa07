/*
 * Adds three document types to the base fixture's SQLite database, logs a user in, and builds
 * closed sales and cash documents with a chosen issue time. The builders and logIn() are static
 * and work on shared state, so a fixture has to exist before they are used.
 */
#include "MontenegroFixture.h"

#include "Document.h"
#include "Fiscal.h"
#include "User.h"

namespace {

// The ids are written out so that tests can name a type by its number, as cash() expects.
const char *const typeData = R"(
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (3, 'Povrat', 'refund', NULL, 0, 0, 1, 1, 1, 5, 0, 1, 1);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (9, 'Depozit', 'deposit', NULL, 0, 0, 0, 0, 0, 9, 0, 1, 1);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (10, 'Kraj dana', 'withdraw', NULL, 0, 0, 0, 0, 0, 10, 0, 1, 1)
)";

} // namespace

MontenegroFixture::MontenegroFixture()
    : DocumentFixture(DbFixture::Sqlite)
{
    // A failed insert is only logged; the constructor goes on to log the user in.
    if (isValid() && !exec(QString::fromUtf8(typeData)))
        qWarning("document types not added");
    logIn();
}

void MontenegroFixture::logIn()
{
    User *user = User::current();
    // The current user is shared, so values left by an earlier test are cleared first. The hash is
    // made from the same text as the password; change both together.
    user->clearValues();
    user->setId(5);
    user->setUsername(QStringLiteral("pera"));
    user->setPassword(QStringLiteral("tajna"));
    user->setValue(QStringLiteral("password_hash"), User::hashPassword(QStringLiteral("tajna")));
}

Document *MontenegroFixture::invoice(int number, const QDateTime &issued)
{
    Document *document = sale();
    document->setTypeId(1);
    document->setCompanyId(1);
    document->setNumber(number);
    document->setIssueDate(issued);
    document->setStatus(QStringLiteral("ok"));
    return document;
}

Document *MontenegroFixture::cash(int type, double amount, const QDateTime &issued)
{
    auto *document = new Document;
    document->setTypeId(type);
    document->setCompanyId(1);
    document->setNumber(1);
    document->setIssueDate(issued);
    document->setStatus(QStringLiteral("ok"));
    document->fiscal()->setAmount(amount);
    // The fiscal row gets the same time as the document itself.
    document->fiscal()->setIssueDate(issued);
    return document;
}
