/*
 * Turns the text of the search line into an item and a quantity. resolve() drops what follows a
 * ';', splits off a quantity before '*' and passes the rest to lookUp(), which tries barcode, code
 * and part number in that order, as far as m_searchType switches them on. Everything learned on
 * the way gathers in one Outcome. A Found outcome may still carry a message about an unusable
 * quantity, so its kind alone does not mean the line can be added. resolve() does not remove the
 * pay suffix; takePaySuffix() has to run first, or the suffix is searched as part of the code.
 */
#include "SearchLineParser.h"

#include "Item.h"
#include "ItemBarcode.h"
#include "ItemBarcodeModel.h"
#include "ItemModel.h"
#include "LineArithmetic.h"
#include "TypedNumber.h"

#include <QDebug>
#include <QStringList>

#include <cmath>

bool SearchLineParser::isLineQuantity(double quantity)
{
    return LineArithmetic::isLineQuantity(quantity);
}

bool SearchLineParser::readQuantity(const QString &text, double *quantity)
{
    // On failure *quantity is left as it was, so the caller decides what an unreadable number
    // means.
    bool ok = false;
    const double value = TypedNumber::read(text, &ok);
    if (!ok || !isLineQuantity(value))
        return false;
    *quantity = value;
    return true;
}

bool SearchLineParser::searchKind(int index) const
{
    // Each position is a switch: 0 for barcode, 1 for code, 2 for part number. "101" skips the
    // code search, and a string that is too short counts as off.
    return index < m_searchType.size() && m_searchType.at(index) == QLatin1Char('1');
}

bool SearchLineParser::hasSearchKind() const
{
    return m_searchType.contains(QLatin1Char('1'));
}

bool SearchLineParser::endsWithPaySuffix(const QString &text) const
{
    // Every text ends with an empty string, so without the first test an unset suffix would match
    // any input.
    return !m_autoPayCash.isEmpty() && text.endsWith(m_autoPayCash, Qt::CaseSensitive);
}

bool SearchLineParser::takePaySuffix(QString &search) const
{
    if (!endsWithPaySuffix(search))
        return false;
    search.chop(m_autoPayCash.size());
    return true;
}

bool SearchLineParser::isWeighted(const QString &search)
{
    return (search.size() == 12 || search.size() == 13)
           && (search.startsWith(QLatin1String("28")) || search.startsWith(QLatin1String("29")));
}

double SearchLineParser::weightedQuantity(const QString &search)
{
    bool ok = false;
    // The five characters from index 7 hold the amount. "2812345015004" gives "01500", which is
    // 1.5 under prefix 28 and 1500 under prefix 29. Text that is no number gives 0, which
    // resolve() then reports as a wrong quantity.
    const int value = search.mid(7, 5).toInt(&ok, 10);
    const double quantity = ok ? value : 0;
    return search.startsWith(QLatin1String("28")) ? quantity / 1000.0 : quantity;
}

Item *SearchLineParser::findItem(int id) const
{
    // The cast is unchecked, so the rows of ItemModel have to be Item objects.
    return static_cast<Item *>(ItemModel::instance()->rowsById.value(id));
}

Item *SearchLineParser::findByColumn(const char *column, const QString &text) const
{
    // The item model indexes code and part number, so a scan stays quick
    // with a large catalogue.
    return ItemModel::instance()->find(QLatin1String(column), text);
}

