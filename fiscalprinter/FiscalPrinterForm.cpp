/*
 * Builds the operator's window for one fiscal printer and turns its clicks into printer commands.
 * The constructor lays out the tabs, then connectSlotsByName ties a button named X to the slot
 * on_X_clicked. Those slots read the input widgets and emit a signal of this class, and
 * connectPrinter joins the signals to the bound printer. Data comes back the other way: the
 * printer's change signals write straight into the error label and the header and footer editors.
 * A new command needs a button name, a slot, a signal and a line in connectPrinter.
 */
#include "FiscalPrinterForm.h"

#include "FiscalPrinter.h"
#include "FiscalPrinterKlenForm.h"
#include "FiscalPrinterStateModel.h"
#include "FiscalPrinterTaxForm.h"
#include "Object.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The object name is part of the wiring: a button named "drawer" fires on_drawer_clicked. Renaming
// one side alone still compiles but leaves the button without effect.
QToolButton *commandButton(QWidget *parent, const char *name, const QString &text, const QString &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(32, 32));
    button->setMinimumHeight(40);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return button;
}

QFrame *horizontalLine(QWidget *parent, const char *name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QDateTimeEdit *reportEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    edit->setCalendarPopup(true);
    edit->setAlignment(Qt::AlignCenter);
    // The up and down keys step the day first, not the year that leads the display format.
    edit->setCurrentSection(QDateTimeEdit::DaySection);
    return edit;
}

// Starts disabled because the page opens with m_period checked; the toggled signal of m_closure
// enables both number edits later.
QSpinBox *closureEdit(QWidget *parent, const char *name)
{
    auto *edit = new QSpinBox(parent);
    edit->setObjectName(QLatin1String(name));
    // The lower bound of 0 keeps the later casts to uint free of negative values.
    edit->setRange(0, 10000);
    edit->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    edit->setEnabled(false);
    return edit;
}

// The payment kinds a receipt left open in the device can be paid with;
// the row is the fiscal payment type.
const char *const paymentKinds[] = {"Gotovina", "Kredit", "Ček", "Kartica", "Virman-Odloženo"};
// Runs parallel to paymentKinds: row 3 pairs "Kartica" with Visa.png. An entry added, removed or
// moved in one array needs the same change in the other, and a new length also changes the loop
// limit in on_completePayment_clicked.
const char *const paymentIcons[] = {":/RES/Money.png", ":/RES/Calendar.png", ":/RES/Cheque.png", ":/RES/Visa.png",
                                    ":/RES/Stamp.png"};

} // namespace

