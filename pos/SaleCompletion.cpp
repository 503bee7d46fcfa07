#include "SaleCompletion.h"

#include "AwaitAnswer.h"
#include "Baza.h"
#include "Document.h"
#include "DocumentItemModel.h"
#include "DocumentPaymentModel.h"
#include "DocumentType.h"
#include "DocumentTypeModel.h"
#include "Fiscal.h"
#include "FiscalClosure.h"
#include "FiscalClosureModel.h"
#include "OpenDocumentModel.h"
#include "PeriodDocumentCommit.h"
#include "PosCore.h"
#include "SaleCommit.h"
#include "ScreenNotices.h"
#include "TimeSource.h"

#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {
// Where this core left the completion of a document that is not stored
// whole yet; the next completion of the same document goes on from there.
const char *const completionStep = "pelkariCompletionStep";
// The id the document had in a step whose commit may have been stored.
const char *const uncertainId = "pelkariUncertainId";
enum CompletionStep {
    Fresh = 0,
    // Stored with its mark; the fiscalizer is being asked.
    Fiscalizing = 1,
    // The fiscalizer answered; the result waits to be stored.
    ToFinish = 2,
    // A commit whose answer was lost and could not be checked.
    BeginUncertain = 3,
    CloseUncertain = 4,
    // Stored with its mark; the device did not say whether it made the
    // receipt. The next completion settles it from the device first.
    Unanswered = 5
};
const QString closedStatus = QStringLiteral("ok");
const QString openStatus = QStringLiteral("open");
const QString completeJob = QStringLiteral("Zaključi dokument");

QString withReason(const QString &text, const QString &reason)
{
    return reason.isEmpty() ? text : text + QStringLiteral(": ") + reason;
}

// The sale as the cashier knows it: its number, or its id before it has one.
QString toldName(Document *d)
{
    return d->code().isEmpty() ? QString::number(d->id()) : d->code();
}

QString notFiscalizedText(Document *d, const QString &reason)
{
    return QStringLiteral("Dokument %1 nije fiskalizovan, fiskalizujte ga naknadno. %2").arg(toldName(d), reason).trimmed();
}
}

template <typename Answer>
std::function<void(Answer)> SaleCompletion::guarded(Document *d, bool later,
                                                    const std::function<void(Document *, Answer)> &go)
{
    QPointer<Document> held(d);
    const int id = d->id();
    return [this, held, d, id, later, go](Answer answer) {
        if (!held) {
            documentGone(d, id, later);
            return;
        }
        go(held, answer);
    };
}

SaleCompletion::SaleCompletion(PosCore *core)
    : QObject(core)
    , m_core(core)
{
}

QString SaleCompletion::name() const
{
    return m_core->objectName();
}

bool SaleCompletion::waitsForDevice(Fiscalizer::Receipt answer)
{
    // The device did not answer, or holds the sale's receipt open and cannot
    // close it itself: the sale's mark stays and the sale waits for it.
    return answer == Fiscalizer::ReceiptNoAnswer || answer == Fiscalizer::ReceiptHeld;
}

QString SaleCompletion::closedElsewhereText(const Document *document)
{
    return QStringLiteral("%1 i nije izmijenjen (dokument %2); prodaja se nastavlja na novom dokumentu")
        .arg(document->lastError())
        .arg(document->id());
}

void SaleCompletion::fiscalize(Document *d)
{
    Fiscalizer *current = Fiscalizer::instance();
    if (!current) {
        m_core->setLastError(QStringLiteral("Fiskalizator nije podešen"));
        return;
    }
    // Asked from outside a completion (the document search of the sales
    // review): a stored sale fiscalized later, refused while a completion
    // asks the device for it.
    if (d && d->id() != 0) {
        fiscalizeLater(d);
        return;
    }
    current->fiscalize(d);
}

void SaleCompletion::hold(int documentId)
{
    m_completing.insert(documentId);
    m_asking = documentId;
}

void SaleCompletion::release(int documentId)
{
    m_completing.remove(documentId);
    if (m_asking == documentId)
        m_asking = 0;
}

QString SaleCompletion::askingRefusal(int documentId) const
{
    if (m_asking == 0 || m_asking == documentId)
        return QString();
    return QStringLiteral("fiskalizacija dokumenta %1 je u toku, pokušajte ponovo kada se završi").arg(m_asking);
}

void SaleCompletion::fiscalizeLater(Document *d)
{
    if (!d)
        return;
    bool over = false;
    QEventLoop loop;
    const QMetaObject::Connection end = connect(this, &SaleCompletion::fiscalizedLater, &loop, [&](Document *done) {
        if (done != d)
            return;
        over = true;
        loop.quit();
    });
    bool underWay = false;
    startLater(d, &underWay);
    if (underWay && !over)
        loop.exec();
    disconnect(end);
}

void SaleCompletion::startLater(Document *d, bool *underWay)
{
    const int id = d->id();
    // One receipt at a time: never queued behind another sale's.
    const QString busy = askingRefusal(id);
    if (!busy.isEmpty()) {
        m_core->setLastError(QStringLiteral("Dokument %1 nije fiskalizovan: %2").arg(id).arg(busy));
        m_core->reportFailedJob(completeJob);
        return;
    }
    // The completion that holds the sale is asking the device right now.
    if (m_completing.contains(id)) {
        m_core->setLastError(QStringLiteral("Fiskalizacija dokumenta %1 je u toku, čeka se odgovor fiskalnog uređaja").arg(id));
        m_core->reportFailedJob(completeJob);
        return;
    }
    const int marked = SaleCommit::isMarked(id);
    if (marked < 0) {
        m_core->setLastError(QStringLiteral("Baza ne odgovara: nije poznato da li je fiskalizacija dokumenta %1 u toku").arg(id));
        m_core->reportFailedJob(completeJob);
        return;
    }
    // Every sale left under way is settled first, this one too: a receipt
    // still under way for it (held open on the device, its close never
    // confirmed) is asked of the device, never made a second time.
    *underWay = true;
    settlePending(guarded<bool>(d, true, [this, marked](Document *held, bool settled) {
        bool goesOn = false;
        laterSettled(held, marked == 1, settled, &goesOn);
        if (!goesOn)
            emit fiscalizedLater(held);
    }));
}

void SaleCompletion::laterSettled(Document *d, bool marked, bool settled, bool *underWay)
{
    Fiscalizer *current = Fiscalizer::instance();
    const int id = d->id();
    if (marked) {
        // What the settlement stored is what the caller shows (a document
        // of the open ones took it already).
        if (m_core->openDocuments()->rowsById.value(id) != d)
            d->dbLoad(id);
        if (PosCore::hasFiscalResult(d)) {
            qInfo().noquote() << name() << "Dokument" << id << "fiskalizovan nakon provjere uredjaja";
            return;
        }
        if (m_core->lastError().isEmpty())
            m_core->setLastError(QStringLiteral("Fiskalizacija dokumenta %1 je u toku, čeka se odgovor fiskalnog uređaja")
                             .arg(id));
        m_core->reportFailedJob(completeJob);
        return;
    }
    if (!settled) {
        m_core->setLastError(withReason(
            QStringLiteral("Prodaje započete ranije nisu razriješene, dokument %1 nije fiskalizovan").arg(id),
            m_core->lastError()));
        m_core->reportFailedJob(completeJob);
        return;
    }
    if (!current) {
        m_core->setLastError(QStringLiteral("Fiskalizator nije podešen"));
        return;
    }
    // From here the sale is the one asking: another sale's receipt or a
    // deposit is refused until its answer is stored.
    hold(id);
    *underWay = true;
    const auto turn = guarded<bool>(d, true, [this](Document *held, bool) { laterInTurn(held); });
    current->awaitTurn(d, this, [turn] { turn(true); });
}

