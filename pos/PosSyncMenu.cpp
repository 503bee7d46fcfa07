/*
 * Builds the cashier's synchronisation menu and turns each click into a call on the PosSync core.
 * setPosSync has to find that core by object name first; until then the actions exist but are
 * connected to nothing. Upload and download then go straight to the core's slots, while the file
 * download and the document take-overs pass through methods here that check the current document,
 * ask for a customer or an id, and end in pull, which reports a failure in a box. Estimates and
 * trials need an empty document, invoices and service orders one that is not read-only.
 */
#include "PosSyncMenu.h"

#include "ActiveIcon.h"
#include "Document.h"
#include "Object.h"
#include "PosSync.h"
#include "Subject.h"
#include "SubjectPicker.h"

#include <QDebug>
#include <QInputDialog>
#include <QMessageBox>
#include <QToolBar>
#include <QToolButton>

PosSyncMenu::PosSyncMenu(QWidget *parent)
    : QMenu(parent)
{
    build();
}

PosSyncMenu::PosSyncMenu()
    : QMenu(nullptr)
{
    build();
}

// The menu is the parent of the action and frees it; the order of these calls in build is the
// order the cashier sees.
QAction *PosSyncMenu::addMenuAction(const QString &icon, const QString &text, const QString &tip)
{
    auto *action = new QAction(QIcon(icon), text, this);
    action->setStatusTip(tip);
    addAction(action);
    return action;
}

// Runs from both constructors, so the action pointers that setPosSync connects are set before
// anyone can call it.
void PosSyncMenu::build()
{
    setIcon(QIcon(QStringLiteral(":/RES/cloud.png")));
    setWindowIcon(QIcon(QStringLiteral(":/RES/cloud.png")));
    m_download = addMenuAction(QStringLiteral(":/RES/cloud-up.png"), tr("Preuzimanje podataka"),
                               tr("Preuzimanje podataka"));
    m_upload = addMenuAction(QStringLiteral(":/RES/cloud-up.png"), tr("Slanje podataka"), tr("Slanje podataka"));
    addSeparator();
    m_files = addMenuAction(QStringLiteral(":/RES/pictures.png"), tr("Preuzimanje fajlova"),
                            tr("Preuzimanje fajlova\nslike, sertifikati..."));
    m_history = addMenuAction(QStringLiteral(":/RES/Copy.png"), tr("Istorija prodaje"), tr("Istorija prodaje"));
    m_estimate = addMenuAction(QStringLiteral(":/RES/file_down.png"), tr("Učitaj predračun"), tr("Učitaj predračun"));
    m_invoice = addMenuAction(QStringLiteral(":/RES/file_down.png"), tr("Učitaj račun"), tr("Učitaj račun"));
    m_service = addMenuAction(QStringLiteral(":/RES/file_down.png"), tr("Učitaj nalog za servis"),
                              tr("Učitaj nalog za servis"));
    m_trial = addMenuAction(QStringLiteral(":/RES/file_down.png"), tr("Učitaj revers"), tr("Učitaj revers"));
}

// Title, tool tip and button text are read from objectName() at this moment, so the name has to be
// set before the bar is made. The bar has no parent and passes to the caller.
QToolBar *PosSyncMenu::createToolBar()
{
    auto *bar = new QToolBar;
    bar->setWindowTitle(objectName());
    bar->setToolTip(objectName());
    m_button = new QToolButton(bar);
    m_button->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setIcon(QIcon(QStringLiteral(":/RES/cloud.png")));
    m_button->setText(objectName());
    m_button->setObjectName(objectName());
    // The button gets the same QAction objects as the menu, so an icon change or a trigger counts
    // in both places. The list is taken as it stands now; an action added to the menu later would
    // not appear here.
    m_button->addActions(actions());
    bar->addWidget(m_button);
    return bar;
}

