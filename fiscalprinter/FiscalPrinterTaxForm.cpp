/*
 * Shows the fiscal device's tax groups above the application's tax rates and lets the user tie one
 * to the other. The button slots clear the message line and emit a request; the connections made
 * in setFiscalizer() carry it on, as a command in the printer's thread for a FiscalPrinter or as a
 * direct call for another fiscalizer. A printer's own tax table is copied into the shared
 * FiscalTaxModel, which the upper table displays. Mapping takes the selected row of each table and
 * ends with a save to the database.
 */
#include "FiscalPrinterTaxForm.h"

#include "FiscalPrinter.h"
#include "FiscalTaxModel.h"
#include "MessageLine.h"
#include "Fiscalizer.h"
#include "Tax.h"
#include "TaxModel.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The object name does real work: connectSlotsByName() pairs the button "getTaxRates" with
// on_getTaxRates_clicked(), so renaming a button cuts it off from its slot.
QToolButton *taxButton(QWidget *parent, const char *name, const QString &text, const QString &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(40, 40));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// Selection is limited to one whole row, which dbTaxSave() relies on when it asks for exactly one
// selected row per table.
QTableView *taxTable(QWidget *parent, const char *name)
{
    auto *table = new QTableView(parent);
    table->setObjectName(QLatin1String(name));
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setDefaultSectionSize(57);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Equal within a relative tolerance; zero equals only zero.
bool samePercent(double a, double b)
{
    // For 20 the allowed gap is 20 / 1e12 = 2e-11, enough for rounding noise. 20 and 20.01 differ,
    // since 0.01 * 1e12 is far above 20.
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b)) || (a == 0.0 && b == 0.0);
}

} // namespace

FiscalPrinterTaxForm::FiscalPrinterTaxForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FiscalPrinterTaxForm"));
    resize(424, 519);
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);
    auto *deviceLabel = new QLabel(tr("Poreske stope u fiskalnom uređaju"), this);
    deviceLabel->setObjectName(QStringLiteral("label_2"));
    layout->addWidget(deviceLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(taxButton(this, "getTaxRates", tr("Učitaj\nporeze"), QStringLiteral(":/RES/Go down.png")));
    buttons->addWidget(taxButton(this, "setTaxRate", tr("Pošalji\nporeze"), QStringLiteral(":/RES/Go up.png")));
    layout->addLayout(buttons);
    m_fpTax = taxTable(this, "fpTax");
    m_fpTax->horizontalHeader()->hide();
    m_fpTax->verticalHeader()->hide();
    layout->addWidget(m_fpTax);
    auto *mapRow = new QHBoxLayout;
    auto *dbLabel = new QLabel(tr("Poreske stope u aplikaciji"), this);
    dbLabel->setObjectName(QStringLiteral("label"));
    QToolButton *save = taxButton(this, "dbTaxSave", tr("Mapiraj\nPorez"), QStringLiteral(":/RES/Forward.png"));
    mapRow->addWidget(dbLabel, 50);
    mapRow->addWidget(save, 50);
    layout->addLayout(mapRow);
    m_dbTax = taxTable(this, "dbTax");
    layout->addWidget(m_dbTax);
    // Why a button did nothing, where the user looks.
    m_message = new MessageLine(this);
    layout->addWidget(m_message);

    m_fpTax->setModel(FiscalTaxModel::instance());
    m_dbTax->setModel(TaxModel::instance());
    m_dbTax->setColumnHidden(4, true);
    m_dbTax->resizeColumnsToContents();
    // dbTaxSave() does not follow the on_name_signal pattern, so it is connected by hand. The
    // other two buttons are paired by name in the next call, which has to come after they exist as
    // children of the form.
    connect(save, &QToolButton::clicked, this, &FiscalPrinterTaxForm::dbTaxSave);
    QMetaObject::connectSlotsByName(this);
}

// Chooses how requests travel to the device. Call it with a device once per form: connections add
// up, and a second call with the same one would make a single click run the command twice.
void FiscalPrinterTaxForm::setFiscalizer(Fiscalizer *fp)
{
    m_fpTax->setModel(FiscalTaxModel::instance());
    m_fiscalizer = fp;
    if (!fp)
        return;
    if (auto *printer = qobject_cast<FiscalPrinter *>(fp)) {
        // A printer sends the database's map itself, and its device's
        // groups are shown here. Its commands run in its own thread, handed
        // over from here so the wait shows at once; one the device refuses
        // or drops is told to the user.
        const QPointer<FiscalPrinter> bound(printer);
        // The form is the receiver, so runForUser() is called from the form's thread; when the
        // printer is gone, the click has no effect.
        connect(this, &FiscalPrinterTaxForm::getTaxRates, this, [bound] {
            if (bound)
                bound->runForUser(&FiscalPrinter::getTaxRates, tr("Učitavanje poreza sa fiskalnog uređaja"),
                                  tr("Porezi nisu učitani sa fiskalnog uređaja"));
        });
        connect(this, &FiscalPrinterTaxForm::setTaxRates, this, [bound] {
            if (bound)
                bound->runForUser(&FiscalPrinter::setTaxRates, tr("Slanje poreza fiskalnom uređaju"),
                                  tr("Porezi nisu poslati fiskalnom uređaju"));
        });
        followPrinterTaxes(fp);
        return;
    }
    // An electronic fiscalizer answers in this thread: the error it is left
    // with, this request's, shows here (also the same one a second time).
    connect(this, &FiscalPrinterTaxForm::getTaxRates, fp, [this, fp] {
        // Without this reset, a success after a failure would show the old error again. With the
        // fiscalizer as context, the connection ends when either side is destroyed, so both
        // captured pointers stay valid here.
        fp->setLastError(QString());
        fp->getTaxRates();
        m_message->tell(fp->lastError());
    });
}