void SaleCompletion::laterInTurn(Document *d)
{
    Fiscalizer *current = Fiscalizer::instance();
    if (!current) {
        laterRefused(d, QStringLiteral("Fiskalizator nije podešen"));
        return;
    }
    current->Object::setLastError(QString());
    current->takeReference(d, this, guarded<QString>(d, true, [this](Document *held, const QString &reference) {
                               laterReferenceTaken(held, reference);
                           }));
}

void SaleCompletion::laterRefused(Document *d, const QString &text)
{
    const int id = d->id();
    release(id);
    endTurn(id);
    m_core->setLastError(text);
    m_core->reportFailedJob(completeJob);
    emit fiscalizedLater(d);
}

void SaleCompletion::laterReferenceTaken(Document *d, const QString &reference)
{
    Fiscalizer *current = Fiscalizer::instance();
    const int id = d->id();
    if (!current) {
        laterRefused(d, QStringLiteral("Fiskalizator nije podešen"));
        return;
    }
    // Another sale's receipt under way on the device (the settlement did
    // not settle it), or one that may still be open there.
    const QString refusal = current->receiptRefusal(d);
    if (!refusal.isEmpty()) {
        laterRefused(d, QStringLiteral("Dokument %1 nije fiskalizovan: %2").arg(id).arg(refusal));
        return;
    }
    // Never sent without its mark, even when the fiscalizer keeps no
    // reference: a stop in between is then settled, not forgotten.
    const QString storedStatus = d->storedValues().value(QStringLiteral("status")).toString();
    QString error;
    if (!SaleCommit::stamp(d, reference, storedStatus, &error)) {
        laterRefused(d, QStringLiteral("Oznaka fiskalizacije nije upisana, dokument %1 nije fiskalizovan: %2")
                            .arg(id)
                            .arg(error));
        return;
    }
    d->setSaveHeld(true);
    current->handOver(d, this, guarded<bool>(d, true, [this, reference, storedStatus](Document *held, bool sent) {
                          laterAnswered(held, reference, storedStatus, sent);
                      }));
}

void SaleCompletion::laterAnswered(Document *d, const QString &reference, const QString &storedStatus, bool sent)
{
    d->setSaveHeld(false);
    answerOf(d, reference, sent,
             guarded<Fiscalizer::Receipt>(d, true, [this, reference, storedStatus](Document *held,
                                                                                  Fiscalizer::Receipt answer) {
                 storeLaterAnswer(held, reference, storedStatus, answer);
             }));
}

void SaleCompletion::storeLaterAnswer(Document *d, const QString &reference, const QString &storedStatus,
                                      Fiscalizer::Receipt answer)
{
    Fiscalizer *current = Fiscalizer::instance();
    const int id = d->id();
    endTurn(id);
    release(id);
    const QString reason = current ? current->lastError() : QString();
    if (waitsForDevice(answer)) {
        // The mark stays: the settlement gives the sale its number once the
        // device answers.
        m_core->setLastError(waitingText(id, answer, reason));
        m_core->reportFailedJob(completeJob);
        leftWaiting(d, reference, storedStatus);
        emit fiscalizedLater(d);
        return;
    }
    if (PosCore::hasFiscalResult(d) && d->fiscal())
        d->fiscal()->setError(QString());
    SaleCommit commit(PosCore::stock(), name());
    if (commit.release(d, storedStatus) != SaleCommit::Stored) {
        // Deleted or changed by another program while the device printed,
        // or its mark found gone: the receipt is on no document, and the
        // cashier learns it now.
        QStringList notices;
        bool settledLost = false;
        // The copy holds a result its row did not take.
        if (!d->isClosedElsewhere())
            d->markClosedElsewhere(QStringLiteral("Rezultat fiskalizacije nije upisan na dokument"));
        if (lostAfterAnswer(id, reference, storedStatus, d, answer, reason, &notices, &settledLost)
            && !notices.isEmpty())
            m_core->setLastError(notices.join(QLatin1Char('\n')));
        else
            m_core->setLastError(QStringLiteral("Rezultat fiskalizacije dokumenta %1 nije sačuvan: %2")
                                     .arg(id)
                                     .arg(commit.error().isEmpty() ? QStringLiteral("oznaka fiskalizacije nije pronađena")
                                                                   : commit.error()));
        m_core->reportFailedJob(completeJob);
        emit fiscalizedLater(d);
        return;
    }
    if (!PosCore::hasFiscalResult(d)) {
        m_core->setLastError(notFiscalizedText(d, reason));
        m_core->reportFailedJob(completeJob);
    }
    emit fiscalizedLater(d);
}

void SaleCompletion::answerOf(Document *d, const QString &reference, bool sent,
                              const std::function<void(Fiscalizer::Receipt)> &then)
{
    if (PosCore::hasFiscalResult(d)) {
        then(Fiscalizer::ReceiptIssued);
        return;
    }
    // A receipt refused before it left made nothing on the device: what the
    // device counted since (another system's receipt) is not this sale's.
    if (!sent) {
        qWarning().noquote() << name() << "Racun nije poslat fiskalnom uredjaju, provjera uredjaja se ne radi" << d->id();
        then(Fiscalizer::ReceiptNotIssued);
        return;
    }
    // A failure may be an answer lost on the line after the device made
    // the receipt: the device is asked before the sale counts as not fiscal.
    askIssuedAfterAll(d, reference, then);
}

void SaleCompletion::endTurn(int documentId)
{
    if (Fiscalizer *current = Fiscalizer::instance())
        current->endTurn(documentId);
}

void SaleCompletion::documentGone(Document *raw, int id, bool later)
{
    // Its mark (if it got one) stays for the settlement, which asks the
    // device what became of it.
    qCritical().noquote() << name() << "Dokument je uklonjen prije odgovora fiskalnog uredjaja" << id;
    endTurn(id);
    release(id);
    m_core->setLastError(QStringLiteral("Dokument %1 je uklonjen prije odgovora fiskalnog uređaja").arg(id));
    if (later)
        emit fiscalizedLater(raw);
    else
        emit completed(raw, false);
}

bool SaleCompletion::complete(Document *d)
{
    if (!d)
        return false;
    bool over = false;
    bool ok = false;
    QEventLoop loop;
    const QMetaObject::Connection end = connect(this, &SaleCompletion::completed, &loop, [&](Document *done, bool result) {
        if (done != d)
            return;
        over = true;
        ok = result;
        loop.quit();
    });
    begin(d);
    if (!over)
        loop.exec();
    disconnect(end);
    return ok;
}

void SaleCompletion::begin(Document *d)
{
    bool underWay = false;
    const bool ok = startCompletion(d, &underWay);
    if (!underWay)
        emit completed(d, ok);
}

