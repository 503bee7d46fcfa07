#include "ScreenText.h"

#include "Object.h"

#include <QApplication>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>

namespace {

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A string the message stream quoted, read from its opening quote at
// `from`: the stream escapes a quote, a backslash and what does not print,
// and ends the string before a blank or the end of the message. False when
// the quote opens no such string (a quote in a text logged unquoted).
bool readQuoted(const QString &message, int from, QString *value, int *end)
{
    QString text;
    const int size = message.size();
    int i = from + 1;
    while (i < size) {
        const QChar c = message.at(i);
        if (c == QLatin1Char('"')) {
            // The stream closes and opens the string again between a hex
            // escape and a hex digit that follows it.
            if (i + 1 < size && message.at(i + 1) == QLatin1Char('"')) {
                i += 2;
                continue;
            }
            if (i + 1 < size && message.at(i + 1) != QLatin1Char(' '))
                return false;
            *value = text;
            *end = i + 1;
            return true;
        }
        if (c != QLatin1Char('\\') || i + 1 >= size) {
            text += c;
            ++i;
            continue;
        }
        const QChar escaped = message.at(i + 1);
        i += 2;
        switch (escaped.unicode()) {
        case 'n': text += QLatin1Char('\n'); break;
        case 't': text += QLatin1Char('\t'); break;
        case 'r': text += QLatin1Char('\r'); break;
        case 'u':
        case 'x': {
            const int digits = escaped == QLatin1Char('u') ? 4 : 2;
            uint code = 0;
            int read = 0;
            for (; read < digits && i < size && hexDigit(message.at(i)) >= 0; ++read, ++i)
                code = code * 16 + uint(hexDigit(message.at(i)));
            if (read == 0)
                return false;
            text += QChar(code);
            break;
        }
        default: text += escaped; break;
        }
    }
    return false;
}

// The strings the stream quoted as plain text; the rest as it was.
QString unquoted(const QString &message, int from)
{
    QString text;
    const int size = message.size();
    int i = from;
    while (i < size) {
        if (message.at(i) == QLatin1Char('"') && (i == 0 || message.at(i - 1) == QLatin1Char(' '))) {
            QString value;
            int end = 0;
            if (readQuoted(message, i, &value, &end)) {
                text += value;
                i = end;
                continue;
            }
        }
        text += message.at(i);
        ++i;
    }
    return text;
}

bool blankFrom(const QString &message, int from)
{
    for (int i = from; i < message.size(); ++i) {
        if (!message.at(i).isSpace())
            return false;
    }
    return true;
}

bool isNameInWords(const QString &name)
{
    const QString words = name.simplified();
    return words.contains(QLatin1Char(' '));
}

} // namespace

QString ScreenText::fromLog(const QString &message)
{
    return fromLog(message, liveNames());
}

QString ScreenText::fromLog(const QString &message, const QSet<QString> &names)
{
    // A name logged without quotes that was empty leaves the blank after it.
    int start = 0;
    while (start < message.size() && message.at(start) == QLatin1Char(' '))
        ++start;
    int from = start;
    QString lead;
    int leadEnd = 0;
    QString name;
    if (start < message.size() && message.at(start) == QLatin1Char('"') && readQuoted(message, start, &lead, &leadEnd)) {
        if ((lead.isEmpty() || names.contains(lead)) && !blankFrom(message, leadEnd)) {
            from = leadEnd;
            name = lead;
        }
    } else {
        // Logged without quotes: the longest name the message begins with.
        int longest = 0;
        for (const QString &candidate : names) {
            if (candidate.size() > longest && message.size() > start + candidate.size()
                && message.at(start + candidate.size()) == QLatin1Char(' ')
                && message.midRef(start, candidate.size()) == candidate && !blankFrom(message, start + candidate.size()))
                longest = candidate.size();
        }
        from = start + longest;
        name = message.mid(start, longest);
    }
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    const QString text = unquoted(message, from).replace(blanks, QStringLiteral(" ")).trimmed();
    // A name the installation gave in words ("Serijski port za fiskalni",
    // "PN532 Port") tells the cashier which device speaks; a name of one
    // token is a class's or a window's ("FP700", "DocumentSearchForm"),
    // which says nothing to the cashier.
    if (isNameInWords(name))
        return name.simplified() + QStringLiteral(": ") + text;
    return text;
}

QSet<QString> ScreenText::liveNames()
{
    QSet<QString> names;
    const QMap<QString, QObject *> components = Object::objects();
    for (QObject *component : components) {
        if (component && !component->objectName().isEmpty())
            names.insert(component->objectName());
    }
    // Windows and their parts are the GUI thread's to walk.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget *widget : widgets) {
            if (!widget->objectName().isEmpty())
                names.insert(widget->objectName());
        }
    }
    return names;
}
