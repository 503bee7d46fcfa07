/*
 * Decodes the binary data of replies into numbers, structs and display text. number() is the base:
 * it reads a big-endian field at a given offset and gives 0 for one outside the data, and the
 * amounts, flags and struct readers build on it. The struct readers write their outputs only after
 * their checks have passed, so a false return leaves the caller's variables as they were. The
 * functions share no state.
 */
#include "EpsonReply.h"

#include <QStringList>
#include <limits>

namespace EpsonReply {

namespace {

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

QString hexOf(const QByteArray &data, int offset, int size)
{
    return QString::fromLatin1(data.mid(offset, size).toHex());
}

// Any non-zero value counts as yes; the raw hex in brackets lets a reader tell FFFF from other
// values.
QString flag(const QByteArray &data, int offset)
{
    return number(data, offset, 2) != 0 ? QStringLiteral("da (") + hexOf(data, offset, 2) + QLatin1Char(')')
                                        : QStringLiteral("ne (") + hexOf(data, offset, 2) + QLatin1Char(')');
}

QString amountLine(const QByteArray &data, int offset)
{
    return money(amount(data, offset)) + QStringLiteral(" (") + hexOf(data, offset, 5) + QLatin1Char(')');
}

QString amounts(const QByteArray &data, int first, int step, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << money(amount(data, first + i * step));
    return list.join(QStringLiteral(", "));
}

} // namespace

bool isYes(const QByteArray &data)
{
    // Needs exactly the two bytes FF FF. Other data can make both isYes() and isNo() false, so one
    // is not the negation of the other.
    return data == QByteArray("\xFF\xFF", 2);
}

bool isNo(const QByteArray &data)
{
    return data == QByteArray(2, '\0');
}

qint64 number(const QByteArray &data, int offset, int size)
{
    // Up to eight bytes fit into the accumulator; a wider field, or one reaching past the data,
    // reads as 0.
    if (offset < 0 || size <= 0 || size > 8 || offset + size > data.size())
        return 0;
    quint64 value = 0;
    // The first byte is the highest: 01 2C gives 1 * 256 + 44 = 300.
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(data.at(offset + i));
    // Values above 2147483647 read as 0, so results fit an int and the callers' int() casts lose
    // nothing. For an amount that puts the highest readable figure at 21474836.47.
    if (value > quint64(std::numeric_limits<qint32>::max()))
        return 0;
    return qint64(value);
}

double amount(const QByteArray &data, int offset, int size)
{
    return double(number(data, offset, size)) / 100.0;
}

QString errorText(int code)
{
    switch (code) {
    case 0x01: return QStringLiteral("Rezervisano");
    case 0x02: return QStringLiteral("Nema papira");
    case 0x05: return QStringLiteral("Displej nije prikljucen");
    case 0x0F: return QStringLiteral("Startovanje nije zavrseno");
    case 0x10: return QStringLiteral("Fiskalna greška 0. Error recording in fiscal memory");
    case 0x11: return QStringLiteral("Fiskalna greška 1. Record attempt in overflowed memory");
    case 0x12: return QStringLiteral("Fiskalna greška 2. Incorrect structure of fiscal unit 1");
    case 0x13: return QStringLiteral("Fiskalna greška 3. Incorrect check sum");
    case 0x14: return QStringLiteral("Fiskalna greška 4. Incorrect structure of fiscal unit 2");
    case 0x15: return QStringLiteral("Fiskalna greška 5. No connection to fiscal unit");
    case 0x16: return QStringLiteral("Fiskalna greška 6. Incorrect frame structure");
    case 0x17: return QStringLiteral("Fiskalna greška 7. Fiscal memory overfilled");
    case 0x18: return QStringLiteral("Fiskalna greška 7. Error in index");
    case 0x20: return QStringLiteral("Nema konekcije sa terminalom");
    case 0x22: return QStringLiteral("Rezervisano");
    case 0x25: return QStringLiteral("GSM module data reading error");
    case 0x26: return QStringLiteral("Greska  u memoriji terminala");
    case 0x27: return QStringLiteral("Ostecena memorija terminala");
    case 0x29: return QStringLiteral("Neispravna SD kartica");
    case 0x2A: return QStringLiteral("Nedostaje SD kartica");
    case 0x2B: return QStringLiteral("Greska u podacima na SD kartici");
    case 0x2C: return QStringLiteral("Nova SD kartica stavljena, a nije uradjen dnevni fiskalni izvjestaj");
    case 0x2D: return QStringLiteral("Nova SD kartica nije registrovana (fiskalni parametri se ne mogu mijenjati)");
    case 0x2E: return QStringLiteral("Nova SD kartica stavljena, neophodna fiskalnizacija");
    case 0x2F: return QStringLiteral("Stavljena SD kartica sa drugog FP, dozvoljeno samo citanje");
    // The number is shown in decimal, so an unlisted 0x30 reads as 48.
    default: return QStringLiteral("Nepoznata greska kod: ") + QString::number(code);
    }
}

bool errorHolds(int code)
{
    return code == 0x02 || code == 0x05;
}

QString receiptErrorText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Nema greške");
    case 1: return QStringLiteral("Nema starta računa");
    case 2: return QStringLiteral("Kod transakcije nije prepoznat (vidi komandu 2Eh)");
    case 3: return QStringLiteral("Transaction buffer is overflowed");
    case 4: return QStringLiteral("Greška u redosledu transakcije");
    case 5: return QStringLiteral("Prekoračenje u množenju");
    case 6: return QStringLiteral("Prekoračenje u računu");
    case 7: return QStringLiteral("PDV grupa neaktivna");
    case 8: return QStringLiteral("Negativni rezultat");
    case 9: return QStringLiteral("Preplaćen rezultat");
    case 10: return QStringLiteral("Parameter van dozvoljenog opsega ( Količina)");
    case 11: return QStringLiteral("Račun nije plaćen");
    case 12: return QStringLiteral("Rezultat je = 0");
    case 13: return QStringLiteral("PLU nije programiran");
    case 14: return QStringLiteral("Dnevni izveštaj je prekoračen");
    default: return QStringLiteral("Nepoznata greska") + QString::number(code);
    }
}