// The pages are built first because they create the widgets that the date defaults and the wiring
// by name rely on. Each page starts without a parent, and addTab hands it to the tab widget, which
// then owns it.
FiscalPrinterForm::FiscalPrinterForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FiscalPrinterForm"));
    // Embedded in another widget, the form leaves size, title and icon to its host.
    if (!parent) {
        resize(938, 605);
        setWindowTitle(tr("Fiskalni štampač - status"));
        setWindowIcon(QIcon(QStringLiteral(":/RES/kiosk_printer.png")));
    }
    auto *layout = new QHBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setFrameShape(QFrame::NoFrame);
    splitter->setFrameShadow(QFrame::Plain);
    layout->addWidget(splitter);

    auto *statusi = new QGroupBox(tr("Status"), splitter);
    statusi->setObjectName(QStringLiteral("statusi"));
    auto *statusLayout = new QVBoxLayout(statusi);
    m_lastError = new QLabel(statusi);
    m_lastError->setObjectName(QStringLiteral("lastError"));
    m_lastError->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lastError->setWordWrap(true);
    m_state = new QTableView(statusi);
    m_state->setObjectName(QStringLiteral("state"));
    m_state->horizontalHeader()->setStretchLastSection(true);
    statusLayout->addWidget(m_lastError);
    statusLayout->addWidget(m_state);

    auto *tabsPane = new QWidget(splitter);
    tabsPane->setObjectName(QStringLiteral("verticalLayoutWidget"));
    auto *tabsLayout = new QVBoxLayout(tabsPane);
    tabsLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(tabsPane);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    tabsLayout->addWidget(m_tabs);

    // Creates m_datumOd, m_datumDo and the other report inputs, so it has to run before the dates
    // are filled in below.
    m_tabs->addTab(buildGeneralPage(), tr("Opšte"));
    auto *taxPage = new QWidget;
    taxPage->setObjectName(QStringLiteral("tax"));
    auto *taxLayout = new QVBoxLayout(taxPage);
    m_taxForm = new FiscalPrinterTaxForm(taxPage);
    m_taxForm->setObjectName(QStringLiteral("taxForm"));
    taxLayout->addWidget(m_taxForm);
    m_tabs->addTab(taxPage, tr("Porezi"));
    auto *paymentPage = new QWidget;
    paymentPage->setObjectName(QStringLiteral("payment"));
    m_tabs->addTab(paymentPage, tr("Plaćanja"));
    m_tabs->addTab(buildPrintPage(), tr("Štampa"));
    auto *journalPage = new QWidget;
    journalPage->setObjectName(QStringLiteral("journal"));
    auto *journalLayout = new QVBoxLayout(journalPage);
    m_klenForm = new FiscalPrinterKlenForm(journalPage);
    m_klenForm->setObjectName(QStringLiteral("klenForm"));
    journalLayout->addWidget(m_klenForm);
    m_tabs->addTab(journalPage, tr("Žurnal"));
    // Index 1 is the tax page, following the order of the addTab calls: general 0, tax 1, payment
    // 2, print 3, journal 4.
    m_tabs->setCurrentIndex(1);

    // The current month up to the end of today.
    const QDate today = QDate::currentDate();
    // On the 17th, 1 - 17 gives -16 days, which lands on the 1st; on the 1st itself the offset is
    // 0.
    m_datumOd->setDateTime(QDateTime(today.addDays(1 - today.day()), QTime(0, 0)));
    m_datumDo->setDateTime(QDateTime(today, QTime(23, 59, 59)));

    // Has to follow the creation of the widgets, since it searches the children that exist at this
    // moment. The search goes through nested widgets too, which is how buttons inside the tab
    // pages are found, so a name bound to a slot must be unique below this form.
    QMetaObject::connectSlotsByName(this);
}

