#include "PosLink.h"

#include "Document.h"
#include "DocumentPrinter.h"
#include "Object.h"
#include "OpenDocumentModel.h"
#include "PosCore.h"
#include "PosCoreInterface.h"

#include <QPointer>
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

bool PosLink::fiscalizeDocument(Document *document)
{
    QObject *c = core();
    return c && QMetaObject::invokeMethod(c, "fiscalizeDocument", Q_ARG(Document *, document));
}

bool PosLink::startFiscalPeriod(double deposit)
{
    QObject *c = core();
    return c && QMetaObject::invokeMethod(c, "startFiscalPeriod", Q_ARG(double, deposit));
}

bool PosLink::stopFiscalPeriod(double withdraw)
{
    QObject *c = core();
    return c && QMetaObject::invokeMethod(c, "stopFiscalPeriod", Q_ARG(double, withdraw));
}

int PosLink::storeId()
{
    return PosCoreInterface::homeStoreId();
}
