/*
 * Keeps a payment's fields as named column values of its record and converts them on each read, so
 * a null reads as 0, an empty text or an invalid date. The setters for optional fields turn
 * "nothing" back into null. The payment type, terminal and guarantor are held as ids and looked up
 * in shared models, so isValid() depends on what those models hold at that moment.
 */
#include "DocumentPayment.h"

#include "PaymentTerminalModel.h"
#include "PaymentTypeModel.h"
#include "SubjectModel.h"

DocumentPayment::DocumentPayment()
{
    m_tableName = QStringLiteral("payment");
}

DocumentPayment::~DocumentPayment() = default;

double DocumentPayment::price() const
{
    return value(QStringLiteral("price")).toDouble();
}

void DocumentPayment::setPrice(double price)
{
    setValue(QStringLiteral("price"), price);
}

double DocumentPayment::received() const
{
    return value(QStringLiteral("received")).toDouble();
}

void DocumentPayment::setReceived(double received)
{
    setValue(QStringLiteral("received"), received);
}

double DocumentPayment::change() const
{
    // Received 50.00 for a price of 42.50 gives 7.50; with nothing received it gives -42.50.
    return received() - price();
}

int DocumentPayment::type() const
{
    return value(QStringLiteral("type")).toInt();
}

QString DocumentPayment::reference() const
{
    return value(QStringLiteral("reference")).toString();
}

void DocumentPayment::setReference(const QString &reference)
{
    setValue(QStringLiteral("reference"), reference.isEmpty() ? QVariant() : QVariant(reference));
}

QDateTime DocumentPayment::dueDate() const
{
    return value(QStringLiteral("due_date")).toDateTime();
}

void DocumentPayment::setDueDate(const QDateTime &dueDate)
{
    setValue(QStringLiteral("due_date"), dueDate.isValid() ? QVariant(dueDate) : QVariant());
}

void DocumentPayment::setGuarantorId(int id)
{
    // Id 0 stands for no guarantor and is stored as null, which guarantor() reads back as 0.
    setValue(QStringLiteral("guarantor_id"), id == 0 ? QVariant() : QVariant(id));
}

void DocumentPayment::setTerminalId(int id)
{
    setValue(QStringLiteral("terminal_id"), id == 0 ? QVariant() : QVariant(id));
}

void DocumentPayment::setPaymentType(const PaymentType *type)
{
    if (!type) {
        // Without a type the payment keeps the one it had.
        qWarning() << "Placanje (dokument): vrsta placanja nije zadata";
        return;
    }
    setValue(QStringLiteral("payment_type_remote_id"), type->remoteId());
    setValue(QStringLiteral("payment_type_id"), type->id());
    // type() answers from this copy, while paymentType() looks up the current type row by its id.
    setValue(QStringLiteral("type"), type->fiscalType());
}

PaymentType *DocumentPayment::paymentType() const
{
    const int id = value(QStringLiteral("payment_type_id")).toInt();
    return id == 0 ? nullptr : PaymentTypeModel::instance()->type(id);
}

PaymentTerminal *DocumentPayment::terminal() const
{
    const int id = value(QStringLiteral("terminal_id")).toInt();
    return id == 0 ? nullptr : PaymentTerminalModel::instance()->terminal(id);
}

Subject *DocumentPayment::guarantor() const
{
    const int id = value(QStringLiteral("guarantor_id")).toInt();
    if (id == 0)
        return nullptr;
    // An id the model does not know gives null here, the same as no guarantor.
    return static_cast<Subject *>(SubjectModel::instance()->rowsById.value(id));
}

bool DocumentPayment::isValid() const
{
    const PaymentType *type = paymentType();
    if (!type)
        return true;
    // Each flag set on the type adds a requirement, and one unmet is enough to fail. With
    // reference and terminal both required, a filled reference leaves valid true, and a terminal
    // id unknown to the model then makes it false.
    bool valid = true;
    if (type->flag(QStringLiteral("reference")))
        valid = !reference().isEmpty();
    if (type->flag(QStringLiteral("terminal")) && !terminal())
        valid = false;
    if (type->flag(QStringLiteral("guarantor")) && !guarantor())
        valid = false;
    return valid;
}

bool DocumentPayment::hasErrors()
{
    return !isValid();
}

QDebug operator<<(QDebug debug, const DocumentPayment *payment)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Placanje (dokument): " << (payment ? payment->id() : 0);
    return debug;
}
