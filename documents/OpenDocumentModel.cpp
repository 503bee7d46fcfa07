#include "OpenDocumentModel.h"

#include "ActiveMask.h"
#include "Document.h"
#include "DocumentGraphModel.h"

#include <QAbstractItemModel>
#include <cmath>

namespace {
QMap<QString, QAbstractItemModel *> &registry()
{
    static QMap<QString, QAbstractItemModel *> models;
    return models;
}
} // namespace

OpenDocumentModel::OpenDocumentModel(QObject *parent)
    : DocumentModel(parent)
{
    qRegisterMetaType<Document *>("Document*");
}

OpenDocumentModel::~OpenDocumentModel()
{
    Document *current = m_current;
    m_current = nullptr;
    letGo(current, &m_currentHolder);
    const QList<Document *> waiting = m_waiting;
    m_waiting.clear();
    for (Document *document : waiting)
        letGo(document, &m_waitingHolder);
}

void OpenDocumentModel::hold(Document *document, QObject *holder)
{
    if (document)
        document->addObserver(holder);
}

void OpenDocumentModel::letGo(Document *document, QObject *holder)
{
    if (!document)
        return;
    document->removeObserver(holder);
    if (document->observerCount() == 0)
        delete document;
}

void OpenDocumentModel::pushWaiting(Document *document, bool front)
{
    if (front)
        m_waiting.prepend(document);
    else
        m_waiting.append(document);
    hold(document, &m_waitingHolder);
}

Document *OpenDocumentModel::takeWaiting()
{
    Document *document = m_waiting.takeLast();
    // Taken up now: the caller holds it (as the current document) before
    // the waiting list lets go.
    return document;
}

void OpenDocumentModel::load()
{
    load(QStringLiteral("(1=1)"));
}

void OpenDocumentModel::load(const QString &where)
{
    SqlCondition parsed;
    if (!condition(where, &parsed))
        return;
    load(parsed);
}

void OpenDocumentModel::load(const SqlCondition &where)
{
    qDebug() << objectName() << "Učitavanje nezavrsenih dokumenata";
    bool isNumber = false;
    const int active = ActiveMask::number(&isNumber);
    if (!isNumber) {
        qWarning() << objectName() << "Maska aktivnih zapisa nije broj:" << ActiveMask::text();
        return;
    }
    const QString tail = QStringLiteral(" AND status = 'open' and active = ? ORDER BY id DESC");
    const QVariantList values{active};
    QList<Document *> loaded;
    if (!selectDocuments(where, tail, values, &loaded, "Greska ucitavanja nezavrsenih dokumenata"))
        return;
    QMap<int, Record *> index;
    for (Document *document : qAsConst(loaded)) {
        if (document->status() == QLatin1String("open") && std::fabs(document->total()) <= 1e-12)
            pushWaiting(document, true);
        enter(index, document);
    }
    resetToIndex(index);
}

void OpenDocumentModel::addOpenRow(Document *document, bool prepend)
{
    // addRow observes the row, indexes it by a non-zero id and marks a row
    // without id new.
    addRow(document, prepend);
}

void OpenDocumentModel::setCurrent(Document *document)
{
    if (!document)
        return;
    if (!rowsById.contains(document->id()) || rowsById.value(document->id()) != document) {
        if (document->status() != QLatin1String("open")) {
            qDebug() << objectName() << "Novi dokument je iz druge forme, cuvam tekuci id " << document->id();
            if (m_current)
                pushWaiting(m_current, false);
        } else if (!rows.contains(document)) {
            addOpenRow(document, true);
        }
    }
    qDebug() << objectName() << "postavljen tekuci dokument" << document->id() << document->description();
    Document *previous = m_current;
    hold(document, &m_currentHolder);
    m_current = document;
    if (previous != document)
        letGo(previous, &m_currentHolder);
    emit currentChanged(document);
}

void OpenDocumentModel::setCurrentIndex(int row)
{
    if (Document *document = at(row))
        setCurrent(document);
}

bool OpenDocumentModel::saveCurrent()
{
    if (!m_current)
        return false;
    const int before = m_current->id();
    if (!m_current->dbSave())
        return false;
    if (before != 0)
        return true;
    // Inserted now. A new document that is a row already (made current as
    // an open document) is only indexed under its id, not listed twice.
    if (rows.contains(m_current)) {
        if (m_current->id() != 0)
            rowsById.insert(m_current->id(), m_current);
    } else {
        addOpenRow(m_current, false);
    }
    return true;
}

bool OpenDocumentModel::isBlank(const Document *document, int newTypeId)
{
    // Stored, open, and nothing in it a cashier put there: such a document is
    // as good as a new one.
    return document && document->id() != 0 && document->status() == QLatin1String("open")
           && !document->isFiscalPending() && !document->isClosedElsewhere() && !document->isModified()
           && !document->hasRecords() && document->documentGraphModel()->rowCount() == 0
           && document->customerId() == 0 && document->contactId() == 0 && document->deliveryAddressId() == 0
           && document->description().isEmpty() && document->typeId() == newTypeId;
}

Document *OpenDocumentModel::blankDocument() const
{
    Document probe;
    probe.init();
    const int newTypeId = probe.typeId();
    if (isBlank(m_current, newTypeId))
        return m_current;
    for (Record *row : rows) {
        auto *document = static_cast<Document *>(row);
        if (isBlank(document, newTypeId))
            return document;
    }
    return nullptr;
}

void OpenDocumentModel::newDocument()
{
    // An earlier new document nobody used is the new one: otherwise every
    // sale left waiting and every press of the new-document button would
    // leave one more empty document behind.
    if (Document *blank = blankDocument()) {
        qDebug() << objectName() << "Prazan dokument se koristi kao novi" << blank->id();
        const bool waited = m_waiting.removeAll(blank) > 0;
        setCurrent(blank);
        if (waited)
            letGo(blank, &m_waitingHolder);
        return;
    }
    auto *document = new Document;
    document->init();
    document->dbSave();
    setCurrent(document);
}

void OpenDocumentModel::nextDocument()
{
    if (m_waiting.isEmpty()) {
        newDocument();
        return;
    }
    Document *document = takeWaiting();
    setCurrent(document);
    if (!m_waiting.contains(document))
        letGo(document, &m_waitingHolder);
}

bool OpenDocumentModel::dropCurrentRow(bool fromTable)
{
    if (!m_current)
        return false;
    const int id = m_current->id();
    auto found = rowsById.find(id);
    if (found == rowsById.end()) {
        qCritical() << "ID nije pronadjen za brisanje " << id;
        return false;
    }
    Record *row = found.value();
    if (fromTable && !row->dbDelete())
        return false;
    const int position = rows.indexOf(row);
    if (position >= 0)
        beginRemoveRows(QModelIndex(), position, position);
    if (position >= 0)
        rows.removeAt(position);
    rowsById.erase(found);
    releaseRow(row);
    if (position >= 0)
        endRemoveRows();
    return true;
}

void OpenDocumentModel::deleteCurrent()
{
    if (!m_current)
        return;
    qDebug() << objectName() << "Delete row from model";
    dropCurrentRow(true);
}

void OpenDocumentModel::removeCurrent()
{
    if (!m_current)
        return;
    qDebug() << objectName() << "Remove row from model";
    dropCurrentRow(false);
}

void OpenDocumentModel::registerModel(const QString &name, QAbstractItemModel *model)
{
    registry().insert(name, model);
}

QAbstractItemModel *OpenDocumentModel::findModel(const QString &name)
{
    return registry().value(name, nullptr);
}

void OpenDocumentModel::unregisterModel(const QString &name)
{
    registry().remove(name);
}