// Lays out the command grid, the deposit row and the report range, and returns a page without a
// parent, which the caller must hand to an owner. It also sets the input members that the deposit
// and report slots read, so those slots depend on this having run.
QWidget *FiscalPrinterForm::buildGeneralPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("general"));
    auto *layout = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    grid->addWidget(commandButton(page, "test", tr("Test"), QStringLiteral(":/RES/Touch.png")), 0, 0);
    grid->addWidget(commandButton(page, "setDateTime", tr("Podesi\nsat"), QStringLiteral(":/RES/Time.png")), 0, 1);
    grid->addWidget(commandButton(page, "drawer", tr("Otvori\nfioku"), QStringLiteral(":/RES/drawer.png")), 0, 2);
    grid->addWidget(commandButton(page, "cancelReceipt", tr("Poništi\nračun"), QStringLiteral(":/RES/broom.png")), 0, 3);
    grid->addWidget(commandButton(page, "deleteAllItems", tr("Obriši\nartikle"), QStringLiteral(":/RES/Erase.png")), 1, 0);
    grid->addWidget(commandButton(page, "verifyAllItems", tr("Programiraj\nartikle"), QStringLiteral(":/RES/Product.png")),
                    1, 1);
    grid->addWidget(commandButton(page, "duplicate", tr("Duplikat\nračuna"), QStringLiteral(":/RES/Copy.png")), 1, 2);
    grid->addWidget(commandButton(page, "completePayment", tr("Plati\nostatak"), QStringLiteral(":/RES/Wallet.png")), 1,
                    3);
    grid->addWidget(commandButton(page, "xReport", tr("Presjek\nstanja (X)"), QStringLiteral(":/RES/x_green.png")), 2, 0);
    grid->addWidget(commandButton(page, "zReport", tr("Dnevni\nizvještaj (Z)"), QStringLiteral(":/RES/z_gold.png")), 2,
                    1);
    // The capital letter counts: the wiring needs an exact match with on_Otkazi_clicked, and the
    // same goes for Depozit below.
    grid->addWidget(commandButton(page, "Otkazi", tr("Prekini\nštampu"), QStringLiteral(":/RES/Cancel.png")), 2, 2);
    grid->addWidget(commandButton(page, "closeReceipt", tr("Zatvori\nračun"), QStringLiteral(":/RES/Apply.png")), 2, 3);
    grid->addWidget(horizontalLine(page, "line_5"), 3, 0, 1, 4);
    grid->addWidget(horizontalLine(page, "line_3"), 4, 0, 1, 4);
    m_depozit = new QDoubleSpinBox(page);
    m_depozit->setObjectName(QStringLiteral("depozit"));
    // Negative amounts are accepted as well, and on_Depozit_clicked passes the sign on unchanged.
    // The spin box itself holds the value within these limits.
    m_depozit->setRange(-1000.0, 1000.0);
    m_depozit->setDecimals(2);
    m_depozit->setValue(0.0);
    m_depozit->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    m_depozit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_depozit->setMinimumHeight(40);
    // Takes focus by Tab or click but not by the mouse wheel, unlike the spin box default.
    m_depozit->setFocusPolicy(Qt::StrongFocus);
    grid->addWidget(m_depozit, 5, 2);
    grid->addWidget(commandButton(page, "Depozit", tr("Depozit"), QStringLiteral(":/RES/Money.png")), 5, 3);
    layout->addLayout(grid);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addWidget(horizontalLine(page, "line_2"));

    auto *range = new QHBoxLayout;
    auto *left = new QGridLayout;
    // Both radio buttons have the page as parent, so Qt makes them exclusive although they sit in
    // different layouts. Testing m_period alone is therefore enough to choose the kind of report.
    m_period = new QRadioButton(tr("za period"), page);
    m_period->setObjectName(QStringLiteral("period"));
    m_period->setChecked(true);
    auto *fromLabel = new QLabel(tr("od"), page);
    fromLabel->setObjectName(QStringLiteral("label_3"));
    auto *toLabel = new QLabel(tr("do"), page);
    toLabel->setObjectName(QStringLiteral("label"));
    m_datumOd = reportEdit(page, "datumOd");
    m_datumDo = reportEdit(page, "datumDo");
    left->addWidget(m_period, 0, 0, 1, 2);
    left->addWidget(fromLabel, 1, 0);
    left->addWidget(m_datumOd, 1, 1);
    left->addWidget(toLabel, 2, 0);
    left->addWidget(m_datumDo, 2, 1);
    auto *right = new QVBoxLayout;
    m_closure = new QRadioButton(tr("zakljucenja"), page);
    m_closure->setObjectName(QStringLiteral("closure"));
    m_danOd = closureEdit(page, "danOd");
    m_danDo = closureEdit(page, "danDo");
    right->addWidget(m_closure);
    right->addWidget(m_danOd);
    right->addWidget(m_danDo);
    // Checking m_closure enables the number edits, and going back to m_period disables them again.
    // The date edits stay enabled in both modes; the slots just don't read them for a report by
    // number.
    connect(m_closure, &QRadioButton::toggled, m_danOd, &QWidget::setEnabled);
    connect(m_closure, &QRadioButton::toggled, m_danDo, &QWidget::setEnabled);
    range->addLayout(left);
    range->addLayout(right);
    layout->addLayout(range);

    auto *reports = new QHBoxLayout;
    reports->addWidget(commandButton(page, "sumReport", tr("Sumarno"), QStringLiteral(":/RES/Sum.png")));
    reports->addWidget(commandButton(page, "detailReport", tr("Detaljno"), QStringLiteral(":/RES/Details.png")));
    layout->addLayout(reports);
    layout->addWidget(horizontalLine(page, "line"));
    return page;
}

