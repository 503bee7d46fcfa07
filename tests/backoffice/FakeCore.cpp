/*
 * Registers itself with PosLink for its lifetime and records the documents and amounts it is
 * handed, so callers can be checked without a real core.
 */
#include "FakeCore.h"

#include "Document.h"
#include "OpenDocumentModel.h"
#include "PosLink.h"

FakeCore::FakeCore()
{
    open = new OpenDocumentModel(this);
    PosLink::setCore(this);
}

FakeCore::~FakeCore()
{
    PosLink::setCore(nullptr);
}

void FakeCore::fiscalizeDocument(Document *d)
{
    // The document stays the caller's: the real core keeps no pointer to it.
    fiscalized << d->id();
    // Turns null by itself once the document is deleted.
    handed = d;
}

bool FakeCore::startFiscalPeriod(double deposit)
{
    if (whilePeriodChanges)
        whilePeriodChanges();
    // Read after the hook, so a refusal set there already stops this deposit.
    if (!refusal.isEmpty())
        return false;
    deposits << deposit;
    return true;
}

bool FakeCore::stopFiscalPeriod(double withdraw)
{
    if (whilePeriodChanges)
        whilePeriodChanges();
    if (!refusal.isEmpty())
        return false;
    withdrawals << withdraw;
    return true;
}
