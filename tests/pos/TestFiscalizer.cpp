#include "TestFiscalizer.h"

#include "Document.h"
#include "Fiscal.h"

TestFiscalizer::TestFiscalizer(QObject *parent)
    : Fiscalizer(parent)
{
    claimCurrent(this);
}

TestFiscalizer::~TestFiscalizer() = default;

void TestFiscalizer::fiscalize(Document *document)
{
    fiscalized << document->typeId();
    if (!failWith.isEmpty()) {
        Object::setLastError(failWith);
        return;
    }
    Object::setLastError(QString());
    document->fiscal()->setSignature(QStringLiteral("SIG-") + document->code());
    document->fiscal()->setCode(QStringLiteral("IKOF-") + document->code());
}
