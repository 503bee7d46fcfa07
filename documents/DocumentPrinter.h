#pragma once

#include <QObject>

class Document;

// A component that prints a whole document on its own device. It lives
// here, beside the document, so that the point-of-sale core (which builds
// before the printer drivers) can hold one and call it.
//
// silent true prints at once; false shows the receipt preview first and
// prints only when the user confirms it.
class DocumentPrinter
{
public:
    virtual ~DocumentPrinter() = default;
    virtual void print(Document *document, bool silent) = 0;
};

Q_DECLARE_INTERFACE(DocumentPrinter, "pelkari.DocumentPrinter")