bool SaleCompletion::startCompletion(Document *d, bool *underWay)
{
    if (!d)
        return false;
    qDebug().noquote() << name() << "CompleteDocument " << d->id();
    d->setCompanyId(m_core->companyId());
    d->setSupplierId(m_core->storeId());
    // The document's own type: a sale is never closed under a type it does
    // not carry (documentType() would answer the first type for none).
    DocumentType *type = PosCore::documentTypes()->type(d->typeId());
    const int step = d->property(completionStep).toInt();
    if (step == Fiscalizing) {
        m_core->setLastError(QStringLiteral("Fiskalizacija dokumenta %1 je u toku").arg(d->id()));
        return false;
    }
    if (d->status() == closedStatus && step == Fresh) {
        qWarning().noquote() << name() << "Dokument je vec zakljucen";
        return true;
    }
    if (!type) {
        m_core->setLastError(QStringLiteral("Nepoznata vrsta dokumenta, dokument nije zaključen"));
        m_core->reportFailedJob(completeJob);
        return false;
    }
    // Sales left with their fiscalization under way (a stopped program, an
    // earlier attempt) are settled before another receipt is made, from the
    // device's answers. A type that never reaches the device has no reason
    // to wait for them.
    // A sale that waits for its device (left so by this program, or found
    // so when it was read) is settled, never begun again.
    const bool waited = step == Unanswered || (step == Fresh && d->isFiscalPending());
    if (type->fiscal() == 0)
        return afterSettlement(d, step, waited, underWay);
    *underWay = true;
    settlePending(guarded<bool>(d, false, [this, step, waited](Document *held, bool settled) {
        bool goesOn = false;
        bool ok = false;
        if (settled) {
            ok = afterSettlement(held, step, waited, &goesOn);
        } else {
            // This very sale still waits: the settlement's notice says why.
            if (!waited || !held->isFiscalPending())
                m_core->setLastError(withReason(
                    QStringLiteral("Prodaje započete ranije nisu razriješene, dokument nije zaključen"),
                    m_core->lastError()));
            m_core->reportFailedJob(completeJob);
        }
        if (!goesOn)
            emit completed(held, ok);
    }));
    return false;
}

bool SaleCompletion::afterSettlement(Document *d, int step, bool waited, bool *underWay)
{
    DocumentType *type = PosCore::documentTypes()->type(d->typeId());
    if (!type) {
        m_core->setLastError(QStringLiteral("Nepoznata vrsta dokumenta, dokument nije zaključen"));
        m_core->reportFailedJob(completeJob);
        return false;
    }
    const bool fiscal = type->fiscal() != 0;
    const bool numbered = type->code() != 0;
    // The fiscalizer handles another document's receipt (one fiscalized
    // from the review while this screen waited): not queued behind it.
    const QString busy = fiscal ? askingRefusal(d->id()) : QString();
    if (!busy.isEmpty()) {
        m_core->setLastError(QStringLiteral("Dokument nije zaključen: ") + busy);
        m_core->reportFailedJob(completeJob);
        return false;
    }
    if (waited) {
        // The settlement closed it, or gave it back to the open documents
        // (no receipt, a type without numbers). What it stored is the
        // truth, whoever settled it.
        d->setProperty(completionStep, QVariant());
        const int id = d->id();
        if (d->isClosedElsewhere()) {
            // Found deleted or closed by another program: the settlement
            // told which receipt is on no document, and wrote nothing.
            m_core->reportFailedJob(completeJob);
            return false;
        }
        d->dbLoad(id);
        if (d->id() != id) {
            d->setId(id);
            m_core->setLastError(QStringLiteral("Dokument %1 je u međuvremenu obrisan").arg(id));
            m_core->reportFailedJob(completeJob);
            return false;
        }
        if (d->status() == closedStatus) {
            // With the device's receipt, or without one, which its notice
            // (kept in lastError) tells the cashier.
            qInfo().noquote() << name() << "Dokument" << d->id() << "zakljucen nakon provjere uredjaja";
            return true;
        }
        if (d->isFiscalPending()) {
            m_core->setLastError(QStringLiteral("Fiskalizacija dokumenta %1 je u toku, čeka se odgovor fiskalnog uređaja").arg(id));
            m_core->reportFailedJob(completeJob);
            return false;
        }
    }
    if (d->status() == closedStatus && step == Fresh) {
        qWarning().noquote() << name() << "Dokument je vec zakljucen";
        return true;
    }
    if (step == ToFinish)
        return finishCompletion(d, type);
    if (step == BeginUncertain || step == CloseUncertain) {
        const int id = d->property(uncertainId).toInt();
        const int stored = step == BeginUncertain ? SaleCommit::isMarked(id) : SaleCommit::isClosed(id);
        if (stored < 0) {
            m_core->setLastError(QStringLiteral("Baza ne odgovara: nije poznato da li je dokument %1 upisan").arg(id));
            m_core->reportFailedJob(completeJob);
            return false;
        }
        d->setProperty(completionStep, QVariant());
        d->setProperty(uncertainId, QVariant());
        m_completing.remove(id);
        if (stored == 1) {
            // The commit was stored after all: go on from what is stored.
            qWarning().noquote() << name() << "Dokument je upisan uprkos izgubljenom odgovoru" << id;
            d->dbLoad(id);
            if (step == CloseUncertain) {
                afterCompletion(d, type);
                return true;
            }
            if (numbered)
                d->setStatus(closedStatus);
            *underWay = true;
            const int typeId = type->id();
            inTurn(d, [this, typeId](Document *held) { fiscalizeStored(held, typeId); });
            return false;
        }
    }

    d->documentItemModel()->reloadStock();
    const int missing = d->documentItemModel()->missingFlags();
    if (missing != 0) {
        qCritical().noquote() << name() << "Nisu izabrane ispravne zalihe za ovu prodaju..." << missing;
        return false;
    }
    // The screen asks the same before it calls; a pulled document or
    // another caller reaches the core without the screen.
    d->isValid();
    const QString notReady = d->notReadyReason();
    if (!notReady.isEmpty()) {
        m_core->setLastError(notReady);
        m_core->reportFailedJob(completeJob);
        return false;
    }
    if (fiscal) {
        FiscalClosure *period = PosCore::fiscalClosures()->current();
        QString failure = PosCore::hasFiscalResult(d) ? QString() : m_core->taxExemptRefusal(d);
        if (!failure.isEmpty())
            qWarning().noquote() << name() << "Dokument sa stavkama oslobođenim od PDV-a" << d->id();
        else if (!period)
            failure = QStringLiteral("Nije započet fiskalni period");
        else if (period->closedAt().isValid())
            failure = QStringLiteral("Fiskalni period je zaključen, potrebno je započeti novi");
        else if (period->startedAt().date() != TimeSource::now().date())
            failure = QStringLiteral("Fiskalni dan nije započet i nije unesen depozit");
        else if (!PosCore::hasFiscalResult(d) && !Fiscalizer::instance())
            // Checked before numbering: nothing is used up for a sale
            // that cannot be made fiscal.
            failure = QStringLiteral("Fiskalizator nije podešen, dokument nije zaključen");
        if (!failure.isEmpty()) {
            m_core->setLastError(failure);
            m_core->reportFailedJob(completeJob);
            return false;
        }
        d->setFiscalClosureId(period->id());
    }
    // A completion that stores nothing leaves the document open, so that
    // the next one does not take it for a closed one.
    const QString statusBefore = d->status();
    if (numbered) {
        d->setStatus(closedStatus);
        if (d->number() != 0)
            qDebug().noquote() << name() << "Dokument ima dodijeljen broj " << d->code();
    }
    if (d->dueDate().isNull()) {
        const QDateTime now = TimeSource::now();
        const QDateTime due = d->documentPaymentModel()->maxDueDate();
        d->setDueDate(due.isValid() && due > now ? due : now);
    }

    SaleCommit commit(PosCore::stock(), name());
    if (!fiscal || d->fiscalId() != 0) {
        // Nothing to ask a fiscalizer: one transaction stores it all.
        if (fiscal)
            qWarning().noquote() << name() << "Fiskalizacija ranije zavrsena, fiskalni id " << d->fiscalId();
        d->setStatus(closedStatus);
        if (commit.close(d, numbered, fiscal) != SaleCommit::Stored) {
            d->setStatus(statusBefore);
            return completionFailed(d, commit, CloseUncertain);
        }
        afterCompletion(d, type);
        return true;
    }

    // The sale, its number and the mark that its fiscalization is under
    // way are stored before the fiscalizer makes a receipt that cannot be
    // taken back: in the sale's turn on the device, once the receipts
    // before it (the intake's) are through, so that its reference is the
    // device's last receipt before its own.
    *underWay = true;
    const int typeId = type->id();
    inTurn(d, [this, typeId, statusBefore, numbered](Document *held) {
        beginInTurn(held, typeId, statusBefore, numbered);
    });
    return false;
}

