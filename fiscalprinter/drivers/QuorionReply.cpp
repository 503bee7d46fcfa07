/*
 * Turns the register's raw answer bytes into typed values and supplies display texts for status
 * fields and error codes. status() reads fixed byte offsets and keeps whatever a short block still
 * holds, labelling each value through entryText(). taxRate() also works on offsets, while item()
 * and turnover() split text on ';' and return false when a field they need is absent or
 * unreadable. The functions keep no state between calls, so they can run in any order; they share
 * only the small text helpers and the constant name table.
 */
#include "QuorionReply.h"

#include "FieldText.h"

#include <limits>

namespace QuorionReply {

namespace {

// Indexed by key - 50, so the order is the order of the '|' fields in the block. The 14 names must
// stay in step with the upper key 64 in entryText() and the limit of 14 in status().
const char *const extendedNames[] = {
    "Credit Counter",       "Invoice number",        "Last Z Number",           "Last CNF (non fisc.)",
    "Subtotal amount",      "Number of items",       "Taxable 1 Amount (BIG)",  "Tax 1 Amount (IVAG)",
    "Taxable 2 Amount (BIR)", "Tax 2 Amount (IVAR)", "BIA",                     "IVAA",
    "EXEMPT (no taxable amount)", "Power fail flag",
};

// Gives two lowercase digits per byte with leading zeros kept, so the bytes 00 0A become "000a".
QString hexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

QString textUpToZero(const QByteArray &bytes)
{
    // Fixed-width fields may be padded with zero bytes; cutting at the first one keeps the padding
    // out of the text. Without a zero byte the whole field is used.
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

} // namespace

// Up to 46 a key equals the offset of the field's first byte in the status block; from 50 on it is
// 50 plus the position of the extended field. A key without a text, such as 8 or 64, gives an
// empty string.
QString entryText(int key)
{
    switch (key) {
    case 1: return QStringLiteral("Kod greske");
    case 2: return QStringLiteral("Stanje fiskalnog stampaca");
    case 3: return QStringLiteral("Status transakcije");
    case 4: return QStringLiteral("Izvrsena prodaja u tekucoj transakciji");
    case 5: return QStringLiteral("Stanje subtotal-a");
    case 6: return QStringLiteral("Rezim programiranja");
    case 7: return QStringLiteral("ProgNumber");
    case 9: return QStringLiteral("Central Lock");
    case 10: return QStringLiteral("Flag za fiskalni status");
    case 11: return QStringLiteral("Broj racuna");
    case 15: return QStringLiteral("Nefiskalni rezim");
    case 16: return QStringLiteral("Tip Modela");
    case 18: return QStringLiteral("Broj uredjaja");
    case 35: return QStringLiteral("Datum");
    case 46: return QStringLiteral("Vrijeme");
    default:
        if (key >= 50 && key < 64)
            return QString::fromLatin1(extendedNames[key - 50]);
        return QString();
    }
}

// Each length test asks for the last byte of its field, so a field cut off by a short block gets
// no entry, and an empty block gives none at all. Entries are appended in ascending key order.
Status status(const QByteArray &block)
{
    Status s;
    const int n = block.size();
    auto add = [&s](int key, const QVariant &value) { s.entries.append({key, entryText(key), value}); };
    if (n >= 2) {
        // Read unsigned because the codes in errorTexts() go up to 176: byte 0x81 must give 129,
        // not -127.
        s.error = uchar(block.at(1));
        add(1, s.error);
    }
    if (n >= 3) {
        s.state = QString::fromLatin1(block.mid(2, 1));
        add(2, s.state);
    }
    // These four bytes are taken one by one, so a 5-byte block still yields keys 3 and 4. They are
    // signed: 0xFF is reported as -1.
    for (int offset = 3; offset <= 6 && offset < n; ++offset)
        add(offset, int(qint8(block.at(offset))));
    if (n >= 9)
        add(7, hexText(block.mid(7, 2)));
    if (n >= 10)
        add(9, hexText(block.mid(9, 1)));
    if (n >= 11)
        add(10, hexText(block.mid(10, 1)));
    if (n >= 15)
        add(11, hexText(block.mid(11, 4)));
    if (n >= 16)
        add(15, hexText(block.mid(15, 1)));
    if (n >= 18)
        add(16, block.mid(16, 2));
    if (n >= 35) {
        // The entry keeps all 17 raw bytes, padding included; s.serial holds the readable text cut
        // at the first zero byte.
        add(18, block.mid(18, 17));
        s.hasSerial = true;
        s.serial = textUpToZero(block.mid(18, 17));
    }
    if (n >= 46)
        add(35, block.mid(35, 11));
    if (n >= 51) {
        add(46, block.mid(46, 5));
        s.hasClock = true;
        // Date and time are parsed as one run of 16 characters from offset 35: ten for the date,
        // one blank, five for the time. The date entry above therefore includes the blank as its
        // 11th byte. Text that does not fit the format leaves deviceTime invalid although hasClock
        // is true, so check isValid() before using it.
        s.deviceTime = QDateTime::fromString(QString::fromLatin1(block.mid(35, 16)),
                                             QStringLiteral("dd.MM.yyyy HH:mm"));
    }
    if (n >= 53) {
        s.hasExtended = true;
        // The extended text starts at offset 52; byte 51 is not reported.
        const QList<QByteArray> fields = block.mid(52).split('|');
        for (int i = 0; i < fields.size() && i < 14; ++i) {
            int value = 0;
            // An unreadable field counts as 0 instead of being skipped, because later values are
            // identified by position alone. With "3|x|42" the 42 stays at index 2 and key 52,
            // "Last Z Number".
            if (!FieldText::toInt(fields.at(i), &value))
                value = 0;
            s.extended.append(value);
            add(50 + i, value);
        }
    }
    // The receipt number through its hex text, as far as the block holds it.
    const QByteArray number = block.mid(11, qBound(0, n - 11, 4));
    bool ok = false;
    const qulonglong value = number.isEmpty() ? 0 : hexText(number).toULongLong(&ok, 16);
    // The bytes are read most significant first: 00 00 01 2C becomes "0000012c" and then 300. A
    // block without these bytes leaves ok false and gives 0, as does a value above the int range,
    // so 0 means that no usable number was found.
    s.receiptNumber = ok && value <= qulonglong(std::numeric_limits<int>::max()) ? int(value) : 0;
    return s;
}

// Returns false, with both outputs untouched, only when the index byte at offset 5 is missing. The
// register counts rates from 1 and callers get them from 0, so a byte of 0 comes out as -1.
bool taxRate(const QByteArray &buffer, int *index, double *percent)
{
    const int n = buffer.size();
    if (n <= 5)
        return false;
    *index = int(qint8(buffer.at(5))) - 1;
    // The rate is in hundredths of a percent, least significant byte first, from offset 33. Bytes
    // missing at the end count as zero, and with none present the rate is 0. For example D0 07 00
    // is 208 + 7 * 256 = 2000, which gives 20.0 percent.
    quint32 rate = 0;
    if (n >= 36)
        rate = uchar(buffer.at(33)) | uchar(buffer.at(34)) << 8 | quint32(uchar(buffer.at(35))) << 16;
    else if (n == 35)
        rate = uchar(buffer.at(33)) | uchar(buffer.at(34)) << 8;
    else if (n == 34)
        rate = uchar(buffer.at(33));
    *percent = rate / 100.0;
    return true;
}

// Everything is parsed into locals first, so *out is written only when the whole answer is valid.
bool item(const QByteArray &buffer, Item *out)
{
    const QList<QByteArray> fields = buffer.split(';');
    if (fields.size() < 8)
        return false;
    int id = 0;
    int group = 0;
    if (!FieldText::toInt(fields.at(1), &id) || !FieldText::toInt(fields.at(4), &group))
        return false;
    QByteArray name = fields.at(2);
    // The length test stops a single quote character from passing as both the opening and the
    // closing quote.
    if (name.size() < 2 || !name.startsWith('"') || !name.endsWith('"'))
        return false;
    bool ok = false;
    QByteArray priceText = fields.at(7).trimmed();
    priceText.replace(',', '.');
    const double price = priceText.toDouble(&ok);
    if (!ok)
        return false;
    out->id = id;
    out->name = textUpToZero(name.mid(1, name.size() - 2));
    // The tax group is counted from 1 in the answer and from 0 here, matching the index from
    // taxRate().
    out->taxGroup = group - 1;
    out->price = price;
    return true;
}

// The two results separate three cases: true means the amount was read, false with *lineFound set
// means the line was there but unusable, and false without it means no such line came. *amount
// changes only on success.
bool turnover(const QByteArray &buffer, double *amount, bool *lineFound)
{
    *lineFound = false;
    for (const QByteArray &line : buffer.split('\n')) {
        // Only the first line with this prefix decides; if it is malformed, later ones are not
        // tried.
        if (!line.startsWith("1;1;1;1;1;"))
            continue;
        *lineFound = true;
        const QList<QByteArray> fields = line.split(';');
        // The amount is the ninth field, index 8, so "1;1;1;1;1;a;b;c;150,25" gives 150.25.
        // trimmed() also drops a carriage return left by splitting on '\n'.
        if (fields.size() <= 8)
            return false;
        QByteArray text = fields.at(8).trimmed();
        text.replace(',', '.');
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok)
            return false;
        *amount = value;
        return true;
    }
    return false;
}

// The codes have gaps, such as 26, 27 and 76 to 128, so look an entry up by its number, never by
// list position. Texts are not unique either: 163 and 164 share one. The pointers refer to string
// literals and stay valid after the list is gone. Code 142 contains UTF-8 quotation marks, so
// decode the texts as UTF-8, not Latin-1.
QList<QPair<int, const char *>> errorTexts()
{
    return {
        {1, "Invalid Entry"}, {2, "Invalid Time"}, {3, "Invalid Date"}, {4, "Invalid Article"},
        {5, "Unknown Report"}, {6, "Invalid Function"}, {7, "Transbuff full"}, {8, "Still in Transaction"},
        {9, "User Break"}, {10, "No Under/Tender"}, {11, "Still in Tender"}, {12, "Scanning Error"},
        {13, "Select Clerk"}, {14, "Select sperson"}, {15, "Item not Sold"}, {16, "No Price Entered"},
        {17, "No Zero Price"}, {18, "Closed Drawer"}, {19, "Manager Required"}, {20, "Entry to High"},
        {21, "Discount not Allowed"}, {22, "Correct not Allowed"}, {23, "Already Discounted"},
        {24, "Enter Quantity"}, {25, "Journal Full"}, {28, "Wrong Clerk"}, {30, "Print Invoice"},
        {31, "Receipt Paper End"}, {32, "Journal Paper End"}, {33, "Slip No Paper"}, {34, "Logging Error"},
        {35, "KP Error"}, {37, "Invoice Buffer Full"}, {39, "PLU File Full"}, {40, "Re-index PLU File"},
        {41, "Comm Error Time Out"}, {42, "Retry MC#"}, {43, "Network   Error"}, {44, "Balance   Still Open"},
        {45, "Enter     Amount"}, {46, "Still On  Hold"}, {47, "Scale     Error"}, {48, "Not       Authorized"},
        {49, "Select    Condimen"}, {50, "Negative  Not Allowed"}, {51, "EFT Comm  Error"},
        {52, "EFT Not   Accepted"}, {53, "Subtotal  First!"}, {54, "Enter Covers"}, {55, "Enter Number"},
        {56, "Remove Slip"}, {57, "Dispenser Error!"}, {58, "Login     Error!"}, {59, "First Declaration!"},
        {60, "Over Balance Limit!"}, {61, "Select Tare Weight!"}, {62, "No USB Stick Found!"},
        {63, "No Files Found !"}, {64, "Sign On Required!"}, {65, "EJ Write Error!"}, {66, "EJ Read Error!"},
        {67, "Time Out First!"}, {68, "Order too Big"}, {69, "Article not on Stock!"},
        {70, "Select Keyboard Level!"}, {71, "System Busy, Try Again"}, {72, "Coupon File Full"},
        {73, "Report Journal Full"}, {74, "Fiscal Printer Error"}, {75, "Enter Lease Code"},
        {129, "the fiscal memory is full."},
        {130, "incorrect FM record is detected (reading the record)."},
        {131, "No Fiscal Module is detected."},
        {132, "a Daily Z-Report is requested to continue."},
        {133, "incorrect FM record is detected (writing the record)."},
        {134, "no more free VAT# available."},
        {135, "Fiscal Module is not cleared (starting of Initialization)."},
        {136, "department or plu assign with NO tax or more than 1 Tax."},
        {137, "no more free space for Tax Rate changes available."},
        {138, "no more free space for RAM Clear changes available."},
        {139, "inputted Time to programming is earlier than the last Time saved in the Fiscal Module."},
        {140, "inputted Date to programming is earlier than the last Date saved in the Fiscal Module."},
        {141, "not yet used."},
        {142, "tried to make a sale and department Option#1 \xE2\x80\x9CNo Zero Sale allowed\xE2\x80\x9D is not set "
              "(depends on the country's fiscal rules)."},
        {143, "not more used."},
        {144, "no valid sale operation is done before making the Daily Z-Report (depends on the country's "
              "fiscal rules)."},
        {145, "no more free space for Printer Block Counter available (depends on the country's fiscal rules)."},
        {146, "tried to program Tax Rates with the same Percent Value (depends on the country's fiscal rules)."},
        {147, "tried to change the Fiscal Module with another one (depends on the country's fiscal rules)."},
        {148, "Ram Memory corruption is detected."},
        {149, "tried to make a sale with Total Sum = 0,00 (depends on the country's fiscal rules)."},
        {150, "tried to make a Dump Of Fiscal Memory Totals with invalid Range of Date or Z-counter (depends on "
              "the country's fiscal rules)."},
        {151, "special Open Day procedure"},
        {152, "no Daily Z report allowed if any open tables"},
        {153, "display error"},
        {154, "max. Number of Owner changes reached"},
        {155, "Zero Tax Rate not allowed to program"},
        {156, "wrong password for Programming Mode entered"},
        {157, "appear if more than 24 hours no Daily Z Report is done"},
        {158, "Printer disconnection"},
        {159, "Daily Z Report already done on same day (only 1 Z per day)"},
        {160, "Pre Programmed Tax Rate"},
        {161, "No Pre Programmed Euro Convert Date"},
        {162, "No ECR Type set (1 = Retail 2 = Restaurant)"},
        {163, "No saved fiscal sign in FM (Bitmaps)"},
        {164, "No saved fiscal sign in FM (Bitmaps)"},
        {165, "external EJ cannot write"},
        {166, "external EJ cannot read"},
        {167, "no Jumper when recover"},
        {168, "EJ no clear when init"},
        {169, "NOT_ALLOWED"},
        {170, "config used in FM system -> some settings like reports structures not ok"},
        {171, "with FM connected EJ is changes by another"},
        {172, "EJ is full"},
        {173, "EJ is not online (test DSR line)"},
        {174, "EJ near full (3 paper rols before full)"},
        {175, "not allowed (Non Fiscal Fode)"},
        {176, "Battery to low"},
    };
}

} // namespace QuorionReply