// Builds the logo, header and footer rows. The two editors serve both directions: connectPrinter
// fills them from the printer, and the write slots send their whole text back.
QWidget *FiscalPrinterForm::buildPrintPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("print"));
    auto *layout = new QVBoxLayout(page);

    auto *logoRow = new QHBoxLayout;
    auto *logoLabel = new QLabel(tr("Logo"), page);
    logoLabel->setObjectName(QStringLiteral("label_5"));
    auto *image = new QLabel(page);
    image->setObjectName(QStringLiteral("image"));
    logoRow->addWidget(logoLabel);
    // A stretch of 100 against 0 for its neighbours gives the row's spare width to this label,
    // even though the button beside it has an expanding policy.
    logoRow->addWidget(image, 100);
    logoRow->addWidget(commandButton(page, "selectImage", tr("Odaberi"), QStringLiteral(":/RES/image.png")));
    layout->addLayout(logoRow);

    auto *headerRow = new QHBoxLayout;
    auto *headerLabel = new QLabel(tr("Header"), page);
    headerLabel->setObjectName(QStringLiteral("label_2"));
    headerRow->addWidget(headerLabel);
    headerRow->addWidget(commandButton(page, "readHeader", tr("Učitaj"), QStringLiteral(":/RES/Go down.png")));
    headerRow->addWidget(commandButton(page, "writeHeader", tr("Sačuvaj"), QStringLiteral(":/RES/Save.png")));
    layout->addLayout(headerRow);
    m_header = new QPlainTextEdit(page);
    m_header->setObjectName(QStringLiteral("header"));
    layout->addWidget(m_header);

    auto *footerRow = new QHBoxLayout;
    auto *footerLabel = new QLabel(tr("Footer"), page);
    footerLabel->setObjectName(QStringLiteral("label_4"));
    footerRow->addWidget(footerLabel);
    footerRow->addWidget(commandButton(page, "readFooter", tr("Učitaj"), QStringLiteral(":/RES/Go down.png")));
    footerRow->addWidget(commandButton(page, "writeFooter", tr("Sačuvaj"), QStringLiteral(":/RES/Save.png")));
    layout->addLayout(footerRow);
    m_footer = new QPlainTextEdit(page);
    m_footer->setObjectName(QStringLiteral("footer"));
    layout->addWidget(m_footer);
    return page;
}

// Resolves an object path to a printer and binds it. An unknown path or an object of another class
// is logged and leaves the current path and binding untouched; passing the current path again does
// nothing and emits no signal.
void FiscalPrinterForm::setPrinter(QString path)
{
    if (path == m_printerPath)
        return;
    QObject *found = Object::findObject(path);
    if (!found) {
        qCritical() << objectName() << "nije pronadjen fiskalni printer " << path;
        return;
    }
    auto *printer = qobject_cast<FiscalPrinter *>(found);
    if (!printer) {
        qCritical() << objectName() << "nije fiskalni printer " << path << found->metaObject()->className();
        return;
    }
    // Stored before the signal goes out, so a receiver that reads printer() gets the new path.
    m_printerPath = path;
    connectPrinter(printer);
    emit printerChanged(path);
}

