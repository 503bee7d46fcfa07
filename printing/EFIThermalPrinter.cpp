/*
 * Builds a whole receipt or period report as one ESC/POS byte string and hands it to ReceiptOutput
 * only when it is complete. print and sumReport take the same path: clear the mirror document,
 * load the codec, reset, then header, body, footer and drawer command, and last the confirmation
 * and the write. The cmd calls fill the preview as they run, so their order matters as much as the
 * order of the bytes. The constructor composes the report statements once, and the sections read
 * their result columns by position.
 */
#include "EFIThermalPrinter.h"

#include "CashFlowModel.h"
#include "Contact.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentType.h"
#include "Fiscal.h"
#include "Fiscalizer.h"
#include "PaymentSumModel.h"
#include "PaymentType.h"
#include "ReceiptLayout.h"
#include "ReceiptOutput.h"
#include "Subject.h"
#include "SqlQuery.h"
#include "StoredTime.h"
#include "SubjectModel.h"
#include "TaxSumModel.h"
#include "TimeSource.h"
#include "User.h"

#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>

using namespace ReceiptLayout;

namespace {

// The fiscalizer's codes are read by property name: the e-fiscal front
// that carries them builds after the printers' interface.
QString fiscalizerText(Fiscalizer *fiscalizer, const char *name)
{
    // Without a fiscalizer, or for a property it does not have, the text is empty, so callers need
    // no check of their own.
    return fiscalizer ? fiscalizer->property(name).toString() : QString();
}

// Gives null when there is no subject model. The cast relies on the rows of SubjectModel being
// Subject objects.
Subject *subjectById(int id)
{
    SubjectModel *model = SubjectModel::instance();
    return model ? static_cast<Subject *>(model->rowsById.value(id)) : nullptr;
}

// An empty value is turned away before the search, so a code that is not set cannot match a
// subject whose own column is empty.
Subject *subjectBy(const QString &column, const QString &value)
{
    SubjectModel *model = SubjectModel::instance();
    return model && !value.isEmpty() ? model->find(column, value) : nullptr;
}

} // namespace

namespace {
// The period, store and status filter every report query shares.
const char *reportFilter = "where 1 = 1 AND (d.issue_date >= :minDate or :minDate IS NULL) AND (d.issue_date < "
                           ":maxDate or :maxDate IS NULL)";
} // namespace