void SaleCompletion::inTurn(Document *d, const std::function<void(Document *)> &go)
{
    const int id = d->id();
    // Asking from now on: another sale's "Fiskalizacija", a deposit and
    // this sale's second F10 are refused meanwhile.
    d->setProperty(completionStep, Fiscalizing);
    m_asking = id;
    Fiscalizer *fiscalizer = Fiscalizer::instance();
    if (!fiscalizer) {
        go(d);
        return;
    }
    const auto turn = guarded<bool>(d, false, [go](Document *held, bool) { go(held); });
    fiscalizer->awaitTurn(d, this, [turn] { turn(true); });
}

void SaleCompletion::beginInTurn(Document *d, int typeId, const QString &statusBefore, bool numbered)
{
    Fiscalizer *fiscalizer = Fiscalizer::instance();
    if (!fiscalizer) {
        referenceTaken(d, typeId, statusBefore, numbered, QString());
        return;
    }
    fiscalizer->takeReference(d, this,
                              guarded<QString>(d, false, [this, typeId, statusBefore, numbered](
                                                             Document *held, const QString &reference) {
                                  referenceTaken(held, typeId, statusBefore, numbered, reference);
                              }));
}

void SaleCompletion::referenceTaken(Document *d, int typeId, const QString &statusBefore, bool numbered,
                                    const QString &reference)
{
    const int id = d->id();
    // Nothing stored or numbered: the sale stays open, as before the press.
    const auto notBegun = [this, d, id, statusBefore] {
        d->setStatus(statusBefore);
        d->setProperty(completionStep, QVariant());
        endTurn(id);
        if (m_asking == id)
            m_asking = 0;
    };
    Fiscalizer *fiscalizer = Fiscalizer::instance();
    // Another sale's receipt under way on the device: nothing is stored or
    // numbered, and the sale stays open.
    const QString refusal = fiscalizer ? fiscalizer->receiptRefusal(d) : QString();
    if (!refusal.isEmpty()) {
        notBegun();
        m_core->setLastError(QStringLiteral("Dokument nije zaključen: ") + refusal);
        m_core->reportFailedJob(completeJob);
        emit completed(d, false);
        return;
    }
    SaleCommit commit(PosCore::stock(), name());
    if (commit.begin(d, numbered, reference) != SaleCommit::Stored) {
        notBegun();
        const bool ok = completionFailed(d, commit, BeginUncertain);
        emit completed(d, ok);
        return;
    }
    fiscalizeStored(d, typeId, reference);
}

void SaleCompletion::fiscalizeStored(Document *d, int typeId, const QString &reference)
{
    const int id = d->id();
    m_completing.insert(id);
    d->setProperty(completionStep, Fiscalizing);
    m_asking = id;
    // The fiscalizer's own saves wait for the transaction that stores its
    // result together with everything that follows from it.
    d->setSaveHeld(true);
    Fiscalizer *fiscalizer = Fiscalizer::instance();
    if (!fiscalizer) {
        m_core->setLastError(QStringLiteral("Fiskalizator nije podešen"));
        afterHandOver(d, typeId, reference, false);
        return;
    }
    fiscalizer->handOver(d, this, guarded<bool>(d, false, [this, typeId, reference](Document *held, bool sent) {
                             afterHandOver(held, typeId, reference, sent);
                         }));
}

void SaleCompletion::afterHandOver(Document *d, int typeId, const QString &reference, bool sent)
{
    d->setSaveHeld(false);
    // The step stays until the read-back answered.
    answerOf(d, reference, sent,
             guarded<Fiscalizer::Receipt>(d, false, [this, typeId, reference, sent](Document *held,
                                                                                    Fiscalizer::Receipt answer) {
                 storeAnswer(held, typeId, reference, sent, answer);
             }));
}

void SaleCompletion::storeAnswer(Document *d, int typeId, const QString &reference, bool sent,
                                 Fiscalizer::Receipt answer)
{
    const int id = d->id();
    endTurn(id);
    if (m_asking == id)
        m_asking = 0;
    DocumentType *type = PosCore::documentTypes()->type(typeId);
    const bool numbered = type && type->code() != 0;
    const QString reason = Fiscalizer::instance() ? Fiscalizer::instance()->lastError() : m_core->lastError();
    if (waitsForDevice(answer)) {
        // Neither repeated nor dropped: the mark stays, the next completion
        // asks the device again.
        d->setProperty(completionStep, Unanswered);
        m_completing.remove(id);
        m_core->setLastError(waitingText(id, answer, reason));
        m_core->reportFailedJob(completeJob);
        leftWaiting(d, reference, openStatus);
        emit completed(d, false);
        return;
    }
    d->setProperty(completionStep, QVariant());
    if (PosCore::hasFiscalResult(d)) {
        if (d->fiscal())
            d->fiscal()->setError(QString());
        m_core->printTicket(d);
    } else if (!numbered || !sent) {
        // No receipt was made. A sale whose receipt never left for the
        // device stays as it was before the press (open, with the number
        // it drew); one of a type without numbers goes back among the open
        // documents as well.
        qCritical().noquote() << name() << "NIJE FISKALIZOVAN " << id;
        if (!sent)
            m_core->setLastError(withReason(QStringLiteral("Dokument nije zaključen, račun nije poslat fiskalnom uređaju"),
                                            reason));
        else if (m_core->lastError().isEmpty() && Fiscalizer::instance())
            m_core->setLastError(reason);
        SaleCommit commit(PosCore::stock(), name());
        if (commit.reopen(d) == SaleCommit::Failed)
            qCritical().noquote() << name() << "Oznaka fiskalizacije ostaje do sljedeceg zakljucenja" << id
                                  << commit.error();
        else
            m_completing.remove(id);
        if (!sent)
            m_core->reportFailedJob(completeJob);
        emit completed(d, false);
        return;
    } else {
        // A numbered sale closes as with a paper book, but is marked so
        // that it can be fiscalized later and the cashier learns of it.
        qWarning().noquote() << name() << "NIJE FISKALIZOVAN " << id;
        if (d->fiscal())
            d->fiscal()->setError(QStringLiteral("NIJE FISKALIZOVAN ") + reason);
        m_core->setLastError(notFiscalizedText(d, reason));
        m_core->reportFailedJob(completeJob);
    }
    d->setStatus(closedStatus);
    if (!type) {
        // Its type went meanwhile: the result stays in memory, the next
        // completion stores it.
        d->setProperty(completionStep, ToFinish);
        m_core->setLastError(QStringLiteral("Nepoznata vrsta dokumenta, dokument %1 nije sačuvan").arg(id));
        m_core->reportFailedJob(completeJob);
        emit completed(d, false);
        return;
    }
    const bool ok = finishCompletion(d, type);
    emit completed(d, ok);
}

Fiscalizer::Receipt SaleCompletion::issuedAfterAll(Document *d, const QString &reference)
{
    Fiscalizer *fiscalizer = Fiscalizer::instance();
    if (!fiscalizer || reference.isEmpty())
        return Fiscalizer::ReceiptUnknown;
    // The fiscalizer's reason stays the failure's reason when the device
    // says nothing better.
    const QString reason = fiscalizer->lastError();
    d->setSaveHeld(true);
    const Fiscalizer::Receipt answer = fiscalizer->findReceipt(d, reference, QDateTime());
    d->setSaveHeld(false);
    return readBackAnswer(d, reason, answer);
}