SearchLineParser::Outcome SearchLineParser::resolve(QString search, const QString &lineText) const
{
    Outcome outcome;

    const QStringList ignored = search.split(QLatin1Char(';'));
    if (ignored.size() >= 2) {
        qDebug() << "Igrnorisan tekst u pretrazi " << search.mid(search.indexOf(QLatin1Char(';')));
        search = ignored.first();
    }

    // "2*123" means quantity 2 of 123, while "2*3*123" makes three parts and is refused. A
    // quantity typed here takes precedence over one waiting in lineText.
    const QStringList parts = search.split(QLatin1Char('*'));
    if (parts.size() > 2) {
        outcome.message = QStringLiteral("Nepravilan unos ") + search + QStringLiteral(" znak '*' se koristi za kolicinu");
        return outcome;
    }
    if (parts.size() == 2) {
        // A quantity that is no number, is out of the line's range or
        // rounds to nothing is a typing error, not a request for a line.
        if (!readQuantity(parts.first(), &outcome.quantity)) {
            outcome.message = QStringLiteral("Nepravilan unos kolicine ") + parts.first();
            return outcome;
        }
        search = parts.at(1);
    } else if (lineText.endsWith(QLatin1Char('*'))) {
        // A quantity typed into the line before a reader sent the code; an
        // unusable one goes on as 0, which the found item then refuses.
        if (!readQuantity(lineText.left(lineText.size() - 1), &outcome.quantity)) {
            outcome.quantity = 0;
            outcome.notice = search + QStringLiteral("; Nepravilan unos kolicine");
        }
    }

    // Stored once the ';' text and the quantity are gone, so the caller sees what was really
    // searched. It can be empty even for typed input, as with "2*".
    outcome.search = search;
    if (search.isEmpty()) {
        outcome.message = QStringLiteral("Niste unijeli sifru/barkod");
        return outcome;
    }

    // A false return means lookUp() has already written its own message, which the general "not
    // found" one below must not replace.
    if (!lookUp(search, outcome))
        return outcome;

    if (!outcome.item) {
        outcome.kind = Outcome::NotFound;
        outcome.message = search + QStringLiteral("; Artikal nije pronadjen");
        return outcome;
    }

    // Set before the quantity is checked: the item is known even when its quantity is refused.
    outcome.kind = Outcome::Found;
    qDebug() << "Pronadjen artikal " << outcome.item->id() << outcome.item->name();
    // A barcode's units times the typed quantity may leave the range too.
    if (outcome.quantity <= 0 || !isLineQuantity(outcome.quantity))
        outcome.message = QStringLiteral("Neispravna kolicina ") + QString::number(outcome.quantity, 'f', 2);
    return outcome;
}

// False when the search must stop with the outcome's message; otherwise
// the outcome holds the item found, or none.
bool SearchLineParser::lookUp(const QString &search, Outcome &outcome) const
{
    // The barcode goes first because its row can also change the quantity, which the later
    // searches never do.
    if (searchKind(0)) {
        qDebug() << "Pretraga po barkodu " << search;
        ItemBarcodeModel *barcodes = ItemBarcodeModel::instance();
        if (const ItemBarcode *row = barcodes->find(QStringLiteral("barcode"), search)) {
            qDebug() << "Pronadjen barkod " << row;
            const int itemId = row->value(QStringLiteral("item_id")).toInt();
            outcome.item = findItem(itemId);
            if (!outcome.item) {
                outcome.message = QStringLiteral("; Barkod pronadjen, nepoznat artikal ") + QString::number(itemId);
                return false;
            }
            // A typed 2 with a barcode row for 6 units gives 12. The product is checked against
            // the line's range only back in resolve().
            outcome.quantity *= row->value(QStringLiteral("quantity")).toDouble();
            return true;
        }
        if (isWeighted(search)) {
            // The amount inside the barcode replaces a typed quantity instead of multiplying it.
            outcome.quantity = weightedQuantity(search);
            const QString code = search.mid(2, 5);
            // The amount differs from label to label, so the row is stored with zeros in its
            // place: "2812345015004" is looked up as "281234500000", 12 characters without the
            // last digit. The quantity of that row is not used.
            const QString pattern = search.left(7) + QStringLiteral("00000");
            if (const ItemBarcode *row = barcodes->find(QStringLiteral("barcode"), pattern)) {
                qDebug() << "Prepoznat tezinski barkod " << search;
                const int itemId = row->value(QStringLiteral("item_id")).toInt();
                outcome.item = findItem(itemId);
                if (!outcome.item) {
                    outcome.message = QStringLiteral("Barkod (tezinski) pronadjen, nepoznat artikal ") + QString::number(itemId);
                    return false;
                }
                return true;
            }
            // With no such row, the five characters after the prefix, 12345 in that example, are
            // tried as an item code.
            outcome.item = findByColumn("code", code);
            if (outcome.item) {
                qDebug() << "Prepoznata šifra artikla iz barkoda " << code;
                return true;
            }
            qWarning() << "Za težinski barkod " + search + ", nije pronađena šifra " + code;
        }
    }
    if (searchKind(1)) {
        qDebug() << "Pretraga po šifri " << search;
        outcome.item = findByColumn("code", search);
        if (outcome.item)
            return true;
    }
    if (searchKind(2)) {
        qDebug() << "Pretraga po kataloskom broju " << search;
        outcome.item = findByColumn("part_number", search);
    }
    // True even with no item, which resolve() turns into NotFound.
    return true;
}