// Composes the report statements from shared pieces. They all take :minDate, :maxDate and :homeId,
// the set that bindValues binds. The period includes its start and excludes its end, a NULL bound
// leaves that side open, and a :homeId of 0 takes in every supplier. The sections address columns
// by number, so a change in a select list must be carried into the section that reads it.
EFIThermalPrinter::EFIThermalPrinter(QObject *parent)
    : TicketPrinter(parent)
{
    const QString where = QLatin1String(reportFilter);
    // The two sums, and the joins they need, for statements that count money by item. An exempt
    // line has its tax taken out of the turnover and adds nothing to the tax: 2 x 10 with a
    // discount of 1 and a tax of 3 gives 16 and 0, while the same line without an exemption gives
    // 19 and 3. The text ends after a join, so callers can add further joins before the where
    // clause.
    const QString lines = QStringLiteral(
        "sum(di.quantity*di.price - di.discount - (CASE WHEN di.tax_exempt_id IS NULL THEN 0 ELSE di.tax_amount END)) "
        "as Promet, sum( CASE WHEN di.tax_exempt_id IS NULL then tax_amount ELSE 0 END) as Porez from document_item di "
        "left join document d on d.id = di.document_id left JOIN document_type dt ON dt.id = d.type_id ");
    // Gaps are the length of the number range less the documents found in it: numbers 5 to 10 held
    // by four documents give 10 - 5 + 1 - 4 = 2 missing.
    numberRangeQuery = QStringLiteral("select min(d.number) as Prvi, max(d.number) as Poslednji, max(d.number) - "
                                      "min(d.number) + 1 - count(d.id) as Preskočeno from document d left JOIN "
                                      "document_type dt ON dt.id = d.type_id  ")
        + where + QStringLiteral("  AND ((d.supplier_id = :homeId)  OR ((:homeId=0)) )  AND (dt.fiscal = 3) AND d.status = 'ok' ");
    // Picks the receipts that have a signature but no code yet. The signature test also drops
    // documents without a fiscal row, which the left join would otherwise keep. Items multiply the
    // rows, hence the distinct count of documents.
    offlineQuery = QStringLiteral("select 'Nefiskalizovani (offline)' as Vrsta, count(distinct d.id) as BrojRačuna, ")
        + lines + QStringLiteral("left JOIN fiscal f ON f.document_id = d.id ") + where
        + QStringLiteral("  AND ((d.supplier_id = :homeId)  OR ((:homeId=0)) )  AND (dt.fiscal = 3) AND d.status = "
                         "'ok' AND f.code is null and f.signature is not null");
    // The left join on the option keeps documents that have none; they form a group of their own
    // with an empty option name.
    turnoverQuery = QStringLiteral("select dt.id, dt.name as Vrsta, dop.id, dop.name as Pravdanje, count(distinct d.id) "
                                   "as BrojRačuna, ")
        + lines + QStringLiteral("left JOIN document_option dop ON dop.id = d.document_option_id ") + where
        + QStringLiteral(" AND ((d.supplier_id = :homeId)  OR ((:homeId=0)) ) AND (dt.fiscal = 3) AND d.status = 'ok' "
                         "group by dt.id, dop.id, dt.name, dop.name order by dt.id, dop.id");
    // Grouping by the sign of the discount as well keeps granted and reversed discounts in
    // separate rows, so they do not cancel each other out within one type and option.
    discountQuery = QStringLiteral("select dt.name as Vrsta, dop.name as Pravdanje, count(distinct d.id) as "
                                   "BrojDokumenata, sum(di.discount) as Popusti from document_item di left join "
                                   "document d on d.id = di.document_id left JOIN document_type dt ON dt.id = "
                                   "d.type_id left JOIN document_option dop ON dop.id = d.document_option_id ")
        + where
        + QStringLiteral(" AND ((d.supplier_id = :homeId)  OR ((:homeId=0)) ) AND (dt.fiscal = 3) AND d.status = 'ok' "
                         "AND di.discount != 0 group by dt.id, dop.id, dt.name, dop.name, case when di.discount >= 0 "
                         "then 'Odobren popust' ELSE 'Storniran popust' end order by dt.id, dop.id");
    // This statement is owned by CashFlowModel; cashSection relies on its column 0 being a label
    // and column 1 an amount.
    cashQuery = CashFlowModel::statement();
}

// Delegates, so that an object created without a parent has its report statements too.
EFIThermalPrinter::EFIThermalPrinter()
    : EFIThermalPrinter(nullptr)
{
}

EFIThermalPrinter::~EFIThermalPrinter() = default;

// A file that exists but cannot be read as an image also gives an empty result, which callers can
// append without harm.
QByteArray EFIThermalPrinter::pictureData(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QByteArray();
    const QImage source(path);
    if (source.isNull() || source.width() <= 0)
        return QByteArray();
    // The height follows the width in proportion. Fast scaling picks existing pixels instead of
    // blending them, so no new grey shades appear at the edges.
    const QImage scaled = source.scaledToWidth(pixelWidth(), Qt::FastTransformation);
    QImage paper(scaled.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, scaled);
    // Painting has to be finished before the image is read for conversion.
    painter.end();
    return cmdImage(paper);
}

// Starts every print. A company or store passed in is used as it is; a null one is looked up by
// the code the fiscalizer carries, which is how sumReport gets its header. Without a fiscalizer
// the result is empty, even when both subjects are given.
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
    // A missing company does not stop the print: it is logged and a row of exclamation marks takes
    // the place of its three lines. A missing store is only logged.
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
        // The store name stands out in bold at a greater height; both settings are undone before
        // the address, as they would otherwise last for the text that follows.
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

