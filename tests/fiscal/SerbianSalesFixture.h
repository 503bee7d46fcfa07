#pragma once

#include "DocumentFixture.h"

#include <QList>
#include <QString>

class Document;

// Documents of a Serbian installation on a fresh SQLite database: the data
// of DocumentFixture and
//
//   taxes          11 20 % label Ђ, 12 10 % label Е, 13 0 % label Г,
//                  14 5 % label Ф (no advance item name), 15 18 % label Ђ
//                  (the controller says 20 % for Ђ)
//   items          21 "Mleko" tax 11, 100.00, "l", barcode 8600000000017;
//                  22 "Hleb" tax 12, 50.00; 23 "Knjiga" tax 13, 30.00;
//                  24 "Usluga" tax 14, 10.00; 25 "Pogresna stopa" tax 15
//   identity type  1 code "10"
//   subjects       5 "Kupac d.o.o." 123456789 (identity 1), 6 "Prodavac"
//                  987654321 (identity 1)
//   document types 9 "DEPOZIT" (fiscal 1), 13 "AVANSNI RAČUN",
//                  16 "RAČUN OBUKE", 17 "KOPIJA RAČUNA" (fiscal 3)
//   payment types  5 instant payment (fiscal 7), 6 other cashless
//                  (fiscal 8), 7 paid by advance (fiscal -1)
class SerbianSalesFixture : public DocumentFixture
{
public:
    SerbianSalesFixture();
    bool isValid() const { return m_valid; }

    struct Line {
        int item;
        double quantity;
        double price;
    };
    struct Pay {
        int type;
        double amount;
    };

    // A completed document of the type by user 7 ("Marko"), its lines
    // added as given (not merged) and its payments; owned by the caller.
    static Document *document(int typeId, const QList<Line> &lines, const QList<Pay> &payments);
    // Adds a relation of the layer with its name and version.
    static void relate(Document *document, const QString &layer, const QString &name, qint64 version);

private:
    bool m_valid = false;
};
