#include "FiscalClosureModel.h"

#include "ChildRows.h"
#include "Object.h"
#include "PosCoreInterface.h"
#include "TimeSource.h"

namespace {
// The company and the store of this till, as the point-of-sale core keeps
// them (1 each without a core).
int companyId()
{
    return PosCoreInterface::homeCompanyId();
}

int storeId()
{
    return PosCoreInterface::homeStoreId();
}
} // namespace

FiscalClosureModel::FiscalClosureModel(QObject *parent)
    : CachedModel<FiscalClosure>(parent)
{
    setObjectName(QStringLiteral("FiscalClosureModel"));
    readOnly = true;
}

FiscalClosureModel::~FiscalClosureModel() = default;

FiscalClosureModel *FiscalClosureModel::instance()
{
    const bool created = !existing();
    FiscalClosureModel *model = shared<FiscalClosureModel>();
    if (created)
        Object::registerObject(QStringLiteral("/fp-closure-model"), model);
    return model;
}

void FiscalClosureModel::load()
{
    qDebug() << objectName() << "Učitavanje fiskalnih izvjestaja...";
    QList<FiscalClosure *> loaded;
    QString error;
    if (!ChildRows::select(QStringLiteral("SELECT * FROM fiscal_closure ORDER BY id desc LIMIT 500"), {}, loaded,
                           &error)) {
        qCritical() << objectName() << "Greska ucitavanja fiskalnih izvjestaja iz baze" << error;
        return;
    }
    const QMap<int, Record *> index = ChildRows::byId(loaded);
    qDebug() << objectName() << "Model Reset, oldSize/newsize" << rowsById.size() << index.size();
    beginResetModel();
    const QList<Record *> old = rows;
    rowsById = index;
    rows.clear();
    for (auto it = index.constEnd(); it != index.constBegin();) {
        --it;
        rows.append(it.value());
        it.value()->addObserver(this);
    }
    for (Record *row : old)
        releaseRow(row);
    endResetModel();
}

FiscalClosure *FiscalClosureModel::newest() const
{
    return rows.isEmpty() ? nullptr : toT(rows.first());
}

FiscalClosure *FiscalClosureModel::newPeriod(const QDateTime &from) const
{
    auto *period = new FiscalClosure;
    period->setCompanyId(companyId());
    period->setSupplierId(storeId());
    period->setClosure(from.toString(QStringLiteral("yyyy-MM-dd")));
    return period;
}

void FiscalClosureModel::rowChanged()
{
    emit dataChanged(index(0, 0), index(0, 5));
}

FiscalClosure *FiscalClosureModel::current()
{
    FiscalClosure *period = newest();
    if (!period)
        return nullptr;
    if (period->startedAt().date() == TimeSource::now().date() || !period->isOpen())
        return period;
    // A period left open over night ends now; the day needs a new one.
    period->setClosedAt(TimeSource::now());
    if (!period->dbSave())
        qCritical() << objectName() << "Greska cuvanja fiskalnog izvjestaja" << period->lastError();
    rowChanged();
    return nullptr;
}

int FiscalClosureModel::currentId()
{
    const FiscalClosure *period = newest();
    return period ? period->id() : 0;
}

bool FiscalClosureModel::startPeriod(double deposit, QDateTime from)
{
    FiscalClosure *previous = newest();
    if (previous && previous->startedAt().date() == from.date()) {
        qWarning() << objectName() << "Fiskalni period ranije otvoren, ažuriram postojeći zapis " << from;
        previous->setDeposit(deposit);
        const bool saved = previous->dbSave();
        if (!saved)
            qCritical() << objectName() << "Greska cuvanja fiskalnog izvjestaja" << previous->lastError();
        rowChanged();
        return saved;
    }
    FiscalClosure *period = newPeriod(from);
    bool saved = true;
    if (previous) {
        previous->setClosedAt(from);
        saved = previous->dbSave();
        if (!saved)
            qCritical() << objectName() << "Greska cuvanja fiskalnog izvjestaja" << previous->lastError();
        period->setResidual(previous->carriedOver());
    }
    period->setStartedAt(from);
    period->setTotal(0);
    period->setDeposit(deposit);
    // Only a stored period is shown: a row the table lacks would take
    // documents and totals that are never kept.
    if (!period->dbSave()) {
        qCritical() << objectName() << "tekuci fiskalni izvjestaj nije sacuvan 1" << period->lastError();
        delete period;
        return false;
    }
    period->dbLoad(period->id());
    addRow(period, true);
    return saved;
}

bool FiscalClosureModel::stopPeriod(double withdraw, QDateTime from)
{
    FiscalClosure *period = newest();
    if (!period) {
        qCritical() << objectName() << "Nije započet fiskalni period, isplata nije evidentirana" << withdraw;
        return false;
    }
    if (!period->isOpen()) {
        FiscalClosure *next = newPeriod(from);
        next->setStartedAt(period->closedAt());
        next->setDeposit(period->deposit());
        next->setResidual(period->carriedOver());
        if (!next->dbSave()) {
            qCritical() << objectName() << "Greska cuvanja fiskalnog izvjestaja 2" << next->lastError();
            delete next;
            return false;
        }
        addRow(next, true);
        period = next;
    }
    beginResetModel();
    period->setWithdrawal(period->withdrawal() + withdraw);
    const bool saved = period->dbSave();
    if (!saved)
        qCritical() << objectName() << "Greska cuvanja fiskalnog izvjestaja" << period->lastError();
    endResetModel();
    return saved;
}

void FiscalClosureModel::updateCurrent(double amount)
{
    FiscalClosure *period = newest();
    if (!period) {
        qCritical() << objectName() << "Nije započet fiskalni period, presjek stanja nije evidentiran" << amount;
        return;
    }
    period->setTotal(amount);
    rowChanged();
    // The printer's total is the period's figure from now on: kept at once,
    // not left to whichever save comes next.
    if (!period->dbSave())
        qCritical() << objectName() << "Greska cuvanja presjeka stanja" << period->lastError();
}

void FiscalClosureModel::closeCurrent(double total, int number)
{
    FiscalClosure *period = newest();
    if (!period) {
        qCritical() << objectName() << "Nije započet fiskalni period, dnevni izvještaj nije evidentiran" << number
                    << total;
        return;
    }
    period->setTotal(total);
    period->setClosure(QString::number(number));
    period->setClosedAt(TimeSource::now());
    rowChanged();
    if (!period->dbSave()) {
        qCritical() << objectName() << "Greska cuvanja fiskalnog izvjestaja" << period->lastError();
        return;
    }
    auto *next = new FiscalClosure;
    next->setStartedAt(period->closedAt());
    if (!next->dbSave()) {
        qCritical() << objectName() << "Greska cuvanja fiskalnog izvjestaja 3" << next->lastError();
        delete next;
        return;
    }
    addRow(next, true);
}

int FiscalClosureModel::columnCount(const QModelIndex &) const
{
    return 6;
}

QVariant FiscalClosureModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const FiscalClosure *period = at(index.row());
    if (!period)
        return QVariant();
    switch (index.column()) {
    case 0: return period->id();
    case 1: return period->description();
    case 2: return period->closure();
    case 3: return period->total();
    case 4: return period->startedAt();
    case 5: return period->closedAt();
    default: return QVariant();
    }
}

QVariant FiscalClosureModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("id");
    case 1: return tr("opis");
    case 2: return tr("broj");
    case 3: return tr("iznos");
    case 4: return tr("od");
    case 5: return tr("do");
    default: return QVariant();
    }
}