// Ends every print with operator, time, software, picture and cut. A null user leaves the operator
// lines out, and a missing fiscalizer the software line.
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
        // The 20 columns kept free hold the label of 10, a space and up to 9 characters of the tax
        // number. On 32 columns a name of up to 11 characters stays on the line; one of 12 to 22
        // moves to the next, indented by 10 to stand under the number; a longer one is given the
        // full width without an indent.
        if (name.size() + 20 < w)
            text += " " + name;
        else
            text += "\n" + (name.size() < w - 9 ? QString(10, ' ') + name : right(name, w));
        out += cmdText(text + "\n");
    }

    out += cmdText(QStringLiteral("Štampano: ") + TimeSource::now().toString(Qt::ISODate) + "\n");

    if (fiscalizer) {
        QString text = QStringLiteral("Softver:  ") + fiscalizerText(fiscalizer, "software");
        // On narrow paper the link goes to a line of its own. These 9 spaces and the one added
        // next put it in column 10, under the software code.
        if (w <= 36)
            text += QStringLiteral("\n         ");
        text += " " + productLink() + "\n";
        out += cmdText(text);
    }

    out += pictureData(footerPicturePath());
    // Feeds the paper so that the last printed lines are past the cutter before the cut.
    out += cmdText(QStringLiteral("\n\n\n"));
    out += cmdCut(true);
    return out;
}

QByteArray EFIThermalPrinter::footerData()
{
    return footerData(nullptr);
}

// Binds the three shared placeholders and also executes, so the query must already be prepared
// with them and the caller must not run it again. A failure is only logged: the caller gets no
// result and sees a query without rows.
void EFIThermalPrinter::bindValues(QSqlQuery *qry, QDateTime start, QDateTime stop, int homeId)
{
    qDebug() << "Filtriranje " << start << stop << homeId;
    qry->bindValue(QStringLiteral(":minDate"), StoredTime::bound(qry->driver(), start));
    qry->bindValue(QStringLiteral(":maxDate"), StoredTime::bound(qry->driver(), stop));
    qry->bindValue(QStringLiteral(":homeId"), homeId);
    if (!qry->exec())
        qWarning() << "Greska filtriranja " << qry->lastError().text() << qry->executedQuery();
}

