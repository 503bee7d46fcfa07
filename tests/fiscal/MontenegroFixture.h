#pragma once

#include "DocumentFixture.h"

#include <QDateTime>
#include <QString>

class Document;

// A Montenegrin till on a fresh SQLite database: the documents fixture with
// the cash deposit (9), withdrawal (10) and refund (3) types, the seller's
// subject as company, and user 5 "pera" logged in for the central server.
class MontenegroFixture : public DocumentFixture
{
public:
    MontenegroFixture();

    // The fixture's sale (17.10), closed: status "ok", company 1, the number
    // and issue date given.
    static Document *invoice(int number, const QDateTime &issued);
    // A cash document of type 9 or 10 without lines, its amount in the
    // fiscal row as the fiscal period puts it there.
    static Document *cash(int type, double amount, const QDateTime &issued);
    static void logIn();
};
