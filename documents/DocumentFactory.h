#pragma once

#include <QtPlugin>

class Document;

// What gives a new document its defaults (type, issue date, status, active
// mask). The point-of-sale core implements it; the first factory built is
// the process-wide one that documents without a factory parent ask.
class DocumentFactory
{
public:
    DocumentFactory();
    virtual ~DocumentFactory();

    virtual void initDocument(Document *document) = 0;

    // The registered factory; null while none exists.
    static DocumentFactory *instance();
};

Q_DECLARE_INTERFACE(DocumentFactory, "DocumentFactory")