// Moves the form from its present printer to the given one. Null and the printer already bound are
// ignored, so a repeated call can't double the connections and passing null doesn't unbind. The
// old connections go first, then the new printer's current values are shown, then the commands are
// wired.
void FiscalPrinterForm::connectPrinter(FiscalPrinter *printer)
{
    if (!printer || printer == m_printer)
        return;
    // m_printer is a QPointer and reads null if the old printer has been destroyed; Qt has then
    // already dropped its connections, and there is nothing to undo.
    if (m_printer) {
        // A new binding replaces the old one: commands never reach two printers.
        disconnect(this, nullptr, m_printer, nullptr);
        disconnect(m_printer, nullptr, this, nullptr);
        // The label and the two editors receive printer signals directly, not through this form,
        // so the disconnect from this doesn't reach them. Without these three lines the old
        // printer would go on writing into the window.
        disconnect(m_printer, nullptr, m_lastError, nullptr);
        disconnect(m_printer, nullptr, m_header, nullptr);
        disconnect(m_printer, nullptr, m_footer, nullptr);
    }
    m_printer = printer;
    connect(printer, &Object::lastErrorChanged, m_lastError, &QLabel::setText);
    // Deleting null does nothing on the first binding. Later it frees the previous printer's
    // model; this form is the parent of each model, so without the delete they would pile up until
    // the form is destroyed.
    delete m_stateModel;
    m_stateModel = new FiscalPrinterStateModel(printer, this);
    m_state->setModel(m_stateModel);
    // The journal form keeps its own printer pointer and drops its old connection itself. Without
    // this call its commands would still go to the previous printer.
    m_klenForm->connectPrinter(printer);
    m_taxForm->setFiscalizer(printer);
    // The connection above reports later changes only, so the present error text is copied once by
    // hand.
    m_lastError->setText(printer->lastError());
    // Each headerChanged replaces the whole editor text, including typing not yet written to the
    // printer, and binding a printer does the same.
    connect(printer, &FiscalPrinter::headerChanged, m_header, &QPlainTextEdit::setPlainText);
    m_header->setPlainText(printer->header());
    connect(printer, &FiscalPrinter::footerChanged, m_footer, &QPlainTextEdit::setPlainText);
    m_footer->setPlainText(printer->footer());

    // These connections are of the automatic type: a printer living in the emitting thread runs
    // the slot before emit returns, one in another thread gets the call queued. Member pointers
    // let the compiler check the arguments, while button names are matched at run time.
    connect(this, &FiscalPrinterForm::test, printer, &FiscalPrinter::test);
    connect(this, &FiscalPrinterForm::deposit, printer, &FiscalPrinter::deposit);
    connect(this, &FiscalPrinterForm::cancelAll, printer, &FiscalPrinter::cancelAll);
    connect(this, &FiscalPrinterForm::detailReportByDate, printer, &FiscalPrinter::detailReportByDate);
    connect(this, &FiscalPrinterForm::detailReportByNumber, printer, &FiscalPrinter::detailReportByNumber);
    connect(this, &FiscalPrinterForm::sumReportByDate, printer, &FiscalPrinter::sumReportByDate);
    connect(this, &FiscalPrinterForm::sumReportByNumber, printer, &FiscalPrinter::sumReportByNumber);
    connect(this, &FiscalPrinterForm::openDrawer, printer, &FiscalPrinter::openDrawer);
    connect(this, &FiscalPrinterForm::lastReceiptCopy, printer, &FiscalPrinter::lastReceiptCopy);
    connect(this, &FiscalPrinterForm::xReportUser, printer, &FiscalPrinter::xReportUser);
    connect(this, &FiscalPrinterForm::zReportUser, printer, &FiscalPrinter::zReportUser);
    connect(this, &FiscalPrinterForm::deleteAllItems, printer, &FiscalPrinter::deleteAllItems);
    connect(this, &FiscalPrinterForm::setDateTime, printer, &FiscalPrinter::setDateTime);
    connect(this, &FiscalPrinterForm::verifyAllItems, printer, &FiscalPrinter::verifyAllItems);
    connect(this, &FiscalPrinterForm::setLogo, printer, &FiscalPrinter::setLogo);
    connect(this, &FiscalPrinterForm::closeReceipt, printer, &FiscalPrinter::closeReceipt);
    connect(this, &FiscalPrinterForm::cancelReceipt, printer, &FiscalPrinter::cancelReceipt);
    connect(this, &FiscalPrinterForm::registerPayment, printer, &FiscalPrinter::registerPayment);
    connect(this, &FiscalPrinterForm::setHeader, printer, &FiscalPrinter::setHeader);
    connect(this, &FiscalPrinterForm::getHeader, printer, &FiscalPrinter::getHeader);
    connect(this, &FiscalPrinterForm::setFooter, printer, &FiscalPrinter::setFooter);
    connect(this, &FiscalPrinterForm::getFooter, printer, &FiscalPrinter::getFooter);
}

// The field keeps its amount afterwards, so a second click emits the same deposit again.
void FiscalPrinterForm::on_Depozit_clicked()
{
    emit deposit(m_depozit->value());
}

void FiscalPrinterForm::on_Otkazi_clicked()
{
    emit cancelAll();
}

// Chooses by m_period: checked sends the two date-times, otherwise the closure numbers go out, so
// 12 and 15 become detailReportByNumber(12, 15). The inputs of the other mode are ignored,
// whatever they hold.
void FiscalPrinterForm::on_detailReport_clicked()
{
    if (m_period->isChecked())
        emit detailReportByDate(m_datumOd->dateTime(), m_datumDo->dateTime());
    else
        emit detailReportByNumber(uint(m_danOd->value()), uint(m_danDo->value()));
}

// Reads the same inputs as the detailed report and makes the same choice, so a change to the range
// widgets affects both.
void FiscalPrinterForm::on_sumReport_clicked()
{
    if (m_period->isChecked())
        emit sumReportByDate(m_datumOd->dateTime(), m_datumDo->dateTime());
    else
        emit sumReportByNumber(uint(m_danOd->value()), uint(m_danDo->value()));
}

void FiscalPrinterForm::on_drawer_clicked()
{
    emit openDrawer();
}

void FiscalPrinterForm::on_duplicate_clicked()
{
    emit lastReceiptCopy();
}

void FiscalPrinterForm::on_xReport_clicked()
{
    emit xReportUser();
}

void FiscalPrinterForm::on_zReport_clicked()
{
    emit zReportUser();
}