void PosSyncMenu::setPosSync(QString posSync)
{
    // Setting the same name again does nothing, which keeps the signals below from being connected
    // twice. The path is stored only at the end, so a name that was not found can be tried again.
    if (posSync == m_path)
        return;
    QObject *found = Object::findObject(posSync);
    // A failed lookup leaves the earlier core, path and connections as they were.
    if (!found) {
        qCritical().noquote() << "Nije pronadjen uredjaj" << posSync;
        return;
    }
    auto *core = qobject_cast<PosSync *>(found);
    if (!core) {
        qWarning() << "Nije objekat klase PosSync" << found;
        return;
    }
    qDebug() << "Podesen PosSync objekat" << found;
    m_core = core;
    // m_button is null until createToolBar has run, and this connection is tried only here. The
    // bar has to be made before the core is set if its icon is to follow the sync state.
    if (m_button)
        connect(core->syncIcon(), &ActiveIcon::iconChanged, m_button, &QToolButton::setIcon);
    connect(core->uploadIcon(), &ActiveIcon::iconChanged, m_upload, &QAction::setIcon);
    connect(core->downloadIcon(), &ActiveIcon::iconChanged, m_download, &QAction::setIcon);
    connect(core->filesIcon(), &ActiveIcon::iconChanged, m_files, &QAction::setIcon);
    // These string connections are matched at run time: a renamed slot still compiles and shows
    // only as a warning in the log.
    connect(m_upload, SIGNAL(triggered()), core, SLOT(push()));
    connect(m_download, SIGNAL(triggered()), core, SLOT(pull()));
    // Through the menu, which tells the cashier when there is nothing to
    // fetch or no server to fetch it from.
    connect(m_files, SIGNAL(triggered()), this, SLOT(getFiles()));
    connect(m_history, SIGNAL(triggered()), this, SLOT(getHistory()));
    connect(m_estimate, SIGNAL(triggered()), this, SLOT(getProinvoice()));
    connect(m_invoice, SIGNAL(triggered()), this, SLOT(getInvoice()));
    connect(m_service, SIGNAL(triggered()), this, SLOT(getService()));
    connect(m_trial, SIGNAL(triggered()), this, SLOT(getTrial()));
    // Stored before the signal, so a listener that reads posSync() gets the new name.
    m_path = posSync;
    emit posSyncChanged(posSync);
}

