/*
 * Compares, tests and prints device items; equality checks id, name and tax group in that order
 * and ignores price and extra.
 */
#include "FPItem.h"

#include <QChar>

namespace {

QString hexBytes(const QString &text)
{
    // The bytes reveal differences the printed names hide, such as trailing spaces.
    return QString::fromLatin1(text.toUtf8().toHex(' '));
}

} // namespace

bool FPItem::operator==(const FPItem &other) const
{
    if (id != other.id) {
        qDebug() << "id se razlikuje" << id << other.id;
        return false;
    }
    if (name != other.name) {
        qDebug().noquote() << "naziv se razlikuje \n" + name + " " + hexBytes(name) + "\n" + other.name + " "
                                  + hexBytes(other.name) + "\n";
        return false;
    }
    if (taxGroup != other.taxGroup) {
        qDebug() << "poreska stopa se razlikuje" << taxGroup << other.taxGroup;
        return false;
    }
    return true;
}

bool FPItem::isPresent() const
{
    // The id does not count: a slot that reports only its number is still empty.
    return !name.isEmpty() || extra != 0.0 || price != 0.0 || taxGroup != 0;
}

QString FPItem::groupLetter(int group)
{
    // Group 1 gives 65 + 1 = 66, "B"; a group of 66 is used as it stands and also gives "B".
    return QString(QChar(group <= 47 ? 65 + group : group));
}

QDebug operator<<(QDebug debug, const FPItem &item)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "FPItem: " << item.id << " " << item.name << " " << item.price << " "
                    << FPItem::groupLetter(item.taxGroup);
    return debug;
}
