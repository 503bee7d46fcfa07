/*
 * Translates the status bytes of a reply into single flags and display texts. A flag's key serves
 * both: bit() divides it into a byte and a bit position, and text() looks it up in the table from
 * entries(). A caller can walk entries() and test each key with bit() to list the conditions that
 * are set. No call depends on an earlier one.
 */
#include "DatecsStatus.h"

const QList<QPair<int, QString>> &DatecsStatus::entries()
{
    // Built on the first call and shared by reference afterwards. Keys 6, 7, 14, 15, 23, 38, 39
    // and 47 have no entry, so a key is not an index into the list and has to be searched for.
    static const QList<QPair<int, QString>> table = {
        {0, QStringLiteral("Pogrešna sintaksa podataka")},
        {1, QStringLiteral("Pogrešna komanda")},
        {2, QStringLiteral("Potrebno je postaviti datum i vrijeme")},
        {3, QStringLiteral("Displej nije povezan")},
        {4, QStringLiteral("Mehanizam za štampanje je u kvaru")},
        {5, QStringLiteral("Opšta greška")},
        {8, QStringLiteral("Prekoračenje u podacima")},
        {9, QStringLiteral("Komanda nije dozvoljena")},
        {10, QStringLiteral("Operativna memorija obrisana")},
        {11, QStringLiteral("Baterija za sat prazna")},
        {12, QStringLiteral("Greška RAM memorije pri uključenju")},
        {13, QStringLiteral("Otvoren poklopac")},
        {16, QStringLiteral("Nema papira")},
        {17, QStringLiteral("Papir pri kraju")},
        {18, QStringLiteral("Nema kontrolnog papira/menorije")},
        {19, QStringLiteral("Otvoren fiskalni račun")},
        {20, QStringLiteral("Kontrolni papir/memorija pri kraju")},
        {21, QStringLiteral("Otvoren nefiskalni račun")},
        {22, QStringLiteral("Otvoren nefiskalni račun 90")},
        {24, QStringLiteral("Switch 1 - baud rate")},
        {25, QStringLiteral("Switch 2 - baud rate")},
        {26, QStringLiteral("Switch 3 - baud rate")},
        {27, QStringLiteral("Switch 4 - Transparentni displej")},
        {28, QStringLiteral("Switch 5 - Displej sa 1251 karakterima")},
        {29, QStringLiteral("Switch 6")},
        {30, QStringLiteral("Switch 7")},
        {31, QStringLiteral("Switch 8 - automatsko rezanje papira")},
        {32, QStringLiteral("Greška upisa u fiskalnu memoriju")},
        {33, QStringLiteral("Greška čitanja iz fiskalne memorije")},
        {34, QStringLiteral("Nedostaje modul fiskalne memorije")},
        {35, QStringLiteral("Fiskalna memorija pri kraju")},
        {36, QStringLiteral("Fiskalna memorija popunjena")},
        {37, QStringLiteral("Opšta greška fiskalne memorije")},
        {40, QStringLiteral("Fiskalna memorija READ ONLY")},
        {41, QStringLiteral("Fiskalna memorija je formatirana")},
        {42, QStringLiteral("Zapis u fiskalnoj memoriji pogrešan")},
        {43, QStringLiteral("Štampač je u fiskalnom modu")},
        {44, QStringLiteral("Zadate su poreske stope")},
        {45, QStringLiteral("Dodijeljen broj fiskalne memorije")},
        {46, QStringLiteral("Dodijeljen poreski broj ")},
    };
    return table;
}

QString DatecsStatus::text(int key)
{
    for (const auto &entry : entries()) {
        if (entry.first == key)
            return entry.second;
    }
    return QString();
}

bool DatecsStatus::bit(const QByteArray &status, int key)
{
    const int byte = key / 8;
    // For key 19 the byte is 2 and the bit 3. The negative check is needed beside the size check,
    // because -1 / 8 is 0 in C++ and would pass for the first byte, followed by a shift by a
    // negative count.
    if (key < 0 || byte >= status.size())
        return false;
    return (uchar(status.at(byte)) >> (key % 8)) & 1;
}
