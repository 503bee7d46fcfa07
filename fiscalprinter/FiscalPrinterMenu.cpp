/*
 * Builds the cashier's menu in two stages: actions that need no bound printer are added at
 * construction, and the fiscal device's own actions are appended when setPrinter() resolves a path
 * to a FiscalPrinter. Device commands then go through the printer's runForUser(), while the status
 * and journal windows are created on request and given the stored path. An object that only
 * answers to "TicketPrinter" is remembered by path without being bound, which is enough for
 * openDrawer(). The printer's signals drive the status icon, and the menu's own icon follows it.
 */
#include "FiscalPrinterMenu.h"

#include "FiscalPrinter.h"
#include "FiscalPrinterForm.h"
#include "FiscalPrinterKlenForm.h"
#include "FiscalPrinterTaxForm.h"
#include "Fiscalizer.h"
#include "Object.h"

#include <QDebug>
#include <QDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

FiscalPrinterMenu::FiscalPrinterMenu(QWidget *parent)
    : QMenu(parent)
{
    build();
}

// Both constructors are invokable through the meta-object, so the menu can be created by class
// with or without a parent; each has to call build(), or the menu stays empty.
FiscalPrinterMenu::FiscalPrinterMenu()
    : QMenu(nullptr)
{
    build();
}

void FiscalPrinterMenu::build()
{
    m_statusIcon.setIcon(QIcon(QStringLiteral(":/RES/kiosk_printer.png")));
    setIcon(m_statusIcon.icon());
    connect(&m_statusIcon, &ActiveIcon::iconChanged, this, &QMenu::setIcon);
    // The object name may be set after construction, so the title follows its change signal
    // instead of being read once here.
    connect(this, &QObject::objectNameChanged, this, &QWidget::setWindowTitle);
    // The locale is looked at once, while the menu is built; a default locale set later neither
    // adds nor removes the signature action.
    if (QLocale().country() == QLocale::Montenegro) {
        connect(addMenuAction(tr("Provjera potpisa"), tr("Provjera elektronskog potpisa"),
                              QIcon(QStringLiteral(":/RES/signature.png"))),
                &QAction::triggered, this, &FiscalPrinterMenu::showSignatureForm);
    }
    connect(addMenuAction(tr("Uplata/isplata"), tr("Uplata/isplata"), QIcon(QStringLiteral(":/RES/moneybag.png"))),
            &QAction::triggered, this, &FiscalPrinterMenu::showDayForm);
    connect(addMenuAction(tr("Fioka za novac"), tr("Fioka za novac"), QIcon(QStringLiteral(":/RES/drawer.png"))),
            &QAction::triggered, this, &FiscalPrinterMenu::openDrawer);
    connect(addMenuAction(tr("Mapiranje poreza"), tr("Mapiranje poreza"), QIcon(QStringLiteral(":/RES/tax.png"))),
            &QAction::triggered, this, &FiscalPrinterMenu::mapTaxes);
}

QAction *FiscalPrinterMenu::addMenuAction(const QString &text, const QString &tip, const QIcon &icon)
{
    QAction *action = addAction(icon, text);
    action->setStatusTip(tip);
    return action;
}