// Prints the item lines and, in the same pass, gathers the sums for the discount summary and the
// tax table below them. Tax is grouped by rate together with exemption code, and the three maps
// always hold the same keys.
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
        // The key is text, so the table comes out in text order: a rate of 21 is listed before one
        // of 7.
        const QString key = fixed(line->taxPercent()) + " " + line->taxExemptCode();
        if (!rates.contains(key)) {
            // An exempt group prints a rate of 0, while its key keeps the nominal rate. Lines
            // exempt from different rates therefore stay in separate rows.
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
            // The discount is shown as a share of the line's amount: 5 on 50 prints as (-10%).
            q += general2(percentOf(line->discount(), line->amount())) + "%)";
        }
        const QString t = fixed(line->total());
        // The gap takes up what the two texts leave, which puts the total at the right edge: on 42
        // columns, 18 characters on the left and 5 on the right leave 19 spaces.
        out += cmdText(q + run(w - q.size() - t.size(), ' ') + t + "\n");
    }

    if (!isZero(discounts)) {
        out += cmdText(run(w, '.') + "\n");
        // The grand total is already net of discounts, so adding them back gives the sum before
        // them: 45 with discounts of 5 shows 50.00 and -5.00.
        for (const auto &[label, value] : {qMakePair(QStringLiteral("Bez popusta:"), discounts + grandTotal),
                                           qMakePair(QStringLiteral("Popust:"), -discounts)}) {
            QByteArray bytes = cmdText(label);
            // The label is padded after encoding, to all but the last 10 columns, which the
            // right-aligned value fills.
            if (bytes.size() < w - 10)
                bytes += QByteArray(w - 10 - bytes.size(), ' ');
            out += bytes + cmdText(right(fixed(value), 10) + "\n");
        }
    }
    out += cmdText(run(w, '-') + "\n");
    // The texts take 12 and 15 columns, so a gap of w - 27 fills the line exactly.
    out += cmdText("Stopa  EX.  " + run(w - 27, ' ') + "Porez    Promet\n");
    double taxSum = 0;
    for (auto it = rates.cbegin(); it != rates.cend(); ++it) {
        const QString key = it.key();
        const QString s = " " + fixed(taxes.value(key));
        // The exemption code is whatever follows the first space of the key; it is empty for a
        // group without one.
        const QString code = key.mid(key.indexOf(' ') + 1);
        // The columns add up to the paper width: 7 for the rate with its sign and space, w - 17
        // shared by code and tax, and 10 for the turnover. Passing the length of s to fitted
        // reserves its room, so a long code gives way to the tax amount.
        out += cmdText(right(fixed(it.value()), 5) + "% " + fitted(code, w - 17, s.size()) + s
                       + right(fixed(bases.value(key) + taxes.value(key)), 10) + "\n");
        taxSum += taxes.value(key);
    }
    out += cmdText(run(w, '.') + "\n");
    out += cmdText(left(QStringLiteral("Ukupno:"), w - 20) + right(fixed(taxSum), 10) + right(fixed(grandTotal), 10) + "\n");
    out += cmdText(run(w, '-') + "\n");
    return out;
}

// Prints one document; a null one is ignored. Most parts are optional and left out when the
// document has no data for them, so the layout must not count on a fixed number of lines.
void EFIThermalPrinter::print(Document *document, bool silent)
{
    if (!document)
        return;
    const int w = textWidth();
    // Has to come before the first command, as the commands write the preview into this document
    // and the last print would still be in it.
    mirrorDocument()->clear();
    qDebug() << objectName() << " Prepare print " << document->id();
    // Loaded before any text is encoded for the printer.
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
        // Whether change is printed depends on the change field, but the figure is price less
        // received and so comes out negative: 8 paid with 10 shows -2.00. The label takes the 10
        // columns subtracted from the gap.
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
    // The smaller font is chosen after the QR code and is not switched back, so the fiscal codes
    // and the footer both use it. The reset that opens the next print clears it.
    if (fontB())
        out += cmdFont(1);
    const QString number = fiscal ? fiscal->number() : QString();
    const double amount = fiscal ? fiscal->amount() : 0.0;
    // The fiscal number is preferred, and the amount is a fallback for receipts without one. With
    // neither, both lines are left out.
    if (!number.isEmpty()) {
        out += cmdText("\nBROJ: " + number);
    } else if (!isZero(amount)) {
        out += cmdBold(true) + cmdText("\nIznos: " + fixed(amount)) + cmdBold(false);
    }
    const QString signature = fiscal ? fiscal->signature() : QString();
    const QString code = fiscal ? fiscal->code() : QString();
    // A signature selects the pair of codes, and the second stays blank while the receipt has not
    // been given its code. Without a signature only the code is shown, or the notice that the
    // receipt is not fiscalized.
    if (!signature.isEmpty())
        out += cmdText("\nIKOF: " + signature + "\nJIKR: " + code + "\n");
    else
        out += cmdText("\nFCDC: " + (code.isEmpty() ? QStringLiteral("NIJE FISKALIZOVAN") : code) + "\n");

    out += footerData(subjectById(document->userId()));
    // The drawer command is part of the same bytes, so a print that is declined below does not
    // open the drawer.
    out += cmdDrawer();

    // A silent print never asks, because the left operand ends the test first.
    if (!silent && !ReceiptOutput::confirmed(this, QStringLiteral("Fiskalni račun")))
        return;
    ReceiptOutput::write(this, out, document->code());
}

