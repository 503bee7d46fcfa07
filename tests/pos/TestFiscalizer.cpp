#include "TestFiscalizer.h"

#include "Document.h"
#include "Fiscal.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

TestFiscalizer::TestFiscalizer(QObject *parent)
    : Fiscalizer(parent)
{
    claimCurrent(this);
}

TestFiscalizer::~TestFiscalizer() = default;

void TestFiscalizer::fiscalize(Document *document)
{
    fiscalized << document->typeId();
    if (during)
        during(document);
    if (!failWith.isEmpty()) {
        Object::setLastError(failWith);
        return;
    }
    Object::setLastError(QString());
    const QString signature = QStringLiteral("SIG-") + document->code();
    if (!journal.isEmpty()) {
        QFile file(journal);
        // A kill can cut an append anywhere, even at a page boundary inside
        // the line, and the cut fragment stays without its newline: the
        // record opens a line of its own, or it would run on from the
        // fragment and be read as the fragment is, as never issued.
        const QByteArray line =
            '\n'
            + QJsonDocument(QJsonObject{{"id", document->id()}, {"code", document->code()}, {"signature", signature}})
                  .toJson(QJsonDocument::Compact)
            + '\n';
        // Issued once it is on the disk, as a device's fiscal memory.
        if (!file.open(QIODevice::Append) || file.write(line) != line.size() || !file.flush()
            || ::fsync(file.handle()) != 0) {
            Object::setLastError(QStringLiteral("Žurnal nije zapisan"));
            return;
        }
    }
    document->fiscal()->setSignature(signature);
    document->fiscal()->setCode(QStringLiteral("IKOF-") + document->code());
}

void TestFiscalizer::handOver(Document *document, QObject *context, const std::function<void(bool)> &done)
{
    if (!answerLater) {
        Fiscalizer::handOver(document, context, done);
        return;
    }
    m_held = document;
    m_context = context;
    m_done = done;
}

void TestFiscalizer::answerNow()
{
    const std::function<void(bool)> done = m_done;
    m_done = nullptr;
    if (m_held)
        fiscalize(m_held);
    if (done && m_context)
        done(true);
}

QList<TestFiscalizer::Issued> TestFiscalizer::readJournal(const QString &path, QStringList *unread)
{
    QList<Issued> issued;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return issued;
    int number = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        ++number;
        if (line.isEmpty())
            continue;
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        // A line cut by a kill was never issued: the sync did not end.
        if (entry.isEmpty()) {
            if (unread)
                unread->append(QStringLiteral("line %1: %2").arg(number).arg(QString::fromUtf8(line)));
            continue;
        }
        issued << Issued{entry.value("id").toInt(), entry.value("code").toString(),
                         entry.value("signature").toString()};
    }
    return issued;
}

QString TestFiscalizer::receiptReference(Document *document)
{
    const QString reference = QStringLiteral("ref-") + QString::number(document->id());
    references << reference;
    return reference;
}

Fiscalizer::Receipt TestFiscalizer::findReceipt(Document *document, const QString &reference, const QDateTime &)
{
    inquired = reference;
    if (duringFind)
        duringFind(document);
    if (blind) {
        Object::setLastError(QStringLiteral("Uređaj ne odgovara"));
        return ReceiptNoAnswer;
    }
    if (held) {
        Object::setLastError(QStringLiteral("Uređaj drži otvoren račun"));
        return ReceiptHeld;
    }
    if (unsure || journal.isEmpty()) {
        Object::setLastError(QStringLiteral("Uređaj ne zna"));
        return ReceiptUnknown;
    }
    for (const Issued &entry : readJournal(journal)) {
        if (entry.documentId == document->id()) {
            document->fiscal()->setSignature(entry.signature);
            document->fiscal()->setCode(QStringLiteral("IKOF-") + entry.code);
            return ReceiptIssued;
        }
    }
    Object::setLastError(QStringLiteral("Račun nije izdat"));
    return ReceiptNotIssued;
}
