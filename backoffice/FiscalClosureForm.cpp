/*
 * Builds the cash dialog, fills it from the newest fiscal period and books one deposit or
 * withdrawal through PosLink. A press on the start or stop button parses the typed amount, stores
 * it with direction 1 or -1 and calls carryOut, which reads both back from the members. Two flags
 * guard that path: m_working is set while the core is busy and blocks closing as well as a second
 * press, and m_recorded stays set once a booking has succeeded. Success ends in accept(); a
 * failure reads the period again and leaves the dialog open.
 */
#include "FiscalClosureForm.h"

#include "AmountText.h"
#include "FiscalClosure.h"
#include "FiscalClosureModel.h"
#include "NumpadLineEdit.h"
#include "PosLink.h"
#include "ToolButtons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QScroller>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
const char *redLabel = "QLabel {color : red; }";

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const char *icon)
{
    return ToolButtons::make(parent, name, text, icon, 0, Qt::ToolButtonTextBesideIcon);
}

// The comparison is relative, to about twelve digits: 100.00 and 100.01 differ, since 0.01 * 1e12
// is far above 100. Against zero that test accepts nothing but zero itself, so two values that
// both lie under 1e-12 also count as equal.
bool sameAmount(double a, double b)
{
    return std::abs(a - b) * 1e12 <= qMin(std::abs(a), std::abs(b)) || (std::abs(a) < 1e-12 && std::abs(b) < 1e-12);
}
} // namespace

FiscalClosureForm::FiscalClosureForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Uplata/Isplata gotovine"));
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    // The content and the two tab pages are created without a parent; setWidget and addTab give
    // them one, so the dialog deletes them with the rest.
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);

    auto *back = toolButton(content, "back", tr("Odustani"), ":/RES/Back.png");
    column->addWidget(back);
    auto *idRow = new QHBoxLayout;
    column->addLayout(idRow);
    m_id = addValue(idRow, QStringLiteral("id"), tr("ID"));
    m_closure = addValue(idRow, QStringLiteral("closure"), tr("Fiskalni broj"));
    auto *dates = new QHBoxLayout;
    column->addLayout(dates);
    m_startedAt = addValue(dates, QStringLiteral("started_at"), tr("Od"));
    m_closedAt = addValue(dates, QStringLiteral("closed_at"), tr("Do"));
    auto *money = new QHBoxLayout;
    column->addLayout(money);
    m_deposit = addValue(money, QStringLiteral("deposit"), tr("Uplata"));
    m_withdrawal = addValue(money, QStringLiteral("withdrawal"), tr("Isplata"));
    auto *carried = new QHBoxLayout;
    column->addLayout(carried);
    m_residual = addValue(carried, QStringLiteral("residual"), tr("Prenos"));
    m_total = addValue(carried, QStringLiteral("total"), tr("Promet"));

    m_tabs = new QTabWidget(content);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    column->addWidget(m_tabs);
    m_startTab = new QWidget;
    m_startTab->setObjectName(QStringLiteral("startTab"));
    auto *startLayout = new QVBoxLayout(m_startTab);
    m_depositInfo = new QLabel(m_startTab);
    m_depositInfo->setObjectName(QStringLiteral("depositInfo"));
    startLayout->addWidget(m_depositInfo);
    auto *startRow = new QHBoxLayout;
    startLayout->addLayout(startRow);
    m_inDeposit = new NumpadLineEdit(m_startTab);
    m_inDeposit->setObjectName(QStringLiteral("inDeposit"));
    startRow->addWidget(m_inDeposit);
    startRow->addWidget(toolButton(m_startTab, "start", tr("Početak dana"), ":/RES/Add.png"));
    startLayout->addStretch();
    m_tabs->addTab(m_startTab, tr("Uplata"));

    m_stopTab = new QWidget;
    m_stopTab->setObjectName(QStringLiteral("stopTab"));
    auto *stopLayout = new QVBoxLayout(m_stopTab);
    m_withdrawInfo = new QLabel(m_stopTab);
    m_withdrawInfo->setObjectName(QStringLiteral("withdrawInfo"));
    stopLayout->addWidget(m_withdrawInfo);
    auto *stopRow = new QHBoxLayout;
    stopLayout->addLayout(stopRow);
    m_inWithdraw = new NumpadLineEdit(m_stopTab);
    m_inWithdraw->setObjectName(QStringLiteral("inWithdraw"));
    stopRow->addWidget(m_inWithdraw);
    stopRow->addWidget(toolButton(m_stopTab, "stop", tr("Kraj dana"), ":/stop.png"));
    stopLayout->addStretch();
    m_tabs->addTab(m_stopTab, tr("Isplata"));

    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setStyleSheet(QLatin1String(redLabel));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    // Connects on_start_clicked and on_stop_clicked to the buttons by their object names, "start"
    // and "stop". It finds only children that already stand below the dialog, so it has to follow
    // the building above, and renaming a button breaks its connection.
    QMetaObject::connectSlotsByName(this);
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    // The deposit tab is the default; this comes before fill(), which brings the withdrawal tab to
    // the front when a period is open.
    m_tabs->setCurrentWidget(m_startTab);
    back->hide();
    fill();
}

