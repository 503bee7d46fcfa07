#pragma once

class Document;
class DocumentPrinter;
class OpenDocumentModel;
class QObject;
class QString;

// What the back-office screens ask of the point-of-sale core: the
// process-wide PosCore, or a stand-in set by hand that offers the same
// slots and signals (a host embedding the screens, the tests).
class PosLink
{
public:
    // Null when the installation has no core.
    static QObject *core();
    // Takes precedence over the factory (tests, embedding hosts).
    static void setCore(QObject *core);

    static OpenDocumentModel *openDocuments();
    static Document *currentDocument();
    // Null when the core names no printer or the component is not one.
    static DocumentPrinter *documentPrinter();
    // False, with the till's reason in *error, when the sale has no fiscal
    // result afterwards (refused, not answered, not issued).
    static bool fiscalizeDocument(Document *document, QString *error = nullptr);
    // True once the core recorded the deposit or withdrawal; otherwise
    // error says why (the core's lastError, or that there is no core).
    // `notice`, when given, takes what the core has to tell of a success
    // (a deposit the device confirmed only when asked again).
    static bool startFiscalPeriod(double deposit, QString *error, QString *notice = nullptr);
    static bool stopFiscalPeriod(double withdraw, QString *error, QString *notice = nullptr);
    static int storeId();
};
