/*
 * Builds a monthly repayment plan for the part of a document's payments that is marked
 * "installment". Once setCurrentDocument has attached a document, its validated signal and each
 * change of the count run prepareForm, which refreshes the sum, the amount due and a suggested
 * installment. The generate button reads those fields back as text, drops the present plan and
 * adds new rows to the document's installment model. Nothing is stored here: installmentsChanged
 * leaves that to its listener. Generating and clearing do nothing without a document and are
 * refused for a closed one.
 */
#include "InstallmentGeneratorForm.h"

#include "ActionLineEdit.h"
#include "Document.h"
#include "DocumentPaymentModel.h"
#include "Installment.h"
#include "InstallmentModel.h"
#include "NumpadLineEdit.h"
#include "PaymentsResources.h"
#include "TimeSource.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpacerItem>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Money in whole cents, halves towards plus infinity.
qint64 cents(double amount)
{
    // Adding half a cent before flooring absorbs binary error: 0.29 * 100 comes out just below 29,
    // so a bare cast would give 28, while this gives 29.
    return qint64(std::floor(amount * 100.0 + 0.5));
}

QString money(double amount)
{
    return QString::number(amount, 'f', 2);
}

NumpadLineEdit *numpadEdit(QWidget *parent, const char *name, const QString &title, const QString &icon)
{
    auto *edit = new NumpadLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(title);
    edit->setTitle(title);
    edit->addAction(QIcon(icon), QLineEdit::LeadingPosition);
    return edit;
}

} // namespace

// The widgets must exist and carry their object names before connectSlotsByName runs, since it
// links the count and generate slots by those names. The first installment is proposed one month
// from today.
InstallmentGeneratorForm::InstallmentGeneratorForm(QWidget *parent)
    : QWidget(parent)
{
    PaymentsResources::ensure();
    setObjectName(QStringLiteral("InstallmentGeneratorForm"));
    buildForm();
    m_firstDate->setDate(TimeSource::now().date().addMonths(1));
    QMetaObject::connectSlotsByName(this);
    if (ResponsiveWidget::responsiveMode())
        responsive();
}

InstallmentGeneratorForm::~InstallmentGeneratorForm() = default;

void InstallmentGeneratorForm::buildForm()
{
    setWindowTitle(QStringLiteral("Plan otplate"));
    resize(642, 413);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("installmentTable"));
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_sum = new ActionLineEdit(this);
    m_sum->setObjectName(QStringLiteral("installmentSum"));
    m_sum->setReadOnly(true);
    m_sum->setFocusPolicy(Qt::NoFocus);
    m_sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    left->addWidget(m_table);
    left->addWidget(m_sum);
    layout->addLayout(left, 100);

    auto *grid = new QGridLayout;
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_need = new QLineEdit(this);
    m_need->setObjectName(QStringLiteral("installmentNeed"));
    m_need->setReadOnly(true);
    m_need->setFocusPolicy(Qt::NoFocus);
    m_firstDate = new QDateEdit(this);
    m_firstDate->setObjectName(QStringLiteral("firstDate"));
    QFont bold = m_firstDate->font();
    bold.setBold(true);
    m_firstDate->setFont(bold);
    m_firstDate->setCalendarPopup(true);
    m_firstDate->setDisplayFormat(QStringLiteral("dd. MMM. yyyy."));
    m_count = numpadEdit(this, "count", QStringLiteral("Broj rata"), QStringLiteral(":/RES/asterisk.png"));
    m_amount = numpadEdit(this, "amount", QStringLiteral("Iznos rate"), QStringLiteral(":/RES/euro.png"));
    m_generate = new QToolButton(this);
    m_generate->setObjectName(QStringLiteral("generate"));
    m_generate->setText(QStringLiteral("Generiši rate"));
    m_generate->setIcon(QIcon(QStringLiteral(":/RES/Plan.png")));
    m_generate->setIconSize(QSize(48, 48));
    m_generate->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    grid->addWidget(label("label_2", QStringLiteral("Za odloženo\n plaćanje")), 0, 0);
    grid->addWidget(m_need, 0, 1);
    grid->addWidget(label("label_3", QStringLiteral("Datum\nprve rate")), 1, 0);
    grid->addWidget(m_firstDate, 1, 1);
    grid->addWidget(label("label_4", QStringLiteral("Broj rata")), 2, 0);
    grid->addWidget(m_count, 2, 1);
    grid->addWidget(label("label_5", QStringLiteral("Iznos rate")), 3, 0);
    grid->addWidget(m_amount, 3, 1);
    grid->addWidget(m_generate, 4, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 1);
    layout->addLayout(grid, 70);

    m_selectDate = new QAction(this);
    m_selectDate->setShortcut(QKeySequence(Qt::Key_F4));
    addAction(m_selectDate);
    connect(m_selectDate, &QAction::triggered, this, &InstallmentGeneratorForm::selectDate);
    m_clear = new QAction(QIcon(QStringLiteral(":/RES/broom.png")), QString(), this);
    m_clear->setToolTip(QStringLiteral("Obriši rate"));
    connect(m_clear, &QAction::triggered, this, &InstallmentGeneratorForm::clearInstallments);
    m_sum->addAction(m_clear, QLineEdit::TrailingPosition);

    // Enter leads from the date to the count and on to the amount; there it generates the plan and
    // returns to the count.
    connect(m_firstDate, &QDateEdit::editingFinished, m_count, [this] { m_count->setFocus(); });
    connect(m_count, &QLineEdit::returnPressed, m_amount, [this] { m_amount->setFocus(); });
    connect(m_amount, &QLineEdit::returnPressed, m_generate, [this] {
        m_generate->click();
        m_count->setFocus();
    });
    QWidget::setTabOrder(m_firstDate, m_table);
    QWidget::setTabOrder(m_table, m_need);
}