FiscalClosureForm::~FiscalClosureForm() = default;

// The object name goes to the value label, not to the box around it. The label starts as "-",
// which is what the cashier sees as long as there is no period.
QLabel *FiscalClosureForm::addValue(QLayout *layout, const QString &name, const QString &title)
{
    auto *box = new QGroupBox(title);
    auto *boxLayout = new QVBoxLayout(box);
    auto *label = new QLabel(QStringLiteral("-"), box);
    label->setObjectName(name);
    boxLayout->addWidget(label);
    layout->addWidget(box);
    return label;
}

// Writes only the labels, never the input fields, so carryOut can call it after a failure without
// losing the typed amount. Callers use the returned period at once and do not delete it.
FiscalClosure *FiscalClosureForm::showPeriod()
{
    FiscalClosureModel *periods = FiscalClosureModel::instance();
    // Other tills and the settlement change the figures too: the window
    // shows what the table holds.
    periods->reloadIfStale();
    FiscalClosure *period = periods->newest();
    if (!period)
        return nullptr;
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    m_id->setText(QString::number(period->id()));
    m_closure->setText(period->closure());
    m_startedAt->setText(period->startedAt().toString(format));
    // A period still open has no valid closing time, and toString gives an empty text for that, so
    // the field is blank.
    m_closedAt->setText(period->closedAt().toString(format));
    m_deposit->setText(QString::number(period->deposit(), 'f', 2));
    m_total->setText(QString::number(period->total(), 'f', 2));
    m_withdrawal->setText(QString::number(period->withdrawal(), 'f', 2));
    m_residual->setText(QString::number(period->residual(), 'f', 2));
    return period;
}

// Runs once, at the end of the constructor, because it overwrites both input fields with
// proposals.
void FiscalClosureForm::fill()
{
    FiscalClosure *period = showPeriod();
    if (!period) {
        // Without a period there is nothing to end, so only the deposit can be chosen.
        m_tabs->setTabEnabled(m_tabs->indexOf(m_stopTab), false);
        m_depositInfo->setText(tr("Iznos depozita"));
        m_inDeposit->setText(QStringLiteral("0.00"));
        return;
    }
    m_inDeposit->setText(m_deposit->text());
    // The proposed withdrawal is what was carried over plus the turnover, less what was already
    // taken out: 50.00 + 320.00 - 100.00 proposes 270.00.
    m_inWithdraw->setText(
        QString::number(period->residual() + period->total() - period->withdrawal(), 'f', 2));
    // A valid closing time means the newest period has ended: the deposit tab stays in front for
    // the next day, and a withdrawal is marked in red as additional. While the period is open it
    // is the other way round: the deposit is marked as a correction and the withdrawal comes to
    // the front.
    if (period->closedAt().isValid()) {
        m_depositInfo->setText(tr("Iznos depozita"));
        m_withdrawInfo->setText(tr("Dodatan promet"));
        m_withdrawInfo->setStyleSheet(QLatin1String(redLabel));
    } else {
        m_depositInfo->setText(tr("Ispravka depozita"));
        m_depositInfo->setStyleSheet(QLatin1String(redLabel));
        m_withdrawInfo->setText(tr("Ukupan promet"));
        m_tabs->setCurrentWidget(m_stopTab);
    }
}

// An equal amount is dropped without a signal, so a second try with the same figure does not emit
// amountChanged again; carryOut still finds the value in m_amount.
void FiscalClosureForm::setAmount(double amount)
{
    if (sameAmount(m_amount, amount))
        return;
    m_amount = amount;
    emit amountChanged(amount);
}

// The direction is 0 until the first press, then 1 for the start of the day or -1 for its end.
// carryOut takes every value other than 1 as the end, so the slots must set it before they call.
void FiscalClosureForm::setDirection(int direction)
{
    if (m_direction == direction)
        return;
    m_direction = direction;
    emit directionChanged(direction);
}

