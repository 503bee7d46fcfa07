#pragma once

#include "TextDisplay.h"

class Document;

// The customer display of the point of sale: during a sale the last line's
// description over its unit price and the running total; once the document
// is closed, "Ukupno:" and the total; the idle text each time its line
// comes up. The point-of-sale core shows its current document on the first
// of these in the registry.
class FiscalDisplay : public TextDisplay
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit FiscalDisplay(QObject *parent = nullptr);

    // Called by name by the point-of-sale core, with its current document.
    Q_INVOKABLE void displayDocument(Document *document);

    static QString idleText();

private:
    void displayIdle();
};