void SaleCompletion::askIssuedAfterAll(Document *d, const QString &reference,
                                       const std::function<void(Fiscalizer::Receipt)> &then)
{
    Fiscalizer *fiscalizer = Fiscalizer::instance();
    if (!fiscalizer || reference.isEmpty()) {
        then(Fiscalizer::ReceiptUnknown);
        return;
    }
    const QString reason = fiscalizer->lastError();
    d->setSaveHeld(true);
    const QPointer<Document> asked(d);
    fiscalizer->readBack(d, reference, QDateTime(), this, [this, asked, reason, then](Fiscalizer::Receipt answer) {
        // Gone meanwhile: the caller's guard tells it.
        if (!asked) {
            then(answer);
            return;
        }
        asked->setSaveHeld(false);
        then(readBackAnswer(asked, reason, answer));
    });
}

Fiscalizer::Receipt SaleCompletion::readBackAnswer(Document *d, const QString &reason, Fiscalizer::Receipt answer)
{
    Fiscalizer *fiscalizer = Fiscalizer::instance();
    if (!fiscalizer)
        return Fiscalizer::ReceiptUnknown;
    if (answer == Fiscalizer::ReceiptIssued && PosCore::hasFiscalResult(d)) {
        qWarning().noquote() << name() << "Fiskalizator je prijavio gresku, a uredjaj je izdao racun" << d->id()
                             << reason;
        fiscalizer->Object::setLastError(QString());
        return Fiscalizer::ReceiptIssued;
    }
    // A receipt the device holds open says what the cashier does about it
    // (finish or cancel it there): that is the reason then. What the
    // device found of a sale's receipt not issued goes with the failure's
    // reason, which stays the cause. Only where the till itself settled
    // the receipt the device held (cancelled it, or closed it as on no
    // document) does that say all that is left to do: the failure it
    // settled stays in the log, where it was written, as a device's own
    // complaint about that receipt ("... OBRATITE SE SERVISERU") would send
    // the cashier for a technician the till no longer needs.
    const QString found = fiscalizer->lastError();
    if (answer == Fiscalizer::ReceiptNotIssued && !found.isEmpty() && !PeriodDocumentCommit::isPeriodDocument(d)) {
        if (fiscalizer->settledOpenReceipt()) {
            if (found != reason && !reason.isEmpty())
                qWarning().noquote() << name() << "Greska fiskalizacije razrijesena provjerom uredjaja" << d->id()
                                     << reason;
        } else if (found != reason && !reason.isEmpty()) {
            fiscalizer->Object::setLastError(reason + QStringLiteral("; ") + found);
        }
    } else if (answer != Fiscalizer::ReceiptHeld) {
        fiscalizer->Object::setLastError(reason);
    }
    return answer == Fiscalizer::ReceiptIssued ? Fiscalizer::ReceiptUnknown : answer;
}

QString SaleCompletion::waitingText(int id, Fiscalizer::Receipt answer, const QString &reason) const
{
    if (answer == Fiscalizer::ReceiptHeld) {
        qWarning().noquote() << name() << "Fiskalni uredjaj drzi otvoren racun, prodaja ostaje u toku fiskalizacije"
                             << id << reason;
        return QStringLiteral("Fiskalni uređaj drži otvoren račun, dokument %1 čeka provjeru: %2").arg(id).arg(reason);
    }
    qWarning().noquote() << name() << "Fiskalni uredjaj ne odgovara, prodaja ostaje u toku fiskalizacije" << id
                         << reason;
    return QStringLiteral("Fiskalni uređaj nije odgovorio, dokument %1 čeka provjeru: %2").arg(id).arg(reason);
}

bool SaleCompletion::finishCompletion(Document *d, DocumentType *type)
{
    SaleCommit commit(PosCore::stock(), name());
    SaleCommit::Result result = SaleCommit::Failed;
    // A decided completion is stored even when the database hiccups: its
    // number and fiscal result must not be lost.
    for (int attempt = 0; attempt < 3 && result == SaleCommit::Failed && !d->isClosedElsewhere(); ++attempt)
        result = commit.finish(d, type->fiscal() != 0);
    // Its row is gone, or closed by something else meanwhile: nothing of it
    // is written over.
    if (result == SaleCommit::Failed && d->isClosedElsewhere())
        return receiptLost(d, false);
    if (result == SaleCommit::Failed) {
        d->setProperty(completionStep, ToFinish);
        qCritical().noquote() << name() << "Greska cuvanja dokumenta " << d->id();
        m_core->setLastError(QStringLiteral("Dokument %1 nije sačuvan, ponovite zaključenje (fiskalni podaci su sačuvani u "
                                    "memoriji)")
                         .arg(d->code()));
        m_core->reportFailedJob(completeJob);
        return false;
    }
    if (result == SaleCommit::AlreadyDone) {
        // The mark was gone. An earlier attempt stored the sale although
        // its answer was lost, or the settlement did: then the stored sale
        // is closed with the receipt in hand. Otherwise the sale was
        // deleted (its mark with it) or closed elsewhere meanwhile, its mark
        // removed too, and the receipt is on no sale.
        QString status;
        bool marked = false;
        SaleCommit::StoredReceipt receipt;
        const int stored = SaleCommit::storedRow(d->id(), &status, &marked, &receipt);
        bool ours = stored == 1 && status == closedStatus && !marked;
        if (ours && PosCore::hasFiscalResult(d))
            ours = receipt.fiscalId == d->fiscalId()
                   && (d->fiscalId() != 0 || !d->fiscal() || receipt.signature == d->fiscal()->signature());
        if (!ours)
            return receiptLost(d, stored < 0);
        qWarning().noquote() << name() << "Dokument je vec upisan kao zakljucen" << d->id();
        d->dbLoad(d->id());
    }
    d->setProperty(completionStep, QVariant());
    m_completing.remove(d->id());
    afterCompletion(d, type);
    return true;
}

bool SaleCompletion::receiptLost(Document *d, bool unknown)
{
    const int id = d->id();
    if (unknown) {
        // Looked at again with the next completion: the step stays.
        d->setProperty(completionStep, ToFinish);
        m_core->setLastError(QStringLiteral("Baza ne odgovara: nije poznato da li je dokument %1 sačuvan, ponovite "
                                    "zaključenje")
                         .arg(id));
        m_core->reportFailedJob(completeJob);
        return false;
    }
    d->setProperty(completionStep, QVariant());
    m_completing.remove(id);
    d->setFiscalPending(false);
    const QString receipt = d->fiscalId() != 0 ? QString::number(d->fiscalId())
                                               : (d->fiscal() ? d->fiscal()->signature() : QString());
    m_waiting.remove(id);
    // This completion gives the sale up: a mark left behind (a database
    // that deletes no mark with its sale) would hold up every later one.
    bool found = false;
    QString error;
    if (!FiscalPending::remove(Baza::instance()->database(), id, &found, &error))
        qCritical().noquote() << name() << "Oznaka fiskalizacije nije uklonjena" << id << error;
    // What is stored now (deleted, closed or settled elsewhere) stays.
    if (d->stillOpenInTable())
        d->markClosedElsewhere(QStringLiteral("Oznaka fiskalizacije dokumenta je u međuvremenu uklonjena"));
    qCritical().noquote() << name() << "Prodaja promijenjena van kase dok je uredjaj izdavao racun:" << d->lastError()
                          << id << "racun" << receipt;
    m_core->setLastError(closedElsewhereText(d)
                 + QStringLiteral("; fiskalni račun %1 nije upisan ni na jedan dokument").arg(receipt));
    m_core->reportFailedJob(completeJob);
    m_core->leaveClosedElsewhere(d);
    return false;
}