// ------------------------------------------------------------ summary report

QByteArray EFIThermalPrinter::sectionHead(const QString &title)
{
    // One statement per command: each one also writes the preview, in order.
    QByteArray out = cmdText(title);
    // The title has to bring its own line break, or these dots would continue its line.
    out += cmdText(run(textWidth(), '.') + "\n");
    return out;
}

QByteArray EFIThermalPrinter::sectionEnd()
{
    return cmdText(run(textWidth(), '-') + "\n");
}

namespace {
// Runs one report statement on the default connection; a failure shows
// only as bindValues' warning and gives no rows.
class ReportRows
{
public:
    // The order is fixed: prepare, then bind and execute through bindValues, then hand the
    // executed query to the model. The id 0 makes each report cover all suppliers. The printer is
    // used only here and is not kept.
    ReportRows(EFIThermalPrinter *printer, const QString &statement, const QDateTime &from, const QDateTime &to)
        : m_query(sqlQuery())
    {
        m_query.prepare(statement);
        printer->bindValues(&m_query, from, to, 0);
        m_model.setQuery(m_query);
    }
    int count() const { return m_model.rowCount(); }
    // A cell outside the result is an invalid value, which reads as 0 or as empty text.
    QVariant cell(int row, int column) const { return m_model.index(row, column).data(); }

private:
    QSqlQuery m_query;
    QSqlQueryModel m_model;
};
} // namespace

QByteArray EFIThermalPrinter::numberRangeSection(const QDateTime &from, const QDateTime &to)
{
    ReportRows rows(this, numberRangeQuery, from, to);
    QByteArray out;
    if (rows.count() == 0) {
        out += cmdText(QStringLiteral("Bez prodaje u zadatom periodu\n"));
    } else {
        // Columns 0 and 1 are the lowest and highest number, column 2 the count of gaps computed
        // by the statement.
        out += cmdText("Dokumenti " + rows.cell(0, 0).toString() + " - " + rows.cell(0, 1).toString());
        const int missing = rows.cell(0, 2).toInt();
        if (missing != 0) {
            out += cmdBold(true);
            out += cmdText("\nNedostaje " + rows.cell(0, 2).toString() + " dokumenata");
            out += cmdBold(false);
        }
        out += cmdText(QStringLiteral("\n"));
    }
    out += sectionEnd();
    return out;
}

QByteArray EFIThermalPrinter::offlineSection(const QDateTime &from, const QDateTime &to)
{
    ReportRows rows(this, offlineQuery, from, to);
    QByteArray out;
    // The statement has no grouping, so it gives one row even when nothing matches, with a count
    // of 0. The sums are NULL then and are read only for a count other than 0.
    const int count = rows.count() > 0 ? rows.cell(0, 1).toInt() : 0;
    if (count != 0) {
        out += cmdBold(true);
        out += cmdText("Nefiskalizovanih računa: " + QString::number(count) + "\n");
        out += cmdBold(false);
        out += cmdText("Porez: " + fixed(rows.cell(0, 3).toDouble()) + ", Promet: " + fixed(rows.cell(0, 2).toDouble())
                       + "\n");
    } else {
        out += cmdText(QStringLiteral("Svi računi su fiskalizovani\n"));
    }
    out += sectionEnd();
    return out;
}