void FiscalClosureForm::showError(const QString &text)
{
    showLine(text, true);
}

void FiscalClosureForm::showLine(const QString &text, bool error)
{
    m_error->setStyleSheet(error ? QLatin1String(redLabel) : QString());
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    // The line stands under the tabs: a window smaller than its content
    // would keep it out of sight below the fold.
    if (!text.isEmpty()) {
        if (auto *scroll = findChild<QScrollArea *>(QStringLiteral("scrollArea"))) {
            // The label has just been filled and shown, so the content must take its new size
            // first; scrolling earlier would aim at the old geometry.
            scroll->widget()->adjustSize();
            scroll->ensureWidgetVisible(m_error);
        }
    }
}

// Expects m_amount and m_direction to be set by the calling slot, and leaves the closing of the
// dialog to it.
bool FiscalClosureForm::carryOut()
{
    // The core may wait for the fiscal device (its answer can take half a
    // minute): no second choice meanwhile, and the window says it waits.
    showLine(m_direction == 1 ? tr("Početak dana: čeka se odgovor uređaja...")
                              : tr("Kraj dana: čeka se odgovor uređaja..."),
             false);
    // Set before the call to the core, so that a press or a close request handled during the wait
    // is turned away. The flag and the busy cursor are both undone right after the call, ahead of
    // the split into success and failure.
    m_working = true;
    m_tabs->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QString error;
    QString notice;
    const bool done = m_direction == 1 ? PosLink::startFiscalPeriod(m_amount, &error, &notice)
                                       : PosLink::stopFiscalPeriod(m_amount, &error, &notice);
    QApplication::restoreOverrideCursor();
    m_working = false;
    showLine(QString(), false);
    if (!done) {
        m_tabs->setEnabled(true);
        qCritical().noquote() << windowTitle() << error;
        // A refused deposit still starts the day: the period shown is the
        // one the sales now go to. What was typed stays for another try.
        showPeriod();
        // The failed try may have opened the very first period; the withdrawal tab that fill()
        // disabled then becomes usable.
        m_tabs->setTabEnabled(m_tabs->indexOf(m_stopTab), FiscalClosureModel::instance()->newest() != nullptr);
        showError(error);
        return false;
    }
    // Booked: this window books nothing more, not even while it still
    // shows (a second press would move the cash on the device again), so
    // its tabs stay disabled.
    m_recorded = true;
    if (!notice.isEmpty()) {
        // Registered only when the device was asked again, after its
        // answer was lost: the cashier reads here that the cash counted
        // after all.
        qInfo().noquote() << windowTitle() << notice;
        QMessageBox box(QMessageBox::Information, windowTitle(), notice, QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("periodNotice"));
        // exec() returns only when the box is closed, so the dialog is accepted after the cashier
        // has dismissed the notice.
        box.exec();
    }
    return true;
}

// The Escape key arrives here as well, which is why guarding the close event alone would not be
// enough.
void FiscalClosureForm::reject()
{
    if (!m_working)
        QDialog::reject();
}

void FiscalClosureForm::closeEvent(QCloseEvent *event)
{
    if (m_working) {
        // An ignored close event keeps the window open until the core has answered.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// A typed amount that is no number keeps the dialog open: a deposit or
// withdrawal of 0 booked by a typo cannot be taken back.
void FiscalClosureForm::on_start_clicked()
{
    if (m_working || m_recorded)
        return;
    double value = 0;
    // Parsing comes before any change, so a refused text leaves the amount and direction as they
    // were and never reaches the core.
    if (!AmountText::parse(m_inDeposit->text(), &value)) {
        qCritical().noquote() << tr("Iznos nije ispravan broj:") << m_inDeposit->text();
        showError(tr("Iznos nije ispravan broj: %1").arg(m_inDeposit->text()));
        return;
    }
    setDirection(1);
    setAmount(value);
    if (carryOut())
        accept();
}

// Mirrors on_start_clicked with direction -1: the amount comes from the withdrawal field, and the
// dialog closes only when carryOut reports the booking.
void FiscalClosureForm::on_stop_clicked()
{
    if (m_working || m_recorded)
        return;
    double value = 0;
    if (!AmountText::parse(m_inWithdraw->text(), &value)) {
        qCritical().noquote() << tr("Iznos nije ispravan broj:") << m_inWithdraw->text();
        showError(tr("Iznos nije ispravan broj: %1").arg(m_inWithdraw->text()));
        return;
    }
    setAmount(value);
    setDirection(-1);
    if (carryOut())
        accept();
}
