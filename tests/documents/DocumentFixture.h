#pragma once

#include "DocumentFactory.h"
#include "LinesFixture.h"

#include <QObject>

class Document;

// Gives new documents what the point-of-sale core gives them: the first
// type, now as issue date, status "open", the active mask.
class TestDocumentFactory : public QObject, public DocumentFactory
{
    Q_OBJECT
    Q_INTERFACES(DocumentFactory)

public:
    void initDocument(Document *document) override;
    int initialised = 0;
};

// Documents on a fresh database: the master data of LinesFixture and
//
//   document types  1 "Račun" invoice (code 1, item 1, payment 1, stock -1)
//                   2 "Avans" invoice sharing code 1; 4 "Ponuda" estimate
//                   (payment 0); 5 "Nalog" with customer and contact 4;
//                   11 "Narudžba" order (code 0)
//   payment types   1 Gotovina (fiscal 0), 2 Kartica (fiscal 2),
//                   3 Virman (fiscal 4, installment, client),
//                   4 Ček (fiscal 3, contact)
//   subjects        1 "Prodavnica" code P01 (store), 2 "Kupac" type 2,
//                   3 "Firma" type 4
//   shift 1, fiscal period 1 (open), delivery type 1 "Kurir",
//   city 1 "Podgorica", option 1 "Reklamacija" (type 1)
//
// One factory is registered for the whole test run.
class DocumentFixture : public LinesFixture
{
public:
    explicit DocumentFixture(DbFixture::Engine engine);
    ~DocumentFixture();

    bool isValid() const { return m_valid; }
    bool exec(const QString &sql) { return master().exec(sql); }
    bool execOne(const QString &sql) { return master().execOne(sql); }
    QStringList cli(const QString &sql) const;

    static TestDocumentFactory *factory();
    static void resetModels();
    // A sale: lines of item 2 (2.50) × 2 and item 1 (12.10) × 1, a cash
    // payment of 17.10 received 20.
    static Document *sale();

private:
    bool m_valid = false;
};

#define DOCUMENT_FIXTURE(var)                                                 \
    if (DbFixture::engineOfRow() == DbFixture::Mysql)                         \
        REQUIRE_MYSQL();                                                      \
    DocumentFixture var(DbFixture::engineOfRow());                            \
    QVERIFY2(var.isValid(), qPrintable(var.error()))