bool PosSyncMenu::askId(const QString &okText, const QString &title, const QString &label, int *id)
{
    // The dialog is modal and blocks until it is closed. On cancel *id is left untouched, so
    // callers start it at 0.
    QInputDialog dialog;
    dialog.setObjectName(QStringLiteral("documentId"));
    dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowStaysOnTopHint);
    dialog.setOkButtonText(okText);
    dialog.setCancelButtonText(QStringLiteral("Odustani"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *id = dialog.textValue().toInt();
    // An accepted dialog returns true even when the text is not a whole number, because toInt()
    // then gives 0: "125" yields 125, "12a" yields 0. Callers that need an id test for 0
    // themselves.
    return true;
}

Subject *PosSyncMenu::customer(bool *owned)
{
    *owned = false;
    // The core is used without a check here: both callers go through emptyCurrentDocument first,
    // which returns null when there is no core.
    Document *document = m_core->currentDocument();
    // A document that already names its customer skips the picker.
    if (document->customerId() != 0)
        return document->customer();
    const SubjectPicker::Choice choice = SubjectPicker::choose();
    // The picker hands out a row of the subject model; it stays there.
    return choice.accepted ? choice.subject : nullptr;
}

// A pulled document fills the current one, which must hold nothing yet.
Document *PosSyncMenu::emptyCurrentDocument()
{
    // Null comes back for a missing core, a missing document and a document with records, but only
    // the last is told to the cashier. Callers just stop on null.
    Document *document = m_core ? m_core->currentDocument() : nullptr;
    if (document && document->hasRecords()) {
        tell(tr("Prije preuzimanja dokument mora biti prazan"));
        return nullptr;
    }
    return document;
}

void PosSyncMenu::tell(const QString &text)
{
    // Logged before the box opens, because exec() holds the method until the cashier clicks.
    qCritical().noquote() << objectName() << text;
    QMessageBox box(QMessageBox::Warning, objectName(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("posSyncMessage"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void PosSyncMenu::inform(const QString &text)
{
    // Works like tell but at information level, for outcomes that are not failures.
    qInfo().noquote() << objectName() << text;
    QMessageBox box(QMessageBox::Information, objectName(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("posSyncMessage"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void PosSyncMenu::pull(const QString &type, int id, int typeId, int customerId)
{
    // Judged by its own result: the core's error is shared with the push
    // that runs in the pool after every sale.
    if (m_core->pullDocumentJob(type, id, typeId, customerId) != 0)
        tell(tr("Preuzimanje dokumenta sa servera nije uspjelo: %1").arg(m_core->lastError()));
}

void PosSyncMenu::getProinvoice()
{
    // Checked before any dialog, so the cashier does not pick a customer for a document that
    // cannot take the estimate.
    Document *document = emptyCurrentDocument();
    if (!document)
        return;
    bool owned = false;
    Subject *subject = customer(&owned);
    if (!subject)
        qDebug().noquote() << objectName() << "Nije odabran subjekat za pretragu predračuna";
    // With a customer the request goes out as id 0 plus the customer's id; without one, or with a
    // customer of id 0, the cashier is asked for the id and the customer stays 0.
    if (subject && subject->id() != 0) {
        document->setTypeId(1);
        // Copied out first, since the subject may be freed before the request is sent.
        const int customerId = subject->id();
        if (owned)
            delete subject;
        pull(QString(), 0, 4, customerId);
        return;
    }
    if (owned)
        delete subject;
    int id = 0;
    if (!askId(tr("Učitaj Predračun"), objectName() + tr(": Učitavanje predračuna"), tr("Unesite id predračuna"), &id))
        return;
    if (id != 0) {
        pull(QString(), id, 4);
    } else {
        qDebug().noquote() << objectName() << "Nije odabran subjekat za kojeg se traze predračuni";
        tell(tr("Nije unesen id predračuna"));
    }
}

bool PosSyncMenu::refuseReadOnly()
{
    // A sale whose receipt is under way is the device's until it answers,
    // and a closed one takes nothing: the server is not even asked.
    Document *document = m_core ? m_core->currentDocument() : nullptr;
    // Without a core or a document nothing is refused, so callers test the core themselves.
    if (!document || !document->isReadOnly())
        return false;
    tell(document->readOnlyReason());
    return true;
}

void PosSyncMenu::getInvoice()
{
    // The core is tested first because refuseReadOnly answers false when there is none, and pull
    // needs one.
    if (!m_core || refuseReadOnly())
        return;
    int id = 0;
    if (askId(tr("Učitaj račun"), objectName() + tr(": Učitavanje računa"), tr("Unesite id računa "), &id))
        pull(QStringLiteral("invoice"), id);
}

void PosSyncMenu::getService()
{
    if (!m_core || refuseReadOnly())
        return;
    int id = 0;
    if (askId(tr("Učitaj nalog za servis"), objectName() + tr(": Učitavanje naloga za servis"),
              tr("Unesite id naloga za servis"), &id))
        pull(QStringLiteral("service"), id);
    if (Document *document = m_core->currentDocument())
        document->isValid();
}

// Trials are taken over into a trial invoice (type 8). The document turns
// into one only once a request goes out: a cancelled take-over leaves the
// open sale as it was, since a save also renews its issue date.
bool PosSyncMenu::becomeTrialInvoice(Document *document)
{
    // Remembered so that a failed save can put the old type back and leave the sale as it was.
    const int before = document->typeId();
    document->setTypeId(8);
    if (!document->dbSave()) {
        document->setTypeId(before);
        tell(tr("Dokument nije pripremljen za realizaciju reversa: %1").arg(document->lastError()));
        return false;
    }
    document->validate();
    return true;
}

void PosSyncMenu::getTrial()
{
    // Follows the path of getProinvoice, except that the document is turned into a trial invoice
    // and saved before the request; if that save fails, nothing is asked of the server.
    Document *document = emptyCurrentDocument();
    if (!document)
        return;
    bool owned = false;
    Subject *subject = customer(&owned);
    if (!subject)
        qDebug().noquote() << objectName() << "Nije odabran subjekat za kojeg se traze reversi";
    if (subject && subject->id() != 0) {
        const int customerId = subject->id();
        if (owned)
            delete subject;
        if (becomeTrialInvoice(document))
            pull(QString(), 0, 7, customerId);
        return;
    }
    if (owned)
        delete subject;
    int id = 0;
    if (!askId(tr("Učitaj Revers"), objectName() + tr(": Učitavanje reversa"), tr("Unesite id reversa"), &id))
        return;
    if (id != 0) {
        if (becomeTrialInvoice(document))
            pull(QString(), id);
    } else {
        qDebug().noquote() << objectName() << "Nije odabran subjekat za kojeg se traze reversi";
        tell(tr("Nije unesen id reversa"));
    }
}

void PosSyncMenu::getFiles()
{
    if (!m_core)
        return;
    // Tested before the count, so a missing address is named as the reason even when no file is
    // waiting.
    if (m_core->url().isEmpty()) {
        tell(tr("Preuzimanje fajlova nije moguće: nije podešena adresa servera"));
        return;
    }
    // Taken before the download starts, as the total for the message below: 2 failures out of 5
    // waiting files read as "2 od 5".
    const int waiting = m_core->lazyFileCount();
    if (waiting == 0) {
        // The list of files comes with the server's replies: nothing waiting
        // here says nothing about what the server holds, and a server that
        // did not answer the till's last exchange may hold more.
        const QString unanswered = m_core->unansweredReason();
        if (unanswered.isEmpty())
            inform(tr("Nema fajlova na čekanju za preuzimanje"));
        else
            tell(tr("Nema fajlova na čekanju za preuzimanje.\nServer nije odgovorio na posljednju razmjenu (%1)")
                     .arg(unanswered));
        return;
    }
    // The download shows its progress as a job; only a failure asks for a
    // click.
    const int failed = m_core->startLazy();
    // lazyError is used here, not lastError, so the text belongs to the file download and not to
    // another exchange.
    if (failed > 0)
        tell(tr("Nije preuzeto %1 od %2 fajlova: %3").arg(failed).arg(waiting).arg(m_core->lazyError()));
}

void PosSyncMenu::getHistory()
{
}
