#include "EFIThermalPrinter.h"

#include "Contact.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentType.h"
#include "Fiscal.h"
#include "Fiscalizer.h"
#include "PaymentType.h"
#include "ReceiptLayout.h"
#include "ReceiptOutput.h"
#include "Subject.h"
#include "SubjectModel.h"
#include "TimeSource.h"

#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>

using namespace ReceiptLayout;

namespace {

// The fiscalizer's codes are read by property name: the e-fiscal front
// that carries them builds after the printers' interface.
QString fiscalizerText(Fiscalizer *fiscalizer, const char *name)
{
    return fiscalizer ? fiscalizer->property(name).toString() : QString();
}

Subject *subjectById(int id)
{
    SubjectModel *model = SubjectModel::instance();
    return model ? static_cast<Subject *>(model->rowsById.value(id)) : nullptr;
}

Subject *subjectBy(const QString &column, const QString &value)
{
    SubjectModel *model = SubjectModel::instance();
    return model && !value.isEmpty() ? model->find(column, value) : nullptr;
}

} // namespace

EFIThermalPrinter::EFIThermalPrinter(QObject *parent)
    : TicketPrinter(parent)
{
}

EFIThermalPrinter::EFIThermalPrinter()
    : TicketPrinter(nullptr)
{
}

EFIThermalPrinter::~EFIThermalPrinter() = default;

QByteArray EFIThermalPrinter::pictureData(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QByteArray();
    const QImage source(path);
    if (source.isNull() || source.width() <= 0)
        return QByteArray();
    const QImage scaled = source.scaledToWidth(pixelWidth(), Qt::FastTransformation);
    QImage paper(scaled.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, scaled);
    painter.end();
    return cmdImage(paper);
}

QByteArray EFIThermalPrinter::headerData(Subject *company, Subject *store)
{
    Fiscalizer *fiscalizer = Fiscalizer::instance();
    if (!fiscalizer)
        return QByteArray();

    QByteArray out = cmdAlign(Qt::AlignCenter);
    const QByteArray picture = pictureData(headerPicturePath());
    if (!picture.isEmpty())
        out += cmdAlign(Qt::AlignCenter) + picture;

    const QString companyCode = fiscalizerText(fiscalizer, "company");
    const QString storeCode = fiscalizerText(fiscalizer, "store");
    if (!company)
        company = subjectBy(QStringLiteral("code"), companyCode);
    if (!company) {
        qCritical() << objectName() << "Štampa zaglavlja - Nije pronađeno preduzeće " << companyCode;
        out += cmdText(QStringLiteral("!!!!!!!!\n"));
    } else {
        out += cmdText(company->name() + "\n");
        out += cmdText(company->address() + "\n");
        out += cmdText(company->code() + "\n");
    }

    if (!store)
        store = subjectBy(QStringLiteral("vat"), storeCode);
    if (!store) {
        qCritical() << objectName() << "Štampa zaglavlja - Nije postavljen magacin " << storeCode;
    } else {
        out += cmdBold(true) + cmdFontSize(0, 1);
        out += cmdText(store->name() + "\n");
        out += cmdFontSize(0, 0) + cmdBold(false);
        out += cmdText(store->address() + "\n");
    }

    out += cmdText(QStringLiteral("PJ/ENU: "));
    out += (storeCode + "/" + fiscalizerText(fiscalizer, "device")).toUtf8();
    out += cmdText(QStringLiteral("\n"));
    out += cmdText(QStringLiteral("\n"));
    return out;
}