// Resolves the path and keeps it only when the object is usable. An unknown or unsuitable object
// leaves the earlier path in place, so the same path can be tried again later; repeating the
// current path does nothing and emits nothing.
void FiscalPrinterMenu::setPrinter(QString path)
{
    if (path == m_printerPath)
        return;
    QObject *found = Object::findObject(path);
    if (!found) {
        qCritical() << objectName() << "Nije pronadjen uredjaj" << path;
        return;
    }
    auto *printer = qobject_cast<FiscalPrinter *>(found);
    if (!printer) {
        // A plain ticket printer gets its path stored and announced, but m_printer stays as it was
        // and no device actions are added.
        if (!Object::answers(found, QStringLiteral("TicketPrinter"))) {
            qWarning() << objectName() << "NIJE FISKALNI STAMPAC" << found->objectName();
            return;
        }
        m_printerPath = path;
        emit printerChanged(path);
        return;
    }
    if (m_printer) {
        // The actions of one printer are enough; a second binding is refused.
        qWarning() << objectName() << "Fiskalni stampac je vec podesen" << m_printer->objectName();
        return;
    }
    qDebug() << objectName() << "Podesen fiskalni stamapc" << printer->objectName();
    m_printer = printer;
    // These string-based connections are matched by name at run time: after renaming one of the
    // signals the code still compiles, and the icon merely stops following the printer.
    connect(printer, SIGNAL(ready()), &m_statusIcon, SLOT(success()));
    connect(printer, SIGNAL(working()), &m_statusIcon, SLOT(clock()));
    connect(printer, SIGNAL(error()), &m_statusIcon, SLOT(error()));

    // The device's commands run in the printer's thread. Handed over from
    // here, so the screen shows the wait at once, even while the printer is
    // still busy with earlier work; one the device refuses or drops is told
    // on the screen, not only in the log.
    const QPointer<FiscalPrinter> bound(printer);
    // Ties an action to a member function of the printer. The lambda holds a QPointer by value, so
    // an action triggered after the printer was destroyed does nothing.
    const auto command = [this, bound](QAction *action, void (FiscalPrinter::*operation)(), const QString &title,
                                       const QString &failure) {
        connect(action, &QAction::triggered, this, [bound, operation, title, failure] {
            if (bound)
                bound->runForUser(operation, title, failure);
        });
    };
    QAction *x = addMenuAction(tr("Presjek stanja (&X)"), tr("Presjek stanja (X)"),
                               QIcon(QStringLiteral(":/RES/x_green.png")));
    command(x, &FiscalPrinter::xReport, tr("Presjek stanja (X)"), tr("Presjek stanja (X) nije izvršen"));
    QAction *z = addMenuAction(tr("Dnevni izvještaj (&Z)"), tr("Dnevni izvještaj (Z)"),
                               QIcon(QStringLiteral(":/RES/z_gold.png")));
    // Unlike the X report, this one asks for confirmation first, so it goes to the dialog slot and
    // not through command().
    connect(z, &QAction::triggered, this, &FiscalPrinterMenu::zReportShowDialog);
    addSeparator();
    QAction *copy = addMenuAction(tr("&Duplikat poslednjeg računa"), tr("Duplikat poslednjeg računa"),
                                  QIcon(QStringLiteral(":/RES/Copy.png")));
    command(copy, &FiscalPrinter::lastReceiptCopy, tr("Duplikat poslednjeg računa"),
            tr("Duplikat poslednjeg računa nije odštampan"));
    addSeparator();
    QAction *drawer = addMenuAction(tr("&Fioka za novac"), tr("Otvori fioku za novac"),
                                    QIcon(QStringLiteral(":/RES/drawer.png")));
    command(drawer, &FiscalPrinter::openDrawer, tr("Fioka za novac"), tr("Fioka za novac nije otvorena"));
    addSeparator();
    QAction *status = addMenuAction(tr("&Status"), tr("Status fiskalnog štampača"), m_statusIcon.icon());
    connect(status, &QAction::triggered, this, &FiscalPrinterMenu::showInfoForm);
    QAction *journal = addMenuAction(tr("&Elektronski žurnal (KLEN)"), tr("Elektronski zurnal"),
                                     QIcon(QStringLiteral(":/RES/receipt.png")));
    connect(journal, &QAction::triggered, this, &FiscalPrinterMenu::showKlenForm);
    // The path is stored and announced last, so a receiver of printerChanged already finds
    // boundPrinter() set and the device actions in the menu.
    m_printerPath = path;
    emit printerChanged(path);
}

void FiscalPrinterMenu::zReportShowDialog()
{
    // This is a public slot and can be called before a fiscal printer has been bound.
    if (!m_printer) {
        qCritical() << objectName() << "nije dodijeljen fiskalni stampac";
        return;
    }
    QMessageBox box;
    box.setObjectName(QStringLiteral("zReportConfirmation"));
    box.setText(tr("Da li zelite da zakljucite fiskalni dan?"));
    box.setWindowTitle(m_printer->objectName());
    box.addButton(tr("Odustani"), QMessageBox::RejectRole);
    QPushButton *report = box.addButton(tr("Z Izvjestaj"), QMessageBox::RejectRole);
    box.exec();
    // The choice is read by comparing the clicked button with the report button; any other outcome
    // sends nothing to the device.
    if (box.clickedButton() == report)
        m_printer->runForUser(&FiscalPrinter::zReport, tr("Dnevni izvještaj (Z)"), tr("Dnevni izvještaj (Z) nije izvršen"));
}

// Each call opens a separate window without a parent. No pointer to it is kept here, so the window
// has to delete itself on close.
void FiscalPrinterMenu::showInfoForm()
{
    auto *form = new FiscalPrinterForm;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setPrinter(m_printerPath);
    form->show();
}