bool receiptStatus(const QByteArray &d, ReceiptStatus *status)
{
    if (d.size() < ReceiptStatusSize)
        return false;
    ReceiptStatus s;
    // The fields lie at fixed offsets: two-byte values up to offset 10, five-byte amounts at 12,
    // 17 and 22, then counters from 27 on, the last of them taking bytes 37 to 40.
    s.error = int(number(d, 0, 2));
    s.open = number(d, 2, 2) != 0;
    s.closed = number(d, 4, 2) != 0;
    s.lastCommand = int(number(d, 6, 2));
    s.amount = amount(d, 22);
    s.lastReceipt = int(number(d, 29, 4));
    s.report = QStringLiteral("\r\nGreska: ") + receiptErrorText(s.error)
               + QStringLiteral("\r\nOtvoran bon: ") + flag(d, 2)
               + QStringLiteral("\r\nZatvoren bon: ") + flag(d, 4)
               + QStringLiteral("\r\nPoslednja komanda: ") + QString::number(s.lastCommand) + QStringLiteral(" (")
               + hexOf(d, 6, 2) + QLatin1Char(')')
               + QStringLiteral("\r\nPoslednji kod: ") + hexOf(d, 8, 2)
               + QStringLiteral("\r\nBroj transakcija: ") + QString::number(number(d, 10, 2))
               + QStringLiteral("\r\nSuma posl. trans.: ") + amountLine(d, 12)
               + QStringLiteral("\r\nUkupno za placanje: ") + amountLine(d, 17)
               + QStringLiteral("\r\nIznos racuna: ") + amountLine(d, 22)
               + QStringLiteral("\r\nBr. fiskal. isjecaka: ") + QString::number(number(d, 27, 2))
               + QStringLiteral("\r\nBr. nefisk. isjecaka: ") + QString::number(s.lastReceipt)
               + QStringLiteral("\r\nBr. unesenih artikala: ") + QString::number(number(d, 33, 4))
               + QStringLiteral("\r\nKapacitet artikala: ") + QString::number(number(d, 37, 4));
    *status = s;
    return true;
}

