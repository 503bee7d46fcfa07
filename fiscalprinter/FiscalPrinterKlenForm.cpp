/*
 * Shows a printer's electronic journal and sends journal commands. Buttons reach their slots by
 * object name; the command slots copy the input and invoke the bound printer in the printer's own
 * thread. Journal text comes back through receivedKlen into the editor, where it can be saved to a
 * file or cleared. A printer has to be bound, directly or through setPrinter, before the send,
 * print and read buttons do anything.
 */
#include "FiscalPrinterKlenForm.h"

#include "FiscalPrinter.h"
#include "Object.h"

#include <QDateTimeEdit>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The name must match a slot of the form, as "printKlen" does with on_printKlen_clicked; the
// constructor wires them all in one pass at its end.
QToolButton *journalButton(QWidget *parent, const char *name, const QString &text, const QString &icon,
                           Qt::ToolButtonStyle style)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(48, 48));
    button->setToolButtonStyle(style);
    return button;
}

QDateTimeEdit *rangeEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return edit;
}

} // namespace

FiscalPrinterKlenForm::FiscalPrinterKlenForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FiscalPrinterKlenForm"));
    resize(375, 592);
    setWindowTitle(tr("Elektronski žurnal"));
    auto *layout = new QVBoxLayout(this);

    auto *commandRow = new QHBoxLayout;
    auto *commandColumn = new QVBoxLayout;
    auto *commandLabel = new QLabel(tr("Komanda "), this);
    commandLabel->setObjectName(QStringLiteral("label_4"));
    QFont bold = commandLabel->font();
    bold.setWeight(75);
    commandLabel->setFont(bold);
    m_command = new QLineEdit(this);
    m_command->setObjectName(QStringLiteral("lineEdit"));
    commandColumn->addWidget(commandLabel);
    commandColumn->addWidget(m_command);
    commandRow->addLayout(commandColumn);
    QToolButton *send = journalButton(this, "writeKlenCommand", tr("Pošalji komandu"),
                                      QStringLiteral(":/RES/Forward.png"), Qt::ToolButtonTextUnderIcon);
    commandRow->addWidget(send);
    layout->addLayout(commandRow);

    auto *periodLabel = new QLabel(tr("\nelektronski žurnal za period"), this);
    periodLabel->setObjectName(QStringLiteral("label_3"));
    layout->addWidget(periodLabel);

    auto *rangeRow = new QHBoxLayout;
    auto *grid = new QGridLayout;
    auto *fromLabel = new QLabel(tr("od"), this);
    fromLabel->setObjectName(QStringLiteral("label"));
    auto *toLabel = new QLabel(tr("do"), this);
    toLabel->setObjectName(QStringLiteral("label_2"));
    m_start = rangeEdit(this, "dtStart");
    m_end = rangeEdit(this, "deEnd");
    grid->addWidget(fromLabel, 0, 0);
    grid->addWidget(m_start, 0, 1);
    grid->addWidget(toLabel, 1, 0);
    grid->addWidget(m_end, 1, 1);
    rangeRow->addLayout(grid);
    QToolButton *print = journalButton(this, "printKlen", tr("Štampaj"), QStringLiteral(":/RES/kiosk_printer.png"),
                                       Qt::ToolButtonTextUnderIcon);
    QToolButton *read = journalButton(this, "readKlen", tr("Pročitaj"), QStringLiteral(":/RES/Details.png"),
                                      Qt::ToolButtonTextUnderIcon);
    for (QToolButton *button : {print, read}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        rangeRow->addWidget(button);
    }
    layout->addLayout(rangeRow);

    m_klen = new QTextEdit(this);
    m_klen->setObjectName(QStringLiteral("klen"));
    QFont courier(QStringLiteral("Courier New"), 10);
    courier.setKerning(true);
    m_klen->setFont(courier);
    layout->addWidget(m_klen);

    auto *bottomRow = new QHBoxLayout;
    QToolButton *clear = journalButton(this, "clearKlen", tr("Obriši tekst"), QStringLiteral(":/RES/Erase.png"),
                                       Qt::ToolButtonTextBesideIcon);
    QToolButton *save = journalButton(this, "saveKlen", tr("Sačuvaj"), QStringLiteral(":/RES/Save.png"),
                                      Qt::ToolButtonTextBesideIcon);
    for (QToolButton *button : {clear, save}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bottomRow->addWidget(button);
    }
    layout->addLayout(bottomRow);

    setTabOrder(m_command, send);
    setTabOrder(send, m_start);
    setTabOrder(m_start, m_end);
    setTabOrder(m_end, print);
    setTabOrder(print, read);
    setTabOrder(read, clear);
    setTabOrder(clear, m_klen);

    const QDate today = QDate::currentDate();
    // Covers today from midnight to midnight. Both ends are set before the slots are connected, so
    // on_dtStart_dateTimeChanged doesn't run here and the end needs its own value.
    m_start->setDateTime(QDateTime(today, QTime(0, 0)));
    m_end->setDateTime(QDateTime(today.addDays(1), QTime(0, 0)));
    QMetaObject::connectSlotsByName(this);
}