// One row for each document type and option. The line is 5 columns of count, w - 15 shared by
// label and tax, and 10 of turnover, which together make w.
QByteArray EFIThermalPrinter::turnoverSection(const QDateTime &from, const QDateTime &to)
{
    const int w = textWidth();
    ReportRows rows(this, turnoverQuery, from, to);
    QByteArray out = sectionHead(QStringLiteral("Promet po vrsti dokumenta\n"));
    out += cmdText("Broj Vrsta" + run(w - 30, ' ') + "     Porez    Promet\n");
    double taxSum = 0;
    double turnoverSum = 0;
    for (int row = 0; row < rows.count(); ++row) {
        // The statement selects turnover before tax, while the paper shows tax first; hence column
        // 6 is read ahead of column 5.
        const double tax = rows.cell(row, 6).toDouble();
        const double turnover = rows.cell(row, 5).toDouble();
        const QString label = rows.cell(row, 1).toString() + " " + rows.cell(row, 3).toString();
        const QString s = " " + fixed(tax);
        out += cmdText(left(QString::number(rows.cell(row, 4).toInt()), 5) + fitted(label, w - 15, s.size()) + s
                       + right(fixed(turnover), 10) + "\n");
        taxSum += tax;
        turnoverSum += turnover;
    }
    out += cmdText(run(w, '.') + "\n");
    out += cmdBold(true);
    out += cmdText(left(QStringLiteral("Ukupno:"), w - 20) + right(fixed(taxSum), 10) + right(fixed(turnoverSum), 10)
                   + "\n");
    out += cmdBold(false);
    out += sectionEnd();
    return out;
}

QByteArray EFIThermalPrinter::discountSection(const QDateTime &from, const QDateTime &to)
{
    const int w = textWidth();
    ReportRows rows(this, discountQuery, from, to);
    QByteArray out = sectionHead(QStringLiteral("Popust po vrsti dokumenta\n"));
    out += cmdText("Broj Vrsta" + run(w - 30, ' ') + "              Popust\n");
    double sum = 0;
    for (int row = 0; row < rows.count(); ++row) {
        const double discount = rows.cell(row, 3).toDouble();
        const QString label = rows.cell(row, 0).toString() + " " + rows.cell(row, 1).toString();
        // There is no tax figure after the label here, so fitted reserves nothing and the label
        // may use all w - 15 columns.
        out += cmdText(left(QString::number(rows.cell(row, 2).toInt()), 5) + fitted(label, w - 15, 0)
                       + right(fixed(discount), 10) + "\n");
        sum += discount;
    }
    out += cmdText(run(w, '.') + "\n");
    out += cmdBold(true);
    out += cmdText(left(QStringLiteral("Popust:"), w - 10) + right(fixed(sum), 10) + "\n");
    out += cmdBold(false);
    out += sectionEnd();
    return out;
}

// Takes its rows from TaxSumModel instead of a statement of this class, but prints them in the
// same columns as the tax table of a receipt. Column 0 is the rate, 1 the exemption code, 2 the
// turnover and 3 the tax.
QByteArray EFIThermalPrinter::taxSection(const QDateTime &from, const QDateTime &to)
{
    const int w = textWidth();
    TaxSumModel taxes;
    taxes.load(from, to, 0);
    QByteArray out = sectionHead(QStringLiteral("Promet po poreskim stopama\n"));
    out += cmdText("Stopa  EX.  " + run(w - 27, ' ') + "Porez    Promet\n");
    double taxSum = 0;
    double baseSum = 0;
    for (int row = 0; row < taxes.rowCount(); ++row) {
        const double tax = taxes.index(row, 3).data().toDouble();
        const double base = taxes.index(row, 2).data().toDouble();
        const QString s = " " + fixed(tax);
        out += cmdText(right(fixed(taxes.index(row, 0).data().toDouble()), 5) + "% "
                       + fitted(taxes.index(row, 1).data().toString(), w - 17, s.size()) + s + right(fixed(base), 10)
                       + "\n");
        taxSum += tax;
        baseSum += base;
    }
    out += cmdText(run(w, '.') + "\n");
    out += cmdBold(true);
    out += cmdText(left(QStringLiteral("Ukupno:"), w - 20) + right(fixed(taxSum), 10) + right(fixed(baseSum), 10) + "\n");
    out += cmdBold(false);
    out += sectionEnd();
    return out;
}