bool SaleCompletion::completionFailed(Document *d, const SaleCommit &commit, int uncertainStep)
{
    qCritical().noquote() << name() << "Greska cuvanja dokumenta " << d->id();
    if (d->isClosedElsewhere()) {
        // Its number, lines and payments are what was stored: nothing
        // was written, nothing is repeated.
        m_core->setLastError(closedElsewhereText(d));
        m_core->reportFailedJob(completeJob);
        m_core->leaveClosedElsewhere(d);
        return false;
    }
    if (commit.uncertain()) {
        // Repeating blindly could store the sale twice: the next attempt
        // first looks whether this one was stored.
        d->setProperty(completionStep, uncertainStep);
        d->setProperty(uncertainId, commit.uncertainId());
        m_completing.insert(commit.uncertainId());
    }
    m_core->setLastError(QStringLiteral("Dokument nije zaključen: ") + commit.error());
    m_core->reportFailedJob(completeJob);
    return false;
}

void SaleCompletion::afterCompletion(Document *d, DocumentType *type)
{
    const int report = type->report();
    if ((report == 1 && d->customerId() != 0) || report >= 2) {
        qDebug().noquote() << name() << "Automatska stampa nakon zaključenja - dokument: " << d->id();
        m_core->printDocumentId(d->id());
    }
}

void SaleCompletion::settleAtStart()
{
    // Not from within another event loop (the login dialog's, a message
    // box's): the device's answer is awaited in a loop of its own, which
    // would hold that one (and the main window behind it) until the device
    // answered. The main window shows first.
    auto *gui = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (gui && (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1)) {
        QTimer::singleShot(250, this, &SaleCompletion::settleAtStart);
        return;
    }
    QList<FiscalPending::Mark> marks;
    QString error;
    if (FiscalPending::all(Baza::instance()->database(), &marks, &error) && marks.isEmpty())
        return;
    QStringList ids;
    for (const FiscalPending::Mark &mark : qAsConst(marks))
        ids << QString::number(mark.documentId);
    // A device that does not answer keeps the cashier waiting a while:
    // the screen says for what, the sales screen and the status bar alike
    // (the window may show the list of open documents).
    const QString checking =
        QStringLiteral("Provjera prodaja započetih ranije (dokument %1): čeka se odgovor fiskalnog uređaja")
            .arg(ids.join(QStringLiteral(", ")));
    emit settling(checking);
    ScreenNotices::post(waitingSource(), checking);
    m_waitingPosted = true;
    m_core->setLastError(QString());
    m_found.clear();
    m_settledShort.clear();
    settlePending();
    // What went wrong first, then what was settled: the cashier learns also
    // that a sale got its receipt, on the sales screen and in the status
    // bar alike. Only what was settled reads as something done.
    QStringList told;
    const bool failed = !m_core->lastError().isEmpty();
    if (failed)
        told << m_core->lastError();
    told << m_found;
    m_found.clear();
    // The status bar's line stays short enough to be read there: the sales
    // settled by number and receipt (the sentences are on the sales screen).
    if (!told.isEmpty())
        postWaiting(failed ? told.join(QStringLiteral(" / ")) : m_settledShort.join(QStringLiteral(", ")), !failed);
    m_settledShort.clear();
    emit settling(told.join(QLatin1Char('\n')));
}

bool SaleCompletion::settlePending()
{
    return awaitAnswer<bool>([this](QObject *, const std::function<void(bool)> &done) { settlePending(done); });
}

// One settlement's way through the marks: those found, then the sales this
// program holds as waiting whose mark went with their row.
struct SaleCompletion::Settlement
{
    QList<FiscalPending::Mark> marks;
    QSet<int> marked;
    QList<int> remembered;
    bool rememberedTaken = false;
    bool settled = true;
    QStringList notices;
    std::function<void(bool)> then;
};

void SaleCompletion::settlePending(const std::function<void(bool)> &then)
{
    // Asked again while the fiscalizer is being asked: nothing else may
    // reach the device before the settlement read what it holds, so the
    // caller waits.
    if (m_settling) {
        m_core->setLastError(QStringLiteral("Provjera prodaja započetih ranije je u toku, čeka se odgovor fiskalnog uređaja"));
        then(false);
        return;
    }
    QList<FiscalPending::Mark> marks;
    QString error;
    if (!FiscalPending::all(Baza::instance()->database(), &marks, &error)) {
        qCritical().noquote() << name() << "Prodaje u toku fiskalizacije nisu procitane" << error;
        then(false);
        return;
    }
    m_settling = true;
    const auto run = std::make_shared<Settlement>();
    run->then = then;
    for (const FiscalPending::Mark &mark : qAsConst(marks)) {
        run->marked.insert(mark.documentId);
        if (m_completing.contains(mark.documentId))
            continue;
        m_waiting.insert(mark.documentId, mark);
        run->marks << mark;
    }
    settleNext(run);
}

void SaleCompletion::settleNext(const std::shared_ptr<Settlement> &run)
{
    const auto next = [this, run](bool settled) {
        run->settled = settled && run->settled;
        settleNext(run);
    };
    if (!run->marks.isEmpty()) {
        settle(run->marks.takeFirst(), false, &run->notices, next);
        return;
    }
    // A sale this program holds as waiting whose mark went with its row (a
    // database that deletes the mark with the sale): the device may still
    // hold its receipt, which is asked for and told as on no document.
    if (!run->rememberedTaken) {
        run->rememberedTaken = true;
        run->remembered = m_waiting.keys();
    }
    while (!run->remembered.isEmpty()) {
        const int id = run->remembered.takeFirst();
        if (run->marked.contains(id) || m_completing.contains(id) || !m_waiting.contains(id))
            continue;
        const FiscalPending::Mark mark = m_waiting.value(id);
        auto *held = static_cast<Document *>(m_core->openDocuments()->rowsById.value(id));
        if (!held || !held->isFiscalPending()) {
            m_waiting.remove(id);
            continue;
        }
        settle(mark, true, &run->notices, next);
        return;
    }
    if (!run->notices.isEmpty()) {
        m_core->setLastError(run->notices.join(QLatin1Char('\n')));
        // A sale that still waits fails whoever asked. What a settlement
        // that settled has to tell (a receipt on no document, a sale closed
        // without its receipt) is a notice: the caller goes on, and its own
        // outcome is its job's.
        if (!run->settled)
            m_core->reportFailedJob(completeJob);
    }
    // What still waits stays in the status bar, seen on every page of the
    // window, until a settlement finds nothing waiting; so does what the
    // last settlement had to tell.
    postWaiting(run->notices.join(QStringLiteral(" / ")));
    m_settling = false;
    run->then(run->settled);
}

void SaleCompletion::postWaiting(const QString &text, bool done)
{
    if (text.isEmpty() && !m_waitingPosted)
        return;
    // One of the two stands: what still waits (or went wrong), or what the
    // start-up check settled; each takes the other's place.
    ScreenNotices::post(done ? waitingSource() : settledSource(), QString());
    ScreenNotices::post(done ? settledSource() : waitingSource(), text, done);
    m_waitingPosted = !text.isEmpty();
}

void SaleCompletion::leftWaiting(Document *d, const QString &reference, const QString &storedStatus)
{
    FiscalPending::Mark mark;
    mark.documentId = d->id();
    mark.reference = reference;
    mark.startedAt = TimeSource::now();
    mark.later = FiscalPending::statusCode(storedStatus);
    m_waiting.insert(mark.documentId, mark);
    // Seen on every page of the window from the close that left it so.
    postWaiting(m_core->lastError());
}

QString SaleCompletion::expectedStatus(const FiscalPending::Mark &mark, const QString &rowStatus)
{
    const QString marked = mark.storedStatus();
    if (!marked.isEmpty())
        return marked;
    return rowStatus == closedStatus ? closedStatus : openStatus;
}

