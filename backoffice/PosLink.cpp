#include "PosLink.h"

#include "Document.h"
#include "DocumentPrinter.h"
#include "Object.h"
#include "OpenDocumentModel.h"
#include "PosCore.h"
#include "PosCoreInterface.h"

#include <QPointer>
#include <QString>
#include <QVariant>

namespace {
QPointer<QObject> &overridden()
{
    static QPointer<QObject> core;
    return core;
}
} // namespace

void PosLink::setCore(QObject *core)
{
    overridden() = core;
}

QObject *PosLink::core()
{
    if (overridden())
        return overridden();
    return PosCore::instance();
}

OpenDocumentModel *PosLink::openDocuments()
{
    QObject *c = core();
    if (auto *pos = qobject_cast<PosCore *>(c))
        return pos->openDocuments();
    return c ? c->findChild<OpenDocumentModel *>() : nullptr;
}

Document *PosLink::currentDocument()
{
    OpenDocumentModel *model = openDocuments();
    return model ? model->current() : nullptr;
}

DocumentPrinter *PosLink::documentPrinter()
{
    QObject *c = core();
    if (!c)
        return nullptr;
    if (auto *pos = qobject_cast<PosCore *>(c))
        return pos->documentPrinter();
    const QString path = c->property("printer").toString();
    if (path.isEmpty())
        return nullptr;
    return qobject_cast<DocumentPrinter *>(Object::findObject(path));
}

bool PosLink::fiscalizeDocument(Document *document, QString *error)
{
    QObject *c = core();
    if (!c || !document)
        return false;
    auto *pos = qobject_cast<PosCore *>(c);
    // The till's reason is read afterwards: an earlier one is not this one.
    const QString before = c->property("lastError").toString();
    // Emptied quietly, and given back quietly only while an F10 waits for
    // its device behind this call: that completion tells the cashier what
    // it found when it ends. Otherwise the till's outcome is this call's,
    // and an earlier failure is not raised again as a new one.
    const bool completionWaits = pos && pos->fiscalizerAsked();
    if (pos)
        pos->takeOverError(QString());
    else
        c->setProperty("lastError", QString());
    const bool called = QMetaObject::invokeMethod(c, "fiscalizeDocument", Q_ARG(Document *, document));
    // A receipt made for a row that took nothing (deleted or changed
    // meanwhile) is on no document: not fiscalized, and told.
    const bool fiscalized = called && PosCore::hasFiscalResult(document) && !document->isClosedElsewhere();
    if (!fiscalized && error) {
        *error = called ? c->property("lastError").toString() : QString();
        // Every refusal is the cashier's to read.
        if (error->isEmpty())
            *error = QStringLiteral("Dokument %1 nije fiskalizovan").arg(document->id());
    }
    if (completionWaits)
        pos->takeOverError(before);
    return fiscalized;
}

namespace {
bool changeFiscalPeriod(const char *method, double amount, QString *error, QString *notice)
{
    QObject *c = PosLink::core();
    if (!c) {
        *error = QStringLiteral("Nije pronadjeno prodajno mjesto za uplatu/isplatu");
        return false;
    }
    bool done = false;
    if (!QMetaObject::invokeMethod(c, method, Qt::DirectConnection, Q_RETURN_ARG(bool, done), Q_ARG(double, amount))) {
        *error = QStringLiteral("Prodajno mjesto ne prima uplatu/isplatu");
        return false;
    }
    if (!done) {
        *error = c->property("lastError").toString();
        if (error->isEmpty())
            *error = QStringLiteral("Uplata/isplata nije evidentirana");
    } else if (notice) {
        *notice = c->property("periodNotice").toString();
    }
    return done;
}
} // namespace

bool PosLink::startFiscalPeriod(double deposit, QString *error, QString *notice)
{
    return changeFiscalPeriod("startFiscalPeriod", deposit, error, notice);
}

bool PosLink::stopFiscalPeriod(double withdraw, QString *error, QString *notice)
{
    return changeFiscalPeriod("stopFiscalPeriod", withdraw, error, notice);
}

int PosLink::storeId()
{
    return PosCoreInterface::homeStoreId();
}