// The reason goes to the log as well, so it can still be found after the next click clears the
// line.
void FiscalPrinterTaxForm::refuse(const QString &text)
{
    qCritical().noquote() << text;
    m_message->tell(text);
}

// Makes the shared tax table follow the printer's own. The cast is unchecked, so the object must
// be a FiscalPrinter; setFiscalizer() calls this only after its qobject_cast succeeded.
void FiscalPrinterTaxForm::followPrinterTaxes(QObject *printerObject)
{
    auto *printer = static_cast<FiscalPrinter *>(printerObject);
    FiscalTaxModel *source = printer->taxModel();
    // One link per printer, however many forms show it.
    if (source->property("publishedToInstance").toBool())
        return;
    // The mark sits on the model because the links do too: the model is both sender and receiver,
    // so they outlive the form that made them.
    source->setProperty("publishedToInstance", true);
    // The printer writes its table in its own thread: a copy is taken there
    // and handed to the table shown here.
    const auto publish = [source] {
        const FiscalTaxModel::Snapshot copy = source->snapshot();
        QMetaObject::invokeMethod(FiscalTaxModel::instance(),
                                  [copy] { FiscalTaxModel::instance()->restore(copy); }, Qt::QueuedConnection);
    };
    // The three signals cover a replaced list, an added group and a changed percent. Direct
    // connections run publish in the thread that made the change, after the data is complete. Each
    // change sends the whole table: four groups inserted into an empty one arrive as four copies
    // of 1, 2, 3 and 4 rows.
    connect(source, &QAbstractItemModel::modelReset, source, publish, Qt::DirectConnection);
    connect(source, &QAbstractItemModel::rowsInserted, source, publish, Qt::DirectConnection);
    connect(source, &QAbstractItemModel::dataChanged, source, publish, Qt::DirectConnection);
}

void FiscalPrinterTaxForm::on_getTaxRates_clicked()
{
    // Cleared before the signal, because a fiscalizer called directly writes its error to this
    // line while the signal is being emitted.
    m_message->tell(QString());
    emit getTaxRates();
}

void FiscalPrinterTaxForm::on_setTaxRate_clicked()
{
    m_message->tell(QString());
    TaxModel *taxes = TaxModel::instance();
    // The map is generated on each click before anything is requested, and a failure ends here
    // without the signal.
    if (!taxes->generateFiscalMap()) {
        qWarning() << objectName() << "Fiskalne stope nisu ispravno mapirane";
        m_message->tell(tr("Fiskalne stope nisu ispravno mapirane: ista poreska grupa je data različitim stopama"));
        return;
    }
    qDebug() << objectName() << taxes->fiscalMap;
    emit setTaxRates();
}

// Stores the selected device group in the selected database tax. Nothing is changed until both
// rows are chosen and their percents agree; each way out refits column 1 through done().
void FiscalPrinterTaxForm::dbTaxSave()
{
    // A view has no selection model while it has no model, so that case counts as nothing
    // selected.
    const QModelIndexList deviceRows = m_fpTax->selectionModel() ? m_fpTax->selectionModel()->selectedRows()
                                                                  : QModelIndexList();
    const QModelIndexList dbRows = m_dbTax->selectionModel() ? m_dbTax->selectionModel()->selectedRows()
                                                              : QModelIndexList();
    const auto done = [this] { m_dbTax->resizeColumnToContents(1); };
    m_message->tell(QString());
    if (deviceRows.size() != 1) {
        refuse(tr("Nije odabran zapis poreza sa fiskalnog uređaja"));
        return done();
    }
    // The group is read from column 0, since the row number cannot stand for it:
    // FiscalTaxModel::insert() appends groups as they arrive, so row 0 may hold group 3.
    const int group = int(deviceRows.first().siblingAtColumn(0).data(Qt::EditRole).toDouble());
    const double devicePercent = FiscalTaxModel::instance()->value(group);
    qDebug() << "FP - Odabrana poreska stopa " << group << "vrijednosti " << devicePercent;
    if (dbRows.size() != 1) {
        refuse(tr("Nije odabran zapis poreza iz baze podataka"));
        return done();
    }
    TaxModel *taxes = TaxModel::instance();
    const int taxId = dbRows.first().siblingAtColumn(0).data(Qt::EditRole).toInt();
    Tax *tax = taxes->at(dbRows.first().row());
    if (!tax)
        return done();
    const double dbPercent = tax->percent();
    qDebug() << "FP - Odabrana poreska stopa " << taxId << "vrijednosti " << dbPercent;
    // Compared before the group is set, so a 7 percent tax cannot be tied to a 20 percent group.
    if (!samePercent(devicePercent, dbPercent)) {
        qCritical() << "Odabrane poreske stope se ne poklapaju FP: " << devicePercent << " DB: " << dbPercent;
        m_message->tell(tr("Odabrane poreske stope se ne poklapaju FP: %1 DB: %2").arg(devicePercent).arg(dbPercent));
        return done();
    }
    tax->setTaxGroup(group);
    if (!tax->dbSave()) {
        refuse(tr("Poreska grupa nije sačuvana: %1").arg(tax->lastError()));
        return done();
    }
    // The table row is replaced only after the save succeeded.
    taxes->replaceRow(taxId, tax);
    done();
}