QString SaleCompletion::waitingSource()
{
    return QStringLiteral("Prodaje u toku fiskalizacije");
}

QString SaleCompletion::settledSource()
{
    return QStringLiteral("Prodaje razriješene pri pokretanju");
}

void SaleCompletion::settle(const FiscalPending::Mark &mark, bool markGone, QStringList *notices,
                            const std::function<void(bool)> &then)
{
    const int id = mark.documentId;
    // The sale as stored, never a copy held in memory: whatever a screen
    // changed of that since the mark was written is not the sale whose
    // receipt the device made.
    const auto stored = std::make_shared<Document>();
    stored->dbLoad(id);
    if (stored->id() != id) {
        const int exists = SaleCommit::exists(id);
        if (exists != 0) {
            qCritical().noquote() << name() << "Prodaja u toku fiskalizacije nije ucitana" << id;
            then(false);
            return;
        }
        settleLost(mark, nullptr, notices, then);
        return;
    }
    // Stored open by its completion, or stored closed (or marked deleted)
    // and fiscalized later (a mark of an earlier version says neither: the
    // row tells).
    const QString status = stored->status();
    const QString expected = expectedStatus(mark, status);
    if (status != expected) {
        settleLost(mark, stored, notices, then);
        return;
    }
    if (markGone) {
        // Only its mark was removed (by hand): the row is as it was, and the
        // sale no longer waits. A receipt the device still holds for it is
        // found by its next close, which asks the device first.
        qCritical().noquote() << name() << "Oznaka fiskalizacije uklonjena van kase, prodaja vise ne ceka" << id;
        settled(id, false);
        then(true);
        return;
    }
    if (!stored->documentType()) {
        qCritical().noquote() << name() << "Prodaja u toku fiskalizacije nije ucitana" << id;
        then(false);
        return;
    }
    askDevice(stored.get(), mark, [this, stored, mark, expected, notices, then](Fiscalizer::Receipt answer,
                                                                               const QString &reason) {
        then(settleAnswered(mark, stored.get(), expected, answer, reason, notices));
    });
}

bool SaleCompletion::settleAnswered(const FiscalPending::Mark &mark, Document *d, const QString &expected,
                                    Fiscalizer::Receipt answer, const QString &reason, QStringList *notices)
{
    const int id = mark.documentId;
    const bool later = expected != openStatus;
    DocumentType *type = d->documentType();
    if (!type) {
        qCritical().noquote() << name() << "Prodaja u toku fiskalizacije nije ucitana" << id;
        return false;
    }
    const bool fiscal = type->fiscal() != 0;
    const bool numbered = type->code() != 0;
    if (waitsForDevice(answer)) {
        // A device that does not answer (or holds the receipt open) is
        // asked again next time; what it holds is never guessed.
        *notices << waitingText(id, answer, reason);
        return false;
    }

    if (PeriodDocumentCommit::isPeriodDocument(d)) {
        const bool done = settlePeriodDocument(mark, d, answer, reason, notices);
        if (done)
            m_waiting.remove(id);
        return done;
    }

    if (later) {
        // Stored closed: only its fiscal result is left to store.
        SaleCommit commit(PosCore::stock(), name());
        if (answer == Fiscalizer::ReceiptIssued && d->fiscal())
            d->fiscal()->setError(QString());
        if (commit.release(d, expected) != SaleCommit::Stored) {
            // Deleted or changed by another program while the device was
            // asked, or its mark found gone: told now, never taken as done.
            bool done = false;
            if (lostAfterAnswer(id, mark.reference, expected, d, answer, reason, notices, &done))
                return done;
            qCritical().noquote() << name() << "Naknadna fiskalizacija nije razrijesena" << id << commit.error();
            return false;
        }
        if (answer == Fiscalizer::ReceiptIssued) {
            qInfo().noquote() << name() << "Dokument" << id << "naknadno fiskalizovan, fiskalni id" << d->fiscalId();
            m_found << QStringLiteral("Dokument %1 je naknadno fiskalizovan, fiskalni račun %2")
                           .arg(toldName(d))
                           .arg(d->fiscalId());
            m_settledShort << QStringLiteral("dokument %1 (fiskalni račun %2)").arg(toldName(d)).arg(d->fiscalId());
        } else {
            *notices << notFiscalizedText(d, reason);
        }
        settled(id);
        return true;
    }

    SaleCommit commit(PosCore::stock(), name());
    SaleCommit::Result result;
    bool closed = true;
    // Told once the result is stored: a row that took nothing is told so.
    QString notice;
    if (answer == Fiscalizer::ReceiptIssued) {
        if (d->fiscal())
            d->fiscal()->setError(QString());
        d->setStatus(closedStatus);
        result = commit.finish(d, fiscal);
        qInfo().noquote() << name() << "Prodaja" << id << "zakljucena nakon prekida, fiskalni racun je izdat";
    } else if (answer == Fiscalizer::ReceiptNotIssued && !numbered) {
        closed = false;
        result = commit.reopen(d);
        notice = QStringLiteral("Dokument %1 nije fiskalizovan i vraćen je među otvorene dokumente").arg(id);
    } else {
        // Closed without a receipt, as a sale the fiscalizer refused: never
        // a second receipt made blindly, never a sale dropped.
        if (d->fiscal())
            d->fiscal()->setError(QStringLiteral("NIJE FISKALIZOVAN ") + reason);
        d->setStatus(closedStatus);
        result = commit.finish(d, fiscal);
        notice = notFiscalizedText(d, reason);
    }
    if (result != SaleCommit::Stored) {
        // Nothing written, or the mark found gone: its row may have been
        // deleted or closed by another program while the device was asked.
        // Then the device's answer is told now, in this settlement.
        bool done = false;
        if (lostAfterAnswer(id, mark.reference, openStatus, d, answer, reason, notices, &done))
            return done;
        // The row is still the one marked (or the database cannot say): the
        // next settlement asks again.
        qCritical().noquote() << name() << "Prodaja u toku fiskalizacije nije razrijesena" << id
                              << commit.error();
        return false;
    }
    if (!notice.isEmpty())
        *notices << notice;
    if (answer == Fiscalizer::ReceiptIssued) {
        m_found << QStringLiteral("Dokument %1 je zaključen nakon provjere uređaja, fiskalni račun %2")
                       .arg(toldName(d))
                       .arg(d->fiscalId());
        m_settledShort << QStringLiteral("dokument %1 (fiskalni račun %2)").arg(toldName(d)).arg(d->fiscalId());
    }
    settled(id, closed);
    return true;
}

void SaleCompletion::askDevice(Document *d, const FiscalPending::Mark &mark,
                               const std::function<void(Fiscalizer::Receipt, QString)> &then)
{
    Fiscalizer *fiscalizer = Fiscalizer::instance();
    if (!fiscalizer) {
        then(Fiscalizer::ReceiptUnknown, QStringLiteral("Fiskalizator nije podešen"));
        return;
    }
    fiscalizer->Object::setLastError(QString());
    d->setSaveHeld(true);
    fiscalizer->readBack(d, mark.reference, mark.startedAt, this, [d, then](Fiscalizer::Receipt answer) {
        d->setSaveHeld(false);
        QString reason = Fiscalizer::instance() ? Fiscalizer::instance()->lastError() : QString();
        if (answer == Fiscalizer::ReceiptIssued && !PosCore::hasFiscalResult(d)) {
            answer = Fiscalizer::ReceiptUnknown;
            reason = QStringLiteral("Fiskalizator nije vratio rezultat izdatog računa");
        }
        then(answer, reason);
    });
}