QByteArray EFIThermalPrinter::footerData(Subject *user)
{
    const int w = textWidth();
    QByteArray out = cmdAlign(Qt::AlignLeft);
    Fiscalizer *fiscalizer = Fiscalizer::instance();
    if (!fiscalizer)
        qCritical() << objectName() << "EFI nije pronađen";

    if (user) {
        const QString name = user->name();
        QString text = QStringLiteral("Operater: ") + user->vat();
        if (name.size() + 20 < w)
            text += " " + name;
        else
            text += "\n" + (name.size() < w - 9 ? QString(10, ' ') + name : right(name, w));
        out += cmdText(text + "\n");
    }

    out += cmdText(QStringLiteral("Štampano: ") + TimeSource::now().toString(Qt::ISODate) + "\n");

    if (fiscalizer) {
        QString text = QStringLiteral("Softver:  ") + fiscalizerText(fiscalizer, "software");
        if (w <= 36)
            text += QStringLiteral("\n         ");
        text += " " + productLink() + "\n";
        out += cmdText(text);
    }

    out += pictureData(footerPicturePath());
    out += cmdText(QStringLiteral("\n\n\n"));
    out += cmdCut(true);
    return out;
}

QByteArray EFIThermalPrinter::footerData()
{
    return footerData(nullptr);
}

void EFIThermalPrinter::bindValues(QSqlQuery *qry, QDateTime start, QDateTime stop, int homeId)
{
    qDebug() << "Filtriranje " << start << stop << homeId;
    qry->bindValue(QStringLiteral(":minDate"), start);
    qry->bindValue(QStringLiteral(":maxDate"), stop);
    qry->bindValue(QStringLiteral(":homeId"), homeId);
    if (!qry->exec())
        qWarning() << "Greska filtriranja " << qry->lastError().text() << qry->executedQuery();
}

QByteArray EFIThermalPrinter::linesBlock(Document *document)
{
    const int w = textWidth();
    DocumentItemModel *lines = document->documentItemModel();
    QByteArray out = cmdText(run(w, '-') + "\n");

    double discounts = 0;
    double grandTotal = 0;
    QMap<QString, double> rates;
    QMap<QString, double> bases;
    QMap<QString, double> taxes;
    for (int i = 0; i < lines->rowCount(); ++i) {
        DocumentItem *line = lines->at(i);
        if (!line)
            continue;
        discounts += line->discount();
        const QString key = fixed(line->taxPercent()) + " " + line->taxExemptCode();
        if (!rates.contains(key)) {
            rates.insert(key, line->taxExemptId() != 0 ? 0.0 : line->taxPercent());
            bases.insert(key, 0.0);
            taxes.insert(key, 0.0);
        }
        bases[key] += line->taxBase();
        taxes[key] += line->taxAmount();
        grandTotal += line->taxAmount() + line->taxBase();

        out += cmdText(line->description() + "\n");
        QString q = " " + fixed(line->quantity(), 3) + " x " + fixed(line->unitPrice());
        if (!isZero(line->discount())) {
            // A line without an amount has no share to show: 0, never inf.
            q += line->discount() > 0 ? QStringLiteral(" (-") : QStringLiteral("(+");
            q += general2(percentOf(line->discount(), line->amount())) + "%)";
        }
        const QString t = fixed(line->total());
        out += cmdText(q + run(w - q.size() - t.size(), ' ') + t + "\n");
    }

    if (!isZero(discounts)) {
        out += cmdText(run(w, '.') + "\n");
        for (const auto &[label, value] : {qMakePair(QStringLiteral("Bez popusta:"), discounts + grandTotal),
                                           qMakePair(QStringLiteral("Popust:"), -discounts)}) {
            QByteArray bytes = cmdText(label);
            if (bytes.size() < w - 10)
                bytes += QByteArray(w - 10 - bytes.size(), ' ');
            out += bytes + cmdText(right(fixed(value), 10) + "\n");
        }
    }
    out += cmdText(run(w, '-') + "\n");
    out += cmdText("Stopa  EX.  " + run(w - 27, ' ') + "Porez    Promet\n");
    double taxSum = 0;
    for (auto it = rates.cbegin(); it != rates.cend(); ++it) {
        const QString key = it.key();
        const QString s = " " + fixed(taxes.value(key));
        const QString code = key.mid(key.indexOf(' ') + 1);
        out += cmdText(right(fixed(it.value()), 5) + "% " + fitted(code, w - 17, s.size()) + s
                       + right(fixed(bases.value(key) + taxes.value(key)), 10) + "\n");
        taxSum += taxes.value(key);
    }
    out += cmdText(run(w, '.') + "\n");
    out += cmdText(left(QStringLiteral("Ukupno:"), w - 20) + right(fixed(taxSum), 10) + right(fixed(grandTotal), 10) + "\n");
    out += cmdText(run(w, '-') + "\n");
    return out;
}