void FiscalPrinterMenu::showKlenForm()
{
    auto *form = new FiscalPrinterKlenForm;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setPrinter(m_printerPath);
    form->show();
}

// Creates a widget from its class name and hands it to the caller, who owns it as it has no
// parent. Returns null, after logging, when the class is unknown, has no fitting constructor or
// does not make a widget.
QWidget *FiscalPrinterMenu::createRegisteredWidget(const QString &className)
{
    // These forms belong to subsystems built above this one: they are
    // reached through the class registry.
    const QMetaObject *meta = Object::metaObjectOfClass(className);
    // newInstance() reaches only invokable constructors and returns null when the arguments do not
    // fit, so the one taking a parent is tried first and the one without arguments second.
    QObject *created = meta ? meta->newInstance(Q_ARG(QWidget *, nullptr)) : nullptr;
    if (!created && meta)
        created = meta->newInstance();
    auto *widget = qobject_cast<QWidget *>(created);
    if (!widget) {
        // An object that is no widget would be lost to the caller, so it is destroyed here;
        // deleting null does nothing.
        delete created;
        qCritical() << objectName() << "Nije dostupna forma" << className;
    }
    return widget;
}

void FiscalPrinterMenu::showSignatureForm()
{
    if (QWidget *form = createRegisteredWidget(QStringLiteral("FiscalSignatureForm"))) {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    }
}

void FiscalPrinterMenu::mapTaxes()
{
    auto *form = new FiscalPrinterTaxForm;
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Bound like the control form's page: the device's groups show and
    // both buttons reach it, with its failures on the form.
    if (Fiscalizer *fiscalizer = Fiscalizer::instance())
        form->setFiscalizer(fiscalizer);
    form->show();
}

// Looks the printer up by path on each call instead of using m_printer, so it also works for a
// ticket printer that was never bound. The outcome is read from lastError(), which is emptied
// beforehand so that an old failure is not reported as this one's.
void FiscalPrinterMenu::openDrawer()
{
    QObject *found = Object::findObject(m_printerPath);
    auto *printer = qobject_cast<Object *>(found);
    if (!printer || !Object::answers(found, QStringLiteral("TicketPrinter")))
        return;
    // The cashier waits for the drawer: a printer that could not send the
    // command says why, in the box of the printer's failed commands.
    printer->setLastError(QString());
    // The direct call returns only when the method has finished; a queued one would let the check
    // below read the error just emptied.
    QMetaObject::invokeMethod(found, "openDrawer", Qt::DirectConnection);
    if (!printer->lastError().isEmpty()) {
        FiscalPrinter::tellCommandFailed(printer->objectName(), tr("Fioka za novac nije otvorena"), printer->lastError());
        return;
    }
    qDebug() << objectName() << "Poslata komanda otvori fioku";
}

// Needs a QDialog, because the window is run modally. A registered widget of another kind is
// deleted and nothing opens; a null widget was already logged by createRegisteredWidget().
void FiscalPrinterMenu::showDayForm()
{
    QWidget *widget = createRegisteredWidget(QStringLiteral("FiscalClosureForm"));
    auto *dialog = qobject_cast<QDialog *>(widget);
    if (!dialog) {
        delete widget;
        return;
    }
    // The window has the point-of-sale core record the deposit or the
    // withdrawal, and stays open with the reason when it was not recorded.
    dialog->exec();
    delete dialog;
}

// The bar is returned without a parent, so the caller takes ownership. Name and title are copied
// now and do not follow a later change of the object name.
QToolBar *FiscalPrinterMenu::createToolBar()
{
    qDebug() << objectName() << "Kreiram toolbar interfejs";
    auto *bar = new QToolBar;
    bar->setWindowTitle(objectName());
    bar->setToolTip(objectName());
    bar->setWindowIcon(QIcon(QStringLiteral(":/RES/pos-printer.png")));
    auto *button = new QToolButton(bar);
    button->setIcon(QIcon(QStringLiteral(":/RES/pos-printer.png")));
    button->setText(objectName());
    button->setObjectName(objectName());
    button->setContextMenuPolicy(Qt::ActionsContextMenu);
    button->setPopupMode(QToolButton::InstantPopup);
    // The button shares the menu's QAction objects but takes the list as it stands. Actions that
    // setPrinter() adds later do not reach this bar, so create it after binding the printer.
    button->addActions(actions());
    bar->addWidget(button);
    return bar;
}

// Null until a fiscal printer is bound, and again once that printer is destroyed.
FiscalPrinter *FiscalPrinterMenu::boundPrinter() const
{
    return m_printer;
}
