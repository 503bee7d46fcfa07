/*
 * Holds the receipt, the printer, the user and the home store of a sales point, and builds the
 * sales menu. The receipt and the printer are known only as QObject, so they are found by class
 * name or id and called by method name. The setters keep an id and the object behind it in step
 * and signal only a real change. The menu's actions open their windows with the home store current
 * at the moment of the click.
 */
#include "PointOfSale.h"

#include "DocumentForm.h"
#include "DocumentSearchForm.h"
#include "ItemHistoryForm.h"
#include "Object.h"
#include "SalesForShiftForm.h"
#include "StoreStockForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QMenu>

PointOfSale::PointOfSale(QObject *parent)
    : QObject(parent)
    , m_user(QStringLiteral("user"))
    , m_home(QStringLiteral("subject"))
{
    // The receipt belongs to the fiscal printer framework, built above
    // this library: it is made by class name.
    if (const QMetaObject *meta = Object::metaObjectOfClass(QStringLiteral("Receipt")))
        m_receipt = meta->newInstance(Q_ARG(QObject *, this));
    if (!m_receipt)
        qWarning() << objectName() << "Racun fiskalnog stampaca nije dostupan";
}

PointOfSale::~PointOfSale() = default;

void PointOfSale::setFiscalPrinterId(QString id)
{
    // The same id again changes nothing and emits nothing. When the lookup or the class check
    // below fails, the earlier printer and its id both stay in force.
    if (id == m_fiscalPrinterId)
        return;
    QObject *found = Object::findObject(id);
    if (!found) {
        qCritical().noquote() << "Nije pronadjen uredjaj id = " << id;
        return;
    }
    if (!Object::answers(found, QStringLiteral("FiscalPrinter"))) {
        qCritical() << found->objectName() << "nije fiskalni stampac";
        return;
    }
    // Pointer and id are changed together, after both checks. The pointer is a QPointer and turns
    // null if the device is destroyed, which printFiscalReceipt tests for.
    m_fiscalPrinter = found;
    m_fiscalPrinterId = id;
    emit fiscalPrinterIdChanged(id);
}

void PointOfSale::setUserId(int id)
{
    if (id == m_userId)
        return;
    // Starts from an empty record, so no value of the previous user remains if the new id loads
    // nothing. As the current id returns early above, setting it again does not reread the row.
    m_user = SqlRecord(QStringLiteral("user"));
    m_user.load(id);
    m_userId = id;
    emit userIdChanged(id);
}

void PointOfSale::setHomeId(int id)
{
    if (id == m_homeId)
        return;
    m_home = SqlRecord(QStringLiteral("subject"));
    m_home.load(id);
    m_homeId = id;
    emit homeIdChanged(id);
}

void PointOfSale::loadDocument(int id)
{
    if (m_receipt) {
        // The receipt is emptied before the other document is loaded into it; documentChanged is
        // emitted afterwards, even when there is no receipt.
        QMetaObject::invokeMethod(m_receipt, "clear");
        QMetaObject::invokeMethod(m_receipt, "loadDocumentById", Q_ARG(int, id));
    }
    emit documentChanged();
}

void PointOfSale::saveDocument()
{
}

void PointOfSale::createDocument()
{
}

void PointOfSale::finishDocument()
{
}

void PointOfSale::printFiscalReceipt()
{
    // Without a bound printer the receipt has nowhere to go: nothing is sent.
    if (!m_fiscalPrinter || !m_receipt) {
        qCritical() << objectName() << "Fiskalni stampac nije podesen, racun nije poslat";
        return;
    }
    bool queued = false;
    QMetaObject::invokeMethod(m_receipt, "printOn", Q_RETURN_ARG(bool, queued),
                              Q_ARG(QObject *, m_fiscalPrinter.data()));
}

QMenu *PointOfSale::createMenu()
{
    auto *menu = new QMenu;
    menu->setTitle(objectName());
    menu->setObjectName(QStringLiteral("menuProdaja"));
    // Makes an action owned by the menu but not yet listed in it: an entry appears only through
    // addAction below. The text is looked up in the "MainWindow" translation context, not in this
    // class's own.
    const auto action = [menu](const char *name, const char *text, const char *icon) {
        auto *a = new QAction(menu);
        a->setObjectName(QLatin1String(name));
        a->setText(QCoreApplication::translate("MainWindow", text));
        if (icon)
            a->setIcon(QIcon(QLatin1String(icon)));
        return a;
    };
    action("actionSearchItem", "Pretraga artikala", ":/RES/Search.png");
    action("actionSearchSubject", "Pretraga subjekata", ":/RES/Search.png");
    action("actionNewReceipt", "Novi račun", ":/RES/revert.png");
    QAction *sales = action("actionSalesView", "Pregled prodaje", ":/RES/Scenario.png");
    QAction *stock = action("actionItemsStock", "Stanje artikala", ":/RES/Details.png");
    QAction *browser = action("actionSalesDocument", "Izaz robe", nullptr);
    browser->setVisible(false);
    QAction *history = action("actionItemHistory", "Kartica artikla", nullptr);
    QAction *search = action("actionDocumentSearch", "Pretraga dokumenata", nullptr);

    // The lambda reads m_homeId when triggered, so a store set after the menu was built is used.
    // This form sets WA_DeleteOnClose in its own constructor.
    connect(sales, &QAction::triggered, this, [this] { (new SalesForShiftForm(m_homeId))->show(); });
    connect(stock, &QAction::triggered, this, [this] {
        auto *form = new StoreStockForm(m_homeId);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    });
    connect(browser, &QAction::triggered, this, [] {
        auto *form = new DocumentForm;
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    });
    connect(history, &QAction::triggered, this, [this] {
        auto *form = new ItemHistoryForm(m_homeId);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    });
    connect(search, &QAction::triggered, this, [] { (new DocumentSearchForm(nullptr))->show(); });

    menu->addSeparator();
    menu->addAction(sales);
    menu->addAction(search);
    menu->addSeparator();
    menu->addAction(stock);
    menu->addAction(history);
    return menu;
}
