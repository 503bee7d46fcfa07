/*
 * Answers request files in a folder the way an outside program would, driven by a timer. `poll`
 * turns each file into a `Request`, takes a scripted answer or lets `carryOut` work one out, and
 * `answer` writes it back. Receipt totals are kept in whole units as doubles and the day's figures
 * in integer cents; a receipt moves into the day only when it is fully paid.
 */
#include "FLinkProgram.h"

#include <QDir>
#include <QFile>
#include <QTimer>

FLinkProgram::FLinkProgram(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &FLinkProgram::poll);
    m_timer->start(5);
}

void FLinkProgram::script(char code, const QByteArray &answer)
{
    m_script[code].enqueue(answer);
}

QList<QByteArray> FLinkProgram::dataOf(char code) const
{
    QList<QByteArray> out;
    for (const Request &r : requests) {
        if (r.code == code)
            out << r.data;
    }
    return out;
}

QString FLinkProgram::codes() const
{
    QString out;
    for (const Request &r : requests)
        out += QLatin1Char(r.code);
    return out;
}

void FLinkProgram::poll()
{
    if (holdRequests)
        return;
    // Sorting by name fixes the order in which waiting requests are carried out.
    const QFileInfoList found = QDir(m_folder).entryInfoList({QStringLiteral("*.inp")}, QDir::Files, QDir::Name);
    for (const QFileInfo &info : found) {
        QFile file(info.filePath());
        // A file that cannot be opened stays in place and is tried again at the next poll.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        Request request;
        request.name = info.completeBaseName();
        request.line = file.readAll();
        file.close();
        // Removed before answering, or the next poll, 5 ms later, would carry it out again.
        QFile::remove(info.filePath());
        request.code = request.line.isEmpty() ? 0 : request.line.at(0);
        // The code is the first byte of the file, and the data is everything after the first
        // semicolon. Without a semicolon the data is empty.
        const int semicolon = request.line.indexOf(';');
        request.data = semicolon < 0 ? QByteArray() : request.line.mid(semicolon + 1);
        requests << request;
        if (silent)
            continue;
        QByteArray lines;
        // `value` looks at a copy, so codes without a script get no empty queue in the map.
        if (!m_script.value(request.code).isEmpty())
            lines = m_script[request.code].dequeue();
        else
            lines = carryOut(request);
        const QString name = request.name;
        if (delayMs <= 0)
            answer(name, lines);
        else
            QTimer::singleShot(delayMs, this, [this, name, lines] { answer(name, lines); });
    }
}

void FLinkProgram::answer(const QString &name, const QByteArray &lines)
{
    const QString partial = m_folder + QLatin1Char('/') + name + QStringLiteral(".part");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(lines);
    file.close();
    // `QFile::rename` does not overwrite, so an earlier answer under this name must be gone by
    // now.
    QFile::rename(partial, m_folder + QLatin1Char('/') + name + QStringLiteral(".in$"));
}

QByteArray FLinkProgram::carryOut(const Request &request)
{
    // Missing fields read as empty through `value`, and so as 0 once converted.
    const QList<QByteArray> fields = request.data.split(';');
    switch (request.code) {
    case 'K':
        refund = true;
        return "KOk\r\n";
    case 'S': {
        const double price = fields.value(1).toDouble();
        const double quantity = fields.value(2).toDouble();
        // Each sale is rounded to cents before it is added: 1.50 x 0.333 is 0.4995 and counts as
        // 0.50.
        receiptTotal += qRound(price * quantity * 100) / 100.0;
        return "SOk\r\n";
    }
    case 'T': {
        const QByteArray amount = fields.value(1);
        // An empty amount pays the rest.
        receiptPaid += amount.isEmpty() ? receiptTotal - receiptPaid : amount.toDouble();
        // Half a cent of tolerance keeps floating-point error from leaving a fully paid receipt
        // open.
        if (receiptPaid + 0.005 < receiptTotal)
            return "TOk\r\n";
        // The flag set by K decides which day figure receives the total. It must be read before
        // the reset below.
        if (refund)
            dayRefunds += qRound64(receiptTotal * 100);
        else
            daySales += qRound64(receiptTotal * 100);
        ++receiptNumber;
        receiptTotal = 0;
        receiptPaid = 0;
        refund = false;
        return "TOk\r\nJOk;LastReceiptNumber;" + QByteArray::number(receiptNumber) + "\r\n";
    }
    case 'N':
        receiptTotal = 0;
        receiptPaid = 0;
        refund = false;
        return "NOk\r\n";
    case 'V': {
        // Put together before E0 clears the day, so the closing report still carries its totals.
        // It names the coming Z number: with 17 stored it says 18, and E0 then makes 18 the stored
        // one.
        const QByteArray figures = QByteArray::number(zNumber + 1) + ",0," + QByteArray::number(daySales) + ",0,0,0,"
                                   + QByteArray::number(dayRefunds) + ",0,0";
        if (request.data == "E0") {
            ++zNumber;
            daySales = 0;
            dayRefunds = 0;
            return "WOk;" + figures + "\r\n";
        }
        if (request.data == "A" || request.data == "E2")
            return "WOk;" + figures + "\r\n";
        return "VOk\r\n";
    }
    case 'U': {
        // The id is the eighth field. The whole data is stored, and L later splits it again.
        const int id = fields.value(7).toInt();
        items.insert(id, request.data);
        return "UOk;" + request.data + "\r\n";
    }
    case 'O':
        items.clear();
        return "OOk\r\n";
    case 'L':
        if (request.data.startsWith("ReadArticle;")) {
            const int id = fields.value(1).toInt();
            if (!items.contains(id))
                return "JOk;ReadArticle;" + QByteArray::number(id) + "\r\n";
            // A group programmed as 2 is reported as 1.
            const QList<QByteArray> item = items.value(id).split(';');
            // The group as the driver counts it: from 0.
            return "JOk;ReadArticle;" + QByteArray::number(id) + ';' + item.value(0) + ';' + item.value(1)
                   + ";0.000;1;1;" + QByteArray::number(item.value(5).toInt() - 1) + ";0\r\n";
        }
        return "LOk\r\n";
    default:
        return QByteArray(1, request.code) + "Ok\r\n";
    }
}