void SaleCompletion::settleLost(const FiscalPending::Mark &mark, const std::shared_ptr<Document> &stored,
                                QStringList *notices, const std::function<void(bool)> &then)
{
    const int id = mark.documentId;
    // A mark of an earlier version that does not say was the completion's.
    const QString expected = expectedStatus(mark, openStatus);
    if (mark.reference.startsWith(QLatin1String("cash;"))
        || (stored && PeriodDocumentCommit::isPeriodDocument(stored.get()))) {
        // A deposit or withdrawal: its cash is the device's to show.
        then(answeredForLostRow(id, mark.reference, expected, StoredRow::read(id), stored.get(),
                                Fiscalizer::ReceiptUnknown, QString(), notices));
        return;
    }
    // Which receipt the device made of it, on no document now. A receipt it
    // holds open and paid is closed by this question, as the next close
    // would print it anyway.
    std::shared_ptr<Document> asked = stored;
    if (!asked) {
        asked = std::make_shared<Document>();
        asked->setId(id);
    }
    askDevice(asked.get(), mark, [this, asked, mark, expected, notices, then](Fiscalizer::Receipt answer,
                                                                             const QString &reason) {
        const int id = mark.documentId;
        then(answeredForLostRow(id, mark.reference, expected, StoredRow::read(id), asked.get(), answer, reason,
                                notices));
    });
}

SaleCompletion::StoredRow SaleCompletion::StoredRow::read(int documentId)
{
    StoredRow row;
    row.found = SaleCommit::storedRow(documentId, &row.status, &row.marked);
    return row;
}

bool SaleCompletion::lostAfterAnswer(int documentId, const QString &reference, const QString &expectedStatus,
                                     Document *answered, Fiscalizer::Receipt answer, const QString &reason,
                                     QStringList *notices, bool *settledLost)
{
    const StoredRow row = StoredRow::read(documentId);
    // Not known (the database did not say), or still the row that was
    // marked: nothing is told, the next settlement asks again.
    if (row.found < 0 || (row.found == 1 && row.marked && row.status == expectedStatus))
        return false;
    *settledLost = answeredForLostRow(documentId, reference, expectedStatus, row, answered, answer, reason, notices);
    return true;
}

bool SaleCompletion::answeredForLostRow(int id, const QString &reference, const QString &expectedStatus,
                                        const StoredRow &row, Document *answered, Fiscalizer::Receipt answer,
                                        const QString &reason, QStringList *notices)
{
    // What the row is now says why it took nothing: as it was marked (only
    // its mark went), deleted, or otherwise changed.
    const bool asMarked = row.found == 1 && row.status == expectedStatus;
    const bool gone = !asMarked && (row.found == 0 || row.status == QLatin1String("deleted"));
    QString changed;
    if (asMarked)
        changed = QStringLiteral("Oznaka fiskalizacije dokumenta je u međuvremenu uklonjena");
    else if (gone)
        changed = QStringLiteral("Dokument je u međuvremenu obrisan");
    else if (expectedStatus != openStatus)
        changed = QStringLiteral("Dokument je u međuvremenu izmijenjen");
    else
        changed = QStringLiteral("Dokument je u međuvremenu zaključen");
    const QString why = QStringLiteral("%1 i nije izmijenjen (dokument %2)").arg(changed).arg(id);
    qCritical().noquote() << name() << (gone ? "Prodaja u toku fiskalizacije je obrisana van kase"
                                             : "Prodaja u toku fiskalizacije je promijenjena van kase")
                          << id << (row.found == 1 ? row.status : QStringLiteral("(nema zapisa)"));
    QString told;
    if (reference.startsWith(QLatin1String("cash;")) || (answered && PeriodDocumentCommit::isPeriodDocument(answered))) {
        // A deposit or withdrawal: its cash is the device's to show.
        told = why + QStringLiteral("; provjerite stanje gotovine na fiskalnom uređaju");
    } else if (waitsForDevice(answer)) {
        *notices << why + QStringLiteral("; ") + waitingText(id, answer, reason);
        return false;
    } else if (answer == Fiscalizer::ReceiptIssued) {
        const QString receipt = answered->fiscalId() != 0
                                    ? QString::number(answered->fiscalId())
                                    : (answered->fiscal() ? answered->fiscal()->signature() : QString());
        told = why + QStringLiteral("; fiskalni račun %1 nije upisan ni na jedan dokument").arg(receipt);
    } else if (answer == Fiscalizer::ReceiptNotIssued) {
        told = why + QStringLiteral("; fiskalni uređaj nije izdao njegov račun");
    } else {
        told = withReason(why + QStringLiteral("; provjerite na fiskalnom uređaju da li je račun izdat"), reason);
    }
    // Nothing of the row is written; the mark goes, so that no later receipt
    // waits for it.
    bool found = false;
    QString error;
    if (!FiscalPending::remove(Baza::instance()->database(), id, &found, &error)) {
        qCritical().noquote() << name() << "Oznaka fiskalizacije nije uklonjena" << id << error;
        return false;
    }
    *notices << told;
    m_waiting.remove(id);
    if (auto *held = static_cast<Document *>(m_core->openDocuments()->rowsById.value(id))) {
        // The copy this program held goes, as a sale closed elsewhere does.
        held->setProperty(completionStep, QVariant());
        held->setFiscalPending(false);
        held->markClosedElsewhere(changed);
        m_core->leaveClosedElsewhere(held);
    }
    return true;
}

void SaleCompletion::settled(int id, bool closed)
{
    m_waiting.remove(id);
    auto *held = static_cast<Document *>(m_core->openDocuments()->rowsById.value(id));
    if (!held)
        return;
    // The copy this program holds takes what was stored.
    if (!held->isSaveHeld() && held->property(completionStep).toInt() != Fiscalizing)
        held->dbLoad(id);
    if (closed && held != m_core->currentDocument()) {
        // It leaves the open documents once the caller is done with it: the
        // sales review may hold this very document while it asks.
        QPointer<Document> done(held);
        QTimer::singleShot(0, this, [this, done, id] {
            if (done && m_core->openDocuments() && m_core->openDocuments()->rowsById.value(id) == done
                && done != m_core->currentDocument())
                m_core->openDocuments()->removeRow(id);
        });
    }
}

bool SaleCompletion::settlePeriodDocument(const FiscalPending::Mark &mark, Document *d, Fiscalizer::Receipt answer,
                                          const QString &reason, QStringList *notices)
{
    // Recorded, with the period's change, only when the device took it;
    // otherwise set aside unnumbered, and the cashier learns of it.
    const bool done = answer == Fiscalizer::ReceiptIssued;
    PeriodDocumentCommit commit(name());
    const PeriodDocumentCommit::Result result = done ? commit.finish(d) : commit.drop(d, reason);
    if (result != PeriodDocumentCommit::Stored) {
        // Deleted or closed by another program while the device was asked
        // (a mark found gone included): its cash is told now.
        bool settledLost = false;
        if (lostAfterAnswer(d->id(), mark.reference, openStatus, d, answer, reason, notices, &settledLost))
            return settledLost;
        qCritical().noquote() << name() << "Uplata/isplata u toku fiskalizacije nije razrijesena" << d->id()
                              << commit.error();
        return false;
    }
    if (done) {
        qInfo().noquote() << name() << "Uplata/isplata" << d->id() << "evidentirana nakon prekida";
        return true;
    }
    QString notice = QStringLiteral("Uplata/isplata %1 (%2) nije evidentirana: %3")
                         .arg(d->id())
                         .arg(d->fiscal()->amount(), 0, 'f', 2)
                         .arg(reason);
    // The device could not say: what it holds is for the cashier to look at.
    if (answer == Fiscalizer::ReceiptUnknown)
        notice += QStringLiteral(". Provjerite stanje gotovine na uređaju");
    *notices << notice;
    return true;
}
