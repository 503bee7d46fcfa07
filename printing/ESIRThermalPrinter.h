#pragma once

#include "DocumentPrinter.h"
#include "TicketPrinter.h"

class Document;
class DocumentItem;

// The receipt of the Serbian sales data controller: the controller's own
// receipt text, kept by the fiscalizer in a journal file per document,
// printed line by line with the verification QR code and our additions.
// The receipt can also go out as one picture of the mirror.
class ESIRThermalPrinter : public TicketPrinter, public DocumentPrinter
{
    Q_OBJECT
    Q_INTERFACES(DocumentPrinter)

public:
    Q_INVOKABLE explicit ESIRThermalPrinter(QObject *parent);
    Q_INVOKABLE ESIRThermalPrinter();

    void print(Document *document, bool silent) override;

    // The first journal file of a fiscal id; the printer itself looks the
    // document's file up by its invoice number among the counter's files.
    static QString journalPath(int fiscalId);
    // One line of an advance invoice: 40 columns, the total at the right.
    static QString itemLine(DocumentItem *line);
    // The picture of the mirror as the receipt would print it.
    QImage mirrorPicture();

public slots:
    void fontTest();

private:
    // The journal receipt's bytes; false (and lastError) when there is none.
    bool journalReceipt(Document *document, QByteArray *out);
    QByteArray journalLines(Document *document, const QStringList &lines);
    void dropLastMirrorCharacter();
};