void InstallmentGeneratorForm::responsive()
{
    m_generate->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void InstallmentGeneratorForm::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_count->setFocus();
}

void InstallmentGeneratorForm::setCurrentDocument(Document *document)
{
    if (!document) {
        qWarning() << objectName() << "Tekuci dokument prazan!";
        return;
    }
    // Without this, validating the former document would still refresh the form and overwrite an
    // amount typed for the new one.
    if (m_document)
        disconnect(m_document, &Document::validated, this, &InstallmentGeneratorForm::prepareForm);
    m_document = document;
    connect(document, &Document::validated, this, &InstallmentGeneratorForm::prepareForm, Qt::UniqueConnection);
    InstallmentModel *installments = document->installmentModel();
    m_table->setModel(installments);
    for (int column : {0, 1, 4, 5, 6})
        m_table->setColumnHidden(column, true);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    const int count = installments ? installments->rowCount() : 0;
    // A document with a plan shows its number of installments, otherwise 6 is proposed. The
    // explicit prepareForm is needed because textChanged stays silent when the field already holds
    // that number.
    m_count->setText(QString::number(count > 0 ? count : 6));
    prepareForm();
}

void InstallmentGeneratorForm::showSum()
{
    const InstallmentModel *installments = m_document ? m_document->installmentModel() : nullptr;
    m_sum->setText(money(installments ? installments->sum() : 0.0));
}

void InstallmentGeneratorForm::prepareForm()
{
    if (!m_document)
        return;
    showSum();
    const DocumentPaymentModel *payments = m_document->documentPaymentModel();
    const double need = payments ? payments->requirementSum(QStringLiteral("installment")) : 0.0;
    m_need->setText(money(need));
    // No count, no suggestion: a division by 0 has no amount to show.
    const int count = m_count->text().toInt();
    // The suggestion is rounded to cents: 100.00 over 3 gives 33.33, and the generator puts the
    // missing cent into the last installment. A typed amount is replaced whenever this runs.
    m_amount->setText(count >= 1 ? money(m_need->text().toDouble() / count) : QString());
}

void InstallmentGeneratorForm::on_count_textChanged(const QString &)
{
    prepareForm();
}

void InstallmentGeneratorForm::selectDate()
{
    m_firstDate->setFocus();
    if (QCalendarWidget *calendar = m_firstDate->calendarWidget()) {
        calendar->hide();
        calendar->show();
    }
}