// An unknown path returns without a message, while an object of another class is logged; either
// way the former path and printer stay in place.
void FiscalPrinterKlenForm::setPrinter(QString path)
{
    if (path == m_printerPath)
        return;
    QObject *found = Object::findObject(path);
    if (!found)
        return;
    auto *printer = qobject_cast<FiscalPrinter *>(found);
    if (!printer) {
        qCritical() << objectName() << "nije fiskalni printer" << path;
        return;
    }
    m_printerPath = path;
    connectPrinter(printer);
    emit printerChanged(path);
}

// Null is a valid argument and unbinds the form: the old connection is dropped and the command
// slots return early. Passing the printer already bound changes nothing, which keeps journal text
// from arriving twice.
void FiscalPrinterKlenForm::connectPrinter(FiscalPrinter *fp)
{
    if (m_printer == fp)
        return;
    if (m_printer)
        disconnect(m_printer, nullptr, m_klen, nullptr);
    m_printer = fp;
    // insertPlainText writes at the text cursor, so successive pieces follow each other and
    // earlier text stays, but a cursor moved by the operator also moves the place of insertion.
    if (fp)
        connect(fp, &FiscalPrinter::receivedKlen, m_klen, &QTextEdit::insertPlainText);
}

void FiscalPrinterKlenForm::on_writeKlenCommand_clicked()
{
    if (!m_printer)
        return;
    const QString command = m_command->text();
    // AutoConnection runs the lambda at once if the printer lives in this thread and queues it
    // otherwise. The command is captured by value, so later typing doesn't alter a queued call,
    // and the copied QPointer is tested again when the lambda runs.
    QMetaObject::invokeMethod(m_printer, [printer = m_printer, command] {
        if (printer)
            printer->writeKlenCommand(command);
    }, Qt::AutoConnection);
}

void FiscalPrinterKlenForm::on_printKlen_clicked()
{
    if (!m_printer)
        return;
    // Copied at the click, so a queued print uses the range shown at that moment.
    const QDateTime from = m_start->dateTime();
    const QDateTime to = m_end->dateTime();
    QMetaObject::invokeMethod(m_printer, [printer = m_printer, from, to] {
        if (printer)
            printer->printKlen(from, to);
    }, Qt::AutoConnection);
}

// Passes the range on and gets no text back itself; what the printer reports through receivedKlen
// lands in the editor.
void FiscalPrinterKlenForm::on_readKlen_clicked()
{
    if (!m_printer)
        return;
    const QDateTime from = m_start->dateTime();
    const QDateTime to = m_end->dateTime();
    QMetaObject::invokeMethod(m_printer, [printer = m_printer, from, to] {
        if (printer)
            printer->readKlen(from, to);
    }, Qt::AutoConnection);
}

void FiscalPrinterKlenForm::on_saveKlen_clicked()
{
    const QString fileName = QFileDialog::getSaveFileName(nullptr, tr("Sacuvaj elektronski zurnal"), QString(),
                                                          QStringLiteral("*.txt"));
    // An empty name means the dialog was cancelled.
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    // Truncate drops the former content of an existing file. If opening fails, the editor still
    // holds the text for another try.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << objectName() << "Greska upisa fajla" << fileName << file.errorString();
        return;
    }
    QTextStream stream(&file);
    stream << m_klen->toPlainText();
    // The stream buffers its output, so it must be flushed while the file is still open; its
    // destructor runs after the close.
    stream.flush();
    file.close();
}

void FiscalPrinterKlenForm::on_clearKlen_clicked()
{
    m_klen->clear();
}

// Each change of the start sets the end one day later, so 5 March 08:00 gives 6 March 08:00. An
// end chosen earlier is overwritten, so a different end has to be picked after the start.
void FiscalPrinterKlenForm::on_dtStart_dateTimeChanged(QDateTime dateTime)
{
    m_end->setDateTime(dateTime.addDays(1));
}

// Null until a printer is bound, after an unbind, and once the printer is destroyed.
FiscalPrinter *FiscalPrinterKlenForm::boundPrinter() const
{
    return m_printer;
}
