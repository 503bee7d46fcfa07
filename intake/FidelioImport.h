#pragma once

#include "FiscalImport.h"

#include <QByteArray>
#include <QMap>
#include <QString>

class QDomElement;

// The adapter of a hotel property-management system that posts an XML
// document (root `FidelioFiscal`) over HTTP and reads an XML status back in
// the HTTP response this adapter writes itself. An HTTP request arriving in
// pieces is put together before it is read (by its Content-Length or, without
// one, by the document's closing tag); bytes without an HTTP head are read
// as they came.
//
// The status carries the receipt number the printer gave; a bill of 0 is
// not printed and is answered as an error, never as printed.
class FidelioImport : public FiscalImport
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit FidelioImport(QObject *parent = nullptr);

    // What one request may grow to while it is put together.
    static constexpr int maxRequestSize = 1024 * 1024;
    // The built-in sample request that testRead() reads.
    static const QString &sampleRequest();

public slots:
    void receiptCompleted() override;
    void receiptFailed() override;
    void read(QByteArray data) override;
    void addPayment(int code, int fiscalType);
    void writeHtml(QByteArray body);
    void testRead();

private:
    enum Take { Wait, Ready, Dropped };
    Take takeRequest(QByteArray &buffer, QByteArray *request);
    void readRequest(const QByteArray &request);
    bool readRecords(const QDomElement &root);
    bool checkTotals();
    void fail(const QString &error);

    // Bytes of a request not yet complete, by client (null: the shared
    // channel).
    QMap<QObject *, QByteArray> m_buffers;
};
