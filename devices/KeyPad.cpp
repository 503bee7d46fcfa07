#include "KeyPad.h"

#include <QDebug>

KeyPad::KeyPad(QObject *parent)
    : Object(parent)
{
}

void KeyPad::read(const QByteArray &data)
{
    int dropped = 0;
    const QList<QByteArray> lines = m_lines.feed(data, &dropped);
    if (dropped)
        qWarning() << objectName() << "Odbacena linija duza od" << maxLineSize << "bajtova";
    for (const QByteArray &line : lines) {
        // CR LF ends one line: the LF finds nothing collected.
        if (line.isEmpty())
            continue;
        // The text ends at a NUL byte; as a number, blanks around it and a
        // sign are allowed, and a line that is no number gives 0.
        const QString text = QString::fromUtf8(line.constData());
        emit inputInt(text.trimmed().toInt(nullptr, 10));
        emit inputString(text);
    }
}