bool xInfo(const QByteArray &d, XInfo *info)
{
    if (d.size() < XInfoSize)
        return false;
    XInfo x;
    // Adds the six turnover fields at 81, 86 and so on up to 106 as whole hundredths and divides
    // once afterwards, so no rounding error builds up in the sum.
    for (int i = 0; i < 6; ++i)
        x.dayTurnover += double(number(d, 81 + 5 * i, 5));
    x.dayTurnover /= 100.0;
    x.zNumber = int(number(d, 195, 2));
    // Payments in and out are interleaved from 115 on as eight pairs of five-byte amounts, in at
    // 115, 125 and so on, out at 120, 130 and so on. The last pair ends at byte 194, just before
    // the Z number at 195.
    x.report = QStringLiteral("\r\nBroj kupaca: ") + QString::number(number(d, 0, 2))
               + QStringLiteral("\r\nBroj popusta: ") + QString::number(number(d, 2, 2))
               + QStringLiteral("\r\nBroj doplata: ") + QString::number(number(d, 4, 2))
               + QStringLiteral("\r\nBroj povracaja: ") + QString::number(number(d, 6, 2))
               + QStringLiteral("\r\nBroj storniranja: ") + QString::number(number(d, 8, 2))
               + QStringLiteral("\r\nReport status: ") + hexOf(d, 10, 2)
               + QStringLiteral("\r\nIznos popusta: ") + money(amount(d, 12))
               + QStringLiteral("\r\nIznos doplata: ") + money(amount(d, 17))
               + QStringLiteral("\r\nIznos povracaja: ") + money(amount(d, 22))
               + QStringLiteral("\r\nIznos storniranja: ") + money(amount(d, 27))
               + QStringLiteral("\r\nPromet po placanjima: ") + amounts(d, 32, 5, 8)
               + QStringLiteral("\r\nUkupno (sa depozitom): ") + money(amount(d, 72))
               + QStringLiteral("\r\nBroj reprogramiranja: ") + QString::number(number(d, 77, 4))
               + QStringLiteral("\r\nPromet po poreskim st0pama: ") + amounts(d, 81, 5, 6)
               + QStringLiteral("\r\nBroj uplata:  ") + QString::number(number(d, 111, 2))
               + QStringLiteral("\r\nBroj isplata: ") + QString::number(number(d, 113, 2))
               + QStringLiteral("\r\nUplate po vrsti placanja: ") + amounts(d, 115, 10, 8)
               + QStringLiteral("\r\nIsplate po vrsti placanja: ") + amounts(d, 120, 10, 8)
               + QStringLiteral("\r\nBroj zadnjeg z izvjestaja: ") + QString::number(x.zNumber);
    *info = x;
    return true;
}

bool item(const QByteArray &d, int nameSize, Item *item)
{
    // Two bytes or fewer carry no item. Longer but incomplete data are accepted, and numeric
    // fields that are cut off read as 0.
    if (d.size() <= 2)
        return false;
    Item it;
    it.first = int(number(d, 0, 4));
    it.second = int(number(d, 4, 4));
    it.quantity = double(number(d, 8, 4)) / 1000.0;
    it.price = amount(d, 12, 4);
    // The group byte is shifted down by one, so 1 becomes group 0. A missing byte gives 254, which
    // keeps it apart from group 0.
    it.taxGroup = (d.size() > 16 ? int(quint8(d.at(16))) : 255) - 1;
    // A negative length would make mid() return the rest of the data, hence the floor of 0. The
    // stock starts at 57, so a nameSize above 40 would reach into it.
    QByteArray name = d.mid(17, qMax(0, nameSize));
    const int nul = name.indexOf('\0');
    if (nul >= 0)
        name.truncate(nul);
    it.name = QString::fromUtf8(name).trimmed();
    // Stock is in thousandths: 00 00 09 C4 is 2500 and gives 2.5. With 58 to 60 bytes the field is
    // only partly there and number() turns it into 0.
    it.stock = d.size() >= 58 ? double(number(d, 57, 4)) / 1000.0 : 0.0;
    *item = it;
    return true;
}

bool taxRates(const QByteArray &d, QList<double> *rates)
{
    // Exactly 18 bytes are expected, though only the first 12 are read: six two-byte rates in
    // hundredths, so 07 D0 is 2000 and gives 20.
    if (d.size() != 18)
        return false;
    rates->clear();
    for (int i = 0; i < 6; ++i)
        rates->append(double(number(d, 2 * i, 2)) / 100.0);
    return true;
}

bool dateTime(const QByteArray &d, QDateTime *when, bool *summer)
{
    // The summer flag in bytes 6 and 7 sets the minimum size; byte 5 is not read.
    if (d.size() < 8)
        return false;
    // The hex digits are read as decimal ones: minute, hour, day, month and two-digit year, so 30
    // 14 at the start means 14:30. Inserting "20" at position 8 completes the year, 24 becoming
    // 2024. A digit from A to F makes the parse fail.
    QString text = QString::fromLatin1(d.left(5).toHex());
    text.insert(8, QStringLiteral("20"));
    const QDateTime read = QDateTime::fromString(text, QStringLiteral("mmHHddMMyyyy"));
    if (!read.isValid())
        return false;
    *when = read;
    *summer = number(d, 6, 2) != 0;
    return true;
}

bool operatorInfo(const QByteArray &d, int *line, QString *name, int *id)
{
    // Two bytes of line, sixteen of name and two of id make up the 20; further bytes are ignored.
    if (d.size() < 20)
        return false;
    *line = int(number(d, 0, 2));
    *name = QString::fromUtf8(d.mid(2, 16));
    *id = int(number(d, 18, 2));
    return true;
}

} // namespace EpsonReply