// Emits nothing unless the erase button itself was pressed: exec blocks, then the clicked button
// is compared with the one added here. Escape counts as the other button, because that is the one
// with the reject role.
void FiscalPrinterForm::on_deleteAllItems_clicked()
{
    QMessageBox box;
    box.setObjectName(QStringLiteral("deleteAllItemsConfirmation"));
    box.setText(tr("Da li zelite da želite da obrišete sve artikle?\n(Komanda se može izvršiti samo nakon Dnevnog "
                   "Izvještaja (Z)"));
    // Names the printer concerned; with none bound, or one destroyed since, the title string is
    // empty.
    box.setWindowTitle(m_printer ? m_printer->objectName() : QString());
    box.addButton(tr("Odustani"), QMessageBox::RejectRole);
    QPushButton *erase = box.addButton(tr("Obriši sve artikle"), QMessageBox::AcceptRole);
    box.exec();
    if (box.clickedButton() == erase)
        emit deleteAllItems();
}

void FiscalPrinterForm::on_test_clicked()
{
    emit test();
}

void FiscalPrinterForm::on_setDateTime_clicked()
{
    emit setDateTime();
}

void FiscalPrinterForm::on_verifyAllItems_clicked()
{
    emit verifyAllItems();
}

void FiscalPrinterForm::on_selectImage_clicked()
{
    emit setLogo();
}

// Sends the complete editor text as one string, with newline characters between the lines.
void FiscalPrinterForm::on_writeHeader_clicked()
{
    emit setHeader(m_header->toPlainText());
}

// The request brings no result back to this slot. The editor changes when the printer emits
// headerChanged, which connectPrinter has tied to it; the footer works the same way through
// footerChanged.
void FiscalPrinterForm::on_readHeader_clicked()
{
    emit getHeader();
}

void FiscalPrinterForm::on_readFooter_clicked()
{
    emit getFooter();
}

void FiscalPrinterForm::on_writeFooter_clicked()
{
    emit setFooter(m_footer->toPlainText());
}

void FiscalPrinterForm::on_closeReceipt_clicked()
{
    emit closeReceipt();
}

void FiscalPrinterForm::on_cancelReceipt_clicked()
{
    emit cancelReceipt();
}

// Asks for an amount and a payment kind, then emits registerPayment. Entering 12.50 and choosing
// the fourth row, "Kartica", emits 12.5 with type 3; confirming the untouched preset emits an
// amount of 0. The dialog has no parent, so both ways out must delete it.
void FiscalPrinterForm::on_completePayment_clicked()
{
    auto *dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("paymentDialog"));
    dialog->setModal(true);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(tr("Unesite iznos"), dialog));
    auto *amount = new QLineEdit(QStringLiteral("0.0"), dialog);
    amount->setObjectName(QStringLiteral("amount"));
    layout->addWidget(amount);
    auto *kinds = new QComboBox(dialog);
    kinds->setObjectName(QStringLiteral("kind"));
    // The limit of 5 is the length of both arrays. Rows are added in array order, which lets the
    // current index serve directly as the payment type.
    for (int row = 0; row < 5; ++row)
        kinds->addItem(QIcon(QLatin1String(paymentIcons[row])), tr(paymentKinds[row]));
    kinds->setCurrentIndex(0);
    layout->addWidget(kinds);
    auto *confirm = new QPushButton(tr("Potvrdi"), dialog);
    confirm->setObjectName(QStringLiteral("confirm"));
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(confirm);
    amount->setFocus();
    // exec runs its own event loop until the dialog closes; Escape or the window's close button
    // gives Rejected, and nothing is emitted.
    if (dialog->exec() != QDialog::Accepted) {
        delete dialog;
        return;
    }
    qDebug() << objectName() << "Rucno placanje " << amount->text() << kinds->currentText() << kinds->currentIndex();
    // The amount is read with a point as the decimal separator; anything
    // else counts as 0.
    const double received = QLocale::c().toDouble(amount->text());
    // Both values are copied out before the delete, since the line edit and the combo box are
    // children of the dialog and go with it.
    const int type = kinds->currentIndex();
    delete dialog;
    emit registerPayment(received, type);
}

// Null before the first binding and again once the printer is destroyed, so callers must check it.
FiscalPrinter *FiscalPrinterForm::boundPrinter() const
{
    return m_printer;
}