void EFIThermalPrinter::print(Document *document, bool silent)
{
    if (!document)
        return;
    const int w = textWidth();
    mirrorDocument()->clear();
    qDebug() << objectName() << " Prepare print " << document->id();
    loadTextCodec();

    QByteArray out = cmdReset();
    out += headerData(document->company(), document->supplier());
    qDebug() << objectName() << " Header created " << document->id();
    out += cmdAlign(Qt::AlignLeft);

    const QString typeName = document->documentType() ? document->documentType()->name() : QString();
    out += cmdText(typeName + ": " + document->code() + "\n");
    out += cmdText("Datum: " + document->issueDate().toString(Qt::ISODate) + "\n");
    if (Subject *customer = document->customer()) {
        out += cmdText("Kupac: " + customer->name() + "\n");
        out += cmdText("PIB kupca: " + customer->code() + "\n");
    }
    if (document->contact() && !document->contact()->name().isEmpty())
        out += cmdText("Preuzeo: " + document->contact()->name() + "\n");

    if (document->documentItemModel()->rowCount() > 0)
        out += linesBlock(document);

    DocumentPaymentModel *payments = document->documentPaymentModel();
    for (int i = 0; i < payments->rowCount(); ++i) {
        DocumentPayment *payment = payments->at(i);
        if (!payment)
            continue;
        // A payment whose kind is gone still shows its amount.
        const QString kind = payment->paymentType() ? payment->paymentType()->name() : tr("Plaćanje");
        const QString p = kind + ": ";
        const QString r = fixed(payment->received());
        out += cmdText(p + run(w - p.size() - r.size(), ' ') + r + "\n");
        if (!isZero(payment->change())) {
            const QString c = fixed(payment->price() - payment->received());
            out += cmdText(" - KUSUR: " + run(w - 10 - c.size(), ' ') + c + "\n");
        }
    }

    out += cmdBold(true) + cmdFontSize(0, 1);
    if (!isZero(document->total())) {
        const QString t = fixed(document->total());
        out += cmdText("Ukupno: " + run(w - t.size() - 8, ' ') + t + "\n");
    }
    out += cmdFontSize(0, 0) + cmdBold(false);
    out += cmdText(run(w, '-') + "\n");

    out += cmdAlign(Qt::AlignLeft);
    Fiscal *fiscal = document->fiscal();
    const QString url = fiscal ? fiscal->url() : QString();
    if (!url.isEmpty())
        out += cmdQRCode(url);
    if (fontB())
        out += cmdFont(1);
    const QString number = fiscal ? fiscal->number() : QString();
    const double amount = fiscal ? fiscal->amount() : 0.0;
    if (!number.isEmpty()) {
        out += cmdText("\nBROJ: " + number);
    } else if (!isZero(amount)) {
        out += cmdBold(true) + cmdText("\nIznos: " + fixed(amount)) + cmdBold(false);
    }
    const QString signature = fiscal ? fiscal->signature() : QString();
    const QString code = fiscal ? fiscal->code() : QString();
    if (!signature.isEmpty())
        out += cmdText("\nIKOF: " + signature + "\nJIKR: " + code + "\n");
    else
        out += cmdText("\nFCDC: " + (code.isEmpty() ? QStringLiteral("NIJE FISKALIZOVAN") : code) + "\n");

    out += footerData(subjectById(document->userId()));
    out += cmdDrawer();

    if (!silent && !ReceiptOutput::confirmed(this, QStringLiteral("Fiskalni račun")))
        return;
    ReceiptOutput::write(this, out, document->code());
}
