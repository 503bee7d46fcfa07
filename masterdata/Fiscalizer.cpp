/*
 * Supplies the base behaviour of a fiscalizer and keeps track of the current one. The direct calls
 * answer with neutral defaults, and the callback forms are built on them: they run the direct call
 * at once and report through a function. That function is called only while the context object
 * still exists, so a null context gets no answer.
 */
#include "Fiscalizer.h"

#include "ActiveIcon.h"
#include "AwaitAnswer.h"
#include "MasterDataResources.h"

#include <QDebug>
#include <QIcon>
#include <QPointer>

namespace {
// Not owning; a destroyed fiscalizer reads as none rather than as a
// dangling pointer.
QPointer<Fiscalizer> &current()
{
    // Returned by reference, so the constructor and claimCurrent() assign the same pointer that
    // instance() reads.
    static QPointer<Fiscalizer> pointer;
    return pointer;
}
}

Fiscalizer::Fiscalizer(QObject *parent)
    : Object(parent)
{
    // The first fiscalizer becomes the current one; a later one takes over only through
    // claimCurrent() or once the first is gone.
    if (!current())
        current() = this;
    MasterDataResources::ensure();
    m_statusIcon = new ActiveIcon(this);
    if (ActiveIcon::canDraw())
        m_statusIcon->setIcon(QIcon(QStringLiteral("://RES/kiosk_printer.png")));
}

Fiscalizer *Fiscalizer::instance()
{
    return current().data();
}

void Fiscalizer::claimCurrent(Fiscalizer *fiscalizer)
{
    current() = fiscalizer;
}

void Fiscalizer::getTaxRates()
{
    qDebug() << "Fiscalizer::getTaxRates() not implemented";
}

QString Fiscalizer::receiptReference(Document *)
{
    return QString();
}

Fiscalizer::Receipt Fiscalizer::findReceipt(Document *, const QString &, const QDateTime &)
{
    // Answers unknown and not that no receipt exists, since nothing was looked up.
    setLastError(tr("Fiskalizator ne može provjeriti izdate račune"));
    return ReceiptUnknown;
}

QString Fiscalizer::receiptRefusal(Document *)
{
    return QString();
}

void Fiscalizer::awaitTurn(Document *, QObject *context, const std::function<void()> &turn)
{
    if (context)
        turn();
}

void Fiscalizer::handOver(Document *document, QObject *context, const std::function<void(bool)> &done)
{
    // The context may be destroyed while fiscalize() runs, so it is tested afterwards. The answer
    // true says that the call returned, not that it succeeded.
    QPointer<QObject> alive(context);
    fiscalize(document);
    if (alive)
        done(true);
}

void Fiscalizer::endTurn(int)
{
}

std::function<void()> Fiscalizer::handOverEnd(QObject *context, const std::function<void(bool)> &done)
{
    const QPointer<QObject> alive(context);
    // Holds its own copies of the guard and the function, so it can be called after this method
    // has returned.
    return [alive, done] {
        if (alive)
            done(true);
    };
}

void Fiscalizer::awaitHandOver(Document *document)
{
    // The bool answer is dropped; callers learn nothing from it here.
    awaitAnswer<bool>([this, document](QObject *context, const std::function<void(bool)> &done) {
        handOver(document, context, done);
    });
}

void Fiscalizer::takeReference(Document *document, QObject *context, const std::function<void(QString)> &done)
{
    QPointer<QObject> alive(context);
    const QString reference = receiptReference(document);
    if (alive)
        done(reference);
}

void Fiscalizer::readBack(Document *document, const QString &reference, const QDateTime &since, QObject *context,
                          const std::function<void(Receipt)> &done)
{
    // Guarded as in handOver(), because findReceipt() may outlast the context.
    QPointer<QObject> alive(context);
    const Receipt answer = findReceipt(document, reference, since);
    if (alive)
        done(answer);
}

QString Fiscalizer::taxExemptRefusal() const
{
    return QString();
}