// Uses the name in column 0 and the sum in column 2 of PaymentSumModel; column 1 is not printed.
QByteArray EFIThermalPrinter::paymentSection(const QDateTime &from, const QDateTime &to)
{
    const int w = textWidth();
    PaymentSumModel payments;
    payments.load(from, to, 0);
    QByteArray out = sectionHead(QStringLiteral("Promet po načinu plaćanja\n"));
    double sum = 0;
    for (int row = 0; row < payments.rowCount(); ++row) {
        const double total = payments.index(row, 2).data().toDouble();
        out += cmdText(left(payments.index(row, 0).data().toString(), w - 10) + right(fixed(total), 10) + "\n");
        sum += total;
    }
    const QString t = fixed(sum);
    out += cmdText(run(w, '.') + "\n");
    out += cmdBold(true);
    out += cmdFontSize(0, 1);
    // The label is 8 columns wide. The taller font leaves the width as it is, so the gap is
    // computed as for normal text.
    out += cmdText("Ukupno: " + run(w - t.size() - 8, ' ') + t + "\n");
    out += cmdBold(false);
    out += cmdFontSize(0, 0);
    out += sectionEnd();
    return out;
}

QByteArray EFIThermalPrinter::cashSection(const QDateTime &from, const QDateTime &to)
{
    const int w = textWidth();
    ReportRows rows(this, cashQuery, from, to);
    QByteArray out = sectionHead(QStringLiteral("Promet gotovine\n"));
    double sum = 0;
    for (int row = 0; row < rows.count(); ++row) {
        const double amount = rows.cell(row, 1).toDouble();
        out += cmdText(left(rows.cell(row, 0).toString(), w - 10) + right(fixed(amount), 10) + "\n");
        sum += amount;
    }
    // The drawer total is printed only when both ends fall on the same calendar day. A period that
    // crosses midnight lists its movements without a total.
    if (from.date() == to.date()) {
        out += cmdText(run(w, '.') + "\n");
        out += cmdBold(true);
        QByteArray label = cmdText(QStringLiteral("Gotovina u kasi:"));
        if (label.size() < w - 10)
            label += QByteArray(w - 10 - label.size(), ' ');
        // Label and value are separate commands on one line, as the label carries no line break.
        out += label;
        out += cmdText(right(fixed(sum), 10) + "\n");
        out += cmdBold(false);
    }
    out += sectionEnd();
    return out;
}

// Prints the sections one after another for the same period, each running its own query. Unlike
// print it has no silent mode, so it always asks before writing.
void EFIThermalPrinter::sumReport(QDateTime from, QDateTime to)
{
    mirrorDocument()->clear();
    // Settled once before the sections run, so that all of them and the printed heading use the
    // same end.
    if (!to.isValid())
        to = TimeSource::now();
    qDebug() << objectName() << " Prepare print report" << from << to;
    loadTextCodec();
    QByteArray out = cmdReset();
    // With no document to name them, company and store come from the fiscalizer's codes.
    out += headerData(nullptr, nullptr);
    out += cmdAlign(Qt::AlignLeft);
    const QString iso = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    out += cmdText(QStringLiteral("SUMARNI FISKALNI IZVJEŠTAJ\n"));
    out += cmdText(QStringLiteral("\n"));
    out += cmdText("Od: " + from.toString(iso) + "\n");
    out += cmdText("Do: " + to.toString(iso) + "\n");
    out += numberRangeSection(from, to);
    out += offlineSection(from, to);
    out += turnoverSection(from, to);
    out += discountSection(from, to);
    out += taxSection(from, to);
    out += paymentSection(from, to);
    out += cashSection(from, to);
    User *user = User::current();
    // The signed-in user's id is looked up among the subjects; with nobody signed in the operator
    // lines are left out.
    out += footerData(user ? subjectById(user->id()) : nullptr);
    out += cmdDrawer();
    if (!ReceiptOutput::confirmed(this, QStringLiteral("Fiskalni izvještaj")))
        return;
    ReceiptOutput::write(this, out, QStringLiteral("Fiskalni izvještaj"));
}
