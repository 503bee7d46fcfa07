#pragma once

#include "LineArithmetic.h"

#include <QString>

class Item;

// Reads one entry of the sales screen's search line: an optional quantity
// before '*', text after ';' ignored, weighted-item barcodes ("28"/"29"),
// then barcode, code and part-number look-ups in the process-wide models.
// It knows nothing of the screen, so the grammar can be checked alone.
class SearchLineParser
{
public:
    struct Outcome
    {
        // Stop: a message and no item. NotFound: nothing matched (the
        // message is critical). Found: `item` with `quantity`; a quantity
        // of 0 or less carries its refusal in `message`.
        enum Kind { Stop, NotFound, Found };
        Kind kind = Stop;
        Item *item = nullptr;
        double quantity = 1;
        QString message;
        // A warning on the way that does not stop the search.
        QString notice;
        QString search; // the text that was looked up
        bool clearLine = true;
    };

    void setSearchType(const QString &searchType) { m_searchType = searchType; }
    QString searchType() const { return m_searchType; }
    void setAutoPayCash(const QString &suffix) { m_autoPayCash = suffix; }

    // Whether the search kind at `index` (0 barcode, 1 code, 2 part number)
    // is switched on; a missing character counts as off.
    bool searchKind(int index) const;
    bool hasSearchKind() const;
    // Cuts the pay-and-close suffix off the end; true when it was there.
    bool takePaySuffix(QString &search) const;
    bool endsWithPaySuffix(const QString &text) const;

    // The entry after the suffix was taken off; `lineText` is what the
    // search line shows at that moment (a trailing '*' there is a quantity).
    Outcome resolve(QString search, const QString &lineText) const;

    // The largest quantity a line holds.
    static constexpr double maxQuantity = LineArithmetic::maxQuantity;
    // A typed quantity: a finite number that stays within the line's range
    // and does not round to nothing at the line's three decimals (signs are
    // left to the caller). False for anything else, never a silent 0 or a
    // value cut down to the range.
    static bool readQuantity(const QString &text, double *quantity);
    static bool isLineQuantity(double quantity);

    // A weighted barcode: 12 or 13 characters beginning "28" or "29".
    static bool isWeighted(const QString &search);
    // Characters 7-11 read as an integer: thousandths for "28", units for "29".
    static double weightedQuantity(const QString &search);

private:
    Item *findItem(int id) const;
    Item *findByColumn(const char *column, const QString &text) const;
    bool lookUp(const QString &search, Outcome &outcome) const;

    QString m_searchType = QStringLiteral("110");
    QString m_autoPayCash;
};