bool InstallmentGeneratorForm::refuseClosed(const char *slot) const
{
    // Callers check m_document first, since it is dereferenced here; true tells them to stop.
    if (!m_document->isReadOnly())
        return false;
    qCritical() << objectName() << QString::fromLatin1(slot) + QStringLiteral(" Dokument je zaključen i ne može se mijenjati")
                << m_document->id();
    return true;
}

void InstallmentGeneratorForm::dropPlan()
{
    if (InstallmentModel *installments = m_document->installmentModel())
        installments->deleteAllOnSave();
}

void InstallmentGeneratorForm::clearInstallments()
{
    if (!m_document || refuseClosed("clearInstallments"))
        return;
    dropPlan();
    emit installmentsChanged();
}

void InstallmentGeneratorForm::on_generate_clicked()
{
    if (!m_document || refuseClosed("on_generate_clicked"))
        return;
    InstallmentModel *installments = m_document->installmentModel();
    if (!installments)
        return;

    // A plan is never replaced by nothing because of a typing slip: a count
    // below 1 or an amount that is no number keeps the current plan.
    const int n = m_count->text().toInt();
    if (n < 1) {
        qCritical() << objectName() << "Broj rata mora biti najmanje 1:" << m_count->text();
        return;
    }
    const double needAmount = m_need->text().toDouble();
    const double rateAmount = m_amount->text().toDouble();
    // The bound keeps the conversion to cents in range: 1e15 * 100 is 1e17, well within qint64,
    // whereas casting a double beyond that type's range is undefined. Infinity and NaN are turned
    // away too.
    if (!std::isfinite(needAmount) || !std::isfinite(rateAmount) || std::fabs(needAmount) > 1e15
        || std::fabs(rateAmount) > 1e15) {
        qCritical() << objectName() << "Iznos rate nije ispravan:" << m_amount->text() << m_need->text();
        return;
    }

    // Dropped only after the checks above, so a refused entry leaves the plan alone. With a need
    // of 0 no rows follow and the plan stays empty.
    dropPlan();
    qint64 need = cents(needAmount);
    int sign = 1;
    // A need of -100.00 is split as 10000 cents with its sign kept aside. The rate, suggested as
    // -25.00 for 4 installments, is turned by the same sign to 2500, so the loop subtracts
    // positive numbers here too.
    if (need < 0) {
        need = -need;
        sign = -1;
    }
    const qint64 rate = cents(rateAmount) * sign;
    const QDate first = m_firstDate->date();
    const QDate today = TimeSource::now().date();

    int made = 0;
    bool complete = false;
    if (need != 0) {
        qint64 remaining = need;
        for (int i = 0;; ++i) {
            // Counted from the first date, not from the previous installment: 31 January gives the
            // end of February and then 31 March, where stepping on from February would lose the
            // 31st.
            const QDate due = first.addMonths(i);
            qint64 taken;
            // The last installment takes whatever is left, which settles the rounding: 100.00 in 3
            // at 33.33 gives 33.33, 33.33 and 33.34. At 20.00 the last one would be 60.00.
            if (i == n - 1) {
                taken = remaining;
            } else {
                // No more is taken than is left: with 100.00 at 60.00 the second installment is
                // 40.00, and remaining falls to -20.00, which ends the loop even if the count asks
                // for more.
                taken = remaining - rate < 0 ? remaining : rate;
                remaining -= rate;
            }
            auto *installment = new Installment;
            installment->setValue(QStringLiteral("amount"), sign * taken / 100.0);
            const QDateTime dueAt(due, QTime(0, 0));
            // An installment due today or earlier gets its due date as payment date as well; a
            // later one gets a null payment date.
            installment->setValue(QStringLiteral("payment_date"), due <= today ? QVariant(due) : QVariant());
            installment->setValue(QStringLiteral("due_date"), dueAt);
            installments->addRow(installment);
            ++made;
            if (i + 1 == n) {
                complete = true;
                break;
            }
            if (remaining <= 0)
                break;
        }
    }
    // True when the rate used up the need in fewer than n installments or the need was 0. The
    // shorter plan stands; this is only logged.
    if (!complete)
        qWarning() << " sa ratom " << money(rateAmount) << " iznos " << money(needAmount) << " otplacen u " << made
                   << " rata ";

    m_table->resizeColumnsToContents();
    showSum();
    emit installmentsChanged();
}
