#include "OpenDocumentModel.h"

#include "AccessModel.h"
#include "ActiveMask.h"
#include "Document.h"
#include "DocumentGraphModel.h"

#include <QAbstractItemModel>
#include <QSet>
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

namespace {
// Columns in which a stored open document differs from a new one by how it
// is kept, not by anything it was given: its id; its issue date, which the
// factory stamps with now and every save of an open document stamps again
// (a sale is issued when it closes); and its shift, which every save of an
// open document stamps with the running one. Nothing else is written onto
// an open document unless someone put it there: a note, a reason, an
// exemption, a delivery, a customer, a number. The user the sale is booked
// to is only written by a close, and stays compared: a document that went
// that far is no new one.
bool stampedOnSave(const QString &column)
{
    return column == QLatin1String("id") || column == QLatin1String("issue_date")
           || column == QLatin1String("shift_id");
}

// No value: absent, NULL, an empty text, or a zero, which every number
// column of a document (ids, number, flags) reads as none.
bool isNone(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.userType()) {
    case QMetaType::QString: return value.toString().isEmpty();
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: return value.toDouble() == 0;
    default: return false;
    }
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool noneA = isNone(a);
    const bool noneB = isNone(b);
    if (noneA || noneB)
        return noneA && noneB;
    // A number read back from the table may come as another numeric type,
    // or as text, than the factory set.
    return a == b || a.toString() == b.toString();
}

QSet<QString> columnsOf(const Record &row)
{
    QSet<QString> columns;
    for (auto it = row.storedValues().constBegin(); it != row.storedValues().constEnd(); ++it)
        columns.insert(it.key());
    for (auto it = row.pendingChanges().constBegin(); it != row.pendingChanges().constEnd(); ++it)
        columns.insert(it.key());
    return columns;
}
} // namespace

bool OpenDocumentModel::isBlank(const Document *document, const Document &fresh)
{
    // Stored, and what the document factory makes of a new document: every
    // column as a new one has it (apart from the stamps above), and no rows
    // of its own. A document that is new in this sense is as good as a new
    // one; anything a cashier gave it, even with no line yet, makes it a
    // document of its own.
    if (!document || document->id() == 0 || document->isFiscalPending() || document->isClosedElsewhere()
        || document->isModified())
        return false;
    if (document->hasRecords() || document->documentGraphModel()->rowCount() != 0
        || document->accessModel()->rowCount() != 0)
        return false;
    const QSet<QString> columns = columnsOf(*document) + columnsOf(fresh);
    for (const QString &column : columns) {
        if (!stampedOnSave(column) && !sameValue(document->value(column), fresh.value(column)))
            return false;
    }
    return true;
}

Document *OpenDocumentModel::blankDocument() const
{
    // A new document as the factory makes it, to compare with.
    Document fresh;
    fresh.init();
    if (isBlank(m_current, fresh))
        return m_current;
    for (Record *row : rows) {
        auto *document = static_cast<Document *>(row);
        if (isBlank(document, fresh))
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
