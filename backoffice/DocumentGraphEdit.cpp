#include "DocumentGraphEdit.h"

#include "DocumentGraph.h"
#include "Fiscalizer.h"
#include "JSONArrayTableModel.h"
#include "JSONSelector.h"
#include "MultiInputDialog.h"
#include "NumpadLineEdit.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QDebug>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QStringListModel>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QString numberHelp()
{
    return DocumentGraphEdit::tr("Unesite broj računa u nekom od sledećih formata:\n\nbroj\nbroj/godina\n"
                                 "magacin/broj/godina\nmagacin/broj/godina/kasa\n\n(za vrijednosti magacin i kasa "
                                 "unijeti odgovarajuće fiskalne kodove)");
}

QString buyerFieldHelp()
{
    const QString indent(21, QLatin1Char(' '));
    QString text = QStringLiteral("Unijeti polje u formatu šifra:broj\n");
    for (const char *line : {"20:Број СНПДВ", "21:Број ЛНПДВ", "30:Број ППО-ПДВ", "31:Број ЗППО-ПДВ", "32:Број МППО-ПДВ",
                             "33:Број ИППО-ПДВ", "50:Број корпорацијске картице (плаћанје ваучер)",
                             "60:ддммгггг_ддммгггг (Временси период за рефундацију промета на корпорацијским картицама)"})
        text += QStringLiteral("\n") + indent + QString::fromUtf8(line);
    return text + QStringLiteral("\n") + indent;
}
} // namespace

DocumentGraphEdit::DocumentGraphEdit(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Reference dokumenta"));
    auto *layout = new QVBoxLayout(this);
    m_idLabel = label(this, "idLabel", QString());
    m_idLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_idLabel);
    auto *parentLabel = label(this, "parentLabel", tr("Tekući dokument"));
    layout->addWidget(parentLabel);
    m_parentEdit = new QLineEdit(this);
    m_parentEdit->setObjectName(QStringLiteral("parentEdit"));
    m_parentEdit->setReadOnly(true);
    layout->addWidget(m_parentEdit);
    auto *childLabel = label(this, "childLabel", tr("Povezani dokument"));
    layout->addWidget(childLabel);
    m_childEdit = new QLineEdit(this);
    m_childEdit->setObjectName(QStringLiteral("childEdit"));
    m_childEdit->setReadOnly(true);
    layout->addWidget(m_childEdit);
    layout->addWidget(label(this, "layerLabel", tr("Vrsta reference")));
    m_layerCombo = new QComboBox(this);
    m_layerCombo->setObjectName(QStringLiteral("layerCombo"));
    layout->addWidget(m_layerCombo);
    m_nameLabel = label(this, "nameLabel", tr("Opis"));
    layout->addWidget(m_nameLabel);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    layout->addWidget(m_nameEdit);
    layout->addWidget(label(this, "wightLabel", tr("Iznos")));
    m_weightEdit = new NumpadLineEdit(this);
    m_weightEdit->setObjectName(QStringLiteral("weightEdit"));
    layout->addWidget(m_weightEdit);
    layout->addWidget(label(this, "versionLabel", tr("Datum")));
    m_versionDate = new QDateTimeEdit(this);
    m_versionDate->setObjectName(QStringLiteral("versionDate"));
    m_versionDate->setCalendarPopup(true);
    m_versionDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    layout->addWidget(m_versionDate);
    layout->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &DocumentGraphEdit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DocumentGraphEdit::reject);
    layout->addWidget(buttons);
    QMetaObject::connectSlotsByName(this);

    // The date is held as 64-bit seconds: a 32-bit count ends in 2038.
    connect(m_versionDate, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime &date) { m_version = date.toSecsSinceEpoch(); });

    const QLocale::Country country = QLocale().country();
    const bool serbia = country == QLocale::Serbia;
    const bool montenegro = country == QLocale::Montenegro;
    const auto add = [this](const char *key, const QString &text, const QString &caption, const QString &tip) {
        m_keys << QLatin1String(key);
        m_texts << text;
        m_captions << caption;
        m_toolTips << tip;
    };
    if (serbia) {
        add("advance-date", tr("Referenca na raniji avans"), tr("Referenca na raniji avans"),
            tr("Unijeti datum referentnog računa"));
        add("duplicate", tr("Referenca na kopirani račun"), tr("Referenca na kopirani račun"),
            tr("Unijeti datum referentnog računa"));
        add("comment", tr("Komentar na kraju računa"), tr("Komentar na kraju računa"),
            tr("Koristi se kod realizacije avansa za poziv na poslednji avansni račun"));
    }
    add("corrective", tr("Refundacija/Korekcija računa"),
        montenegro ? tr("IKOF referentnog računa") : tr("Broj referentnog računa"), tr("Unijeti broj referentnog računa"));
    add("advance", tr("Realizacija avansa"),
        montenegro ? tr("IKOF referentnog avansnog računa") : tr("Broj referentnog avansnog računa"),
        tr("Unijeti broj referentnog avansnog računa računa"));
    if (serbia)
        add("buyer-option", tr("Opciono polje kupca"), tr("Opciono polje kupca"), buyerFieldHelp());

    m_layerCombo->setModel(new QStringListModel(m_texts, m_layerCombo));
    on_layerCombo_currentIndexChanged(m_layerCombo->currentIndex());
    m_nameEdit->setToolTip(m_toolTips.value(m_layerCombo->currentIndex()));
    connect(m_layerCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { m_nameEdit->setToolTip(m_toolTips.value(index)); });

    m_parentEdit->hide();
    parentLabel->hide();
    m_childEdit->hide();
    childLabel->hide();
    setFixedHeight(sizeHint().height());

    auto *search = new QAction(QIcon(QStringLiteral(":/RES/Search.png")), tr("Pretraga"), this);
    auto *menu = new QMenu(this);
    if (montenegro) {
        menu->addAction(tr("Pretraga portala poreske uprave *EFI"), this, &DocumentGraphEdit::searchQR);
        menu->addAction(tr("Pretraga Vostrana cloud"), this, &DocumentGraphEdit::searchCustomer);
    }
    connect(search, &QAction::triggered, menu, [menu] { menu->popup(QCursor::pos()); });
    m_nameEdit->addAction(search, QLineEdit::TrailingPosition);
}

DocumentGraphEdit::~DocumentGraphEdit() = default;

void DocumentGraphEdit::setDocumentGraph(DocumentGraph *graph)
{
    m_graph = graph;
    displayDocumentGraph();
}

void DocumentGraphEdit::displayDocumentGraph()
{
    if (!m_graph)
        return;
    m_idLabel->setText(QString::number(m_graph->id()));
    m_parentEdit->setText(QString::number(m_graph->parentId()));
    m_childEdit->setText(QString::number(m_graph->childId()));
    m_layerCombo->setCurrentIndex(m_keys.indexOf(m_graph->layer()));
    m_nameEdit->setText(m_graph->name());
    m_weightEdit->setText(QString::number(m_graph->weight(), 'f', 2));
    const qint64 seconds = m_graph->value(QStringLiteral("version")).toLongLong();
    m_versionDate->setDateTime(QDateTime::fromSecsSinceEpoch(seconds));
    m_version = seconds;
}

void DocumentGraphEdit::on_layerCombo_currentIndexChanged(int index)
{
    m_nameLabel->setText(index < 0 ? tr("Opis") : m_captions.value(index));
}

void DocumentGraphEdit::accept()
{
    if (!m_graph)
        return;
    bool ok = false;
    const double weight = m_weightEdit->text().toDouble(&ok);
    if (!ok) {
        qCritical().noquote() << tr("Greška konverzije ") + m_weightEdit->text() + tr(" u broj");
        return;
    }
    // Without a kind that is offered, the stored kind stays.
    const int index = m_layerCombo->currentIndex();
    m_graph->setChildId(m_childEdit->text().toInt());
    if (index >= 0 && index < m_keys.size())
        m_graph->setLayer(m_keys.at(index));
    if (m_nameEdit->text().isEmpty())
        m_graph->setValue(QStringLiteral("name"), QVariant(QVariant::String));
    else
        m_graph->setName(m_nameEdit->text());
    m_graph->setWeight(weight);
    m_graph->setValue(QStringLiteral("version"), m_version == 0 ? QVariant(QVariant::LongLong) : QVariant(m_version));
    QDialog::accept();
}

QString DocumentGraphEdit::numberPattern(const QString &text)
{
    if (text.contains(QLatin1Char('%')))
        return text;
    const QStringList parts = text.split(QLatin1Char('/'));
    switch (parts.size()) {
    case 1: return QStringLiteral("%/") + parts.at(0) + QStringLiteral("/%/%");
    case 2: return QStringLiteral("%/") + parts.at(0) + QStringLiteral("/") + parts.at(1) + QStringLiteral("/%");
    case 3: return parts.join(QLatin1Char('/')) + QStringLiteral("/%");
    default: return text;
    }
}

bool DocumentGraphEdit::parseVerificationLink(const QString &link, QString *iic, QDateTime *created)
{
    const QStringList parts = link.split(QLatin1Char('?'));
    if (parts.size() != 2)
        return false;
    QString code;
    QString time;
    for (const QString &piece : parts.at(1).split(QLatin1Char('&'))) {
        const QStringList pair = piece.split(QLatin1Char('='));
        if (pair.size() != 2)
            continue;
        // Links carry their values percent-encoded ("+02:00" as "%2B02%3A00").
        const QString value = QUrl::fromPercentEncoding(pair.at(1).toUtf8());
        if (pair.at(0) == QLatin1String("iic"))
            code = value;
        else if (pair.at(0) == QLatin1String("crtd"))
            time = value;
    }
    if (code.isEmpty() || time.isEmpty())
        return false;
    *iic = code;
    *created = QDateTime::fromString(time, Qt::ISODate);
    return true;
}

QObject *DocumentGraphEdit::portalFiscalizer() const
{
    // Only the Montenegrin e-fiscalization front offers these checks.
    Fiscalizer *fiscalizer = Fiscalizer::instance();
    if (!fiscalizer || fiscalizer->metaObject()->indexOfMethod("checkTaxPortal(QString,QDateTime)") < 0) {
        qCritical() << "Nije pronadjen vostrana fiscalizer";
        return nullptr;
    }
    return fiscalizer;
}

void DocumentGraphEdit::showFound(const QString &name, const QString &amount, const QDateTime &date)
{
    m_nameEdit->setText(name);
    m_weightEdit->setText(amount);
    m_versionDate->setDateTime(date);
}

void DocumentGraphEdit::searchEFI(QString iic, QDateTime dt)
{
    QObject *fiscalizer = portalFiscalizer();
    if (!fiscalizer)
        return;
    QJsonObject found;
    QMetaObject::invokeMethod(fiscalizer, "checkTaxPortal", Qt::DirectConnection, Q_RETURN_ARG(QJsonObject, found),
                              Q_ARG(QString, iic), Q_ARG(QDateTime, dt));
    if (found.isEmpty()) {
        qCritical() << "Nije pronadjen racun sa unesenim podacima";
        return;
    }
    showFound(found.value(QStringLiteral("iic")).toString(),
              QString::number(found.value(QStringLiteral("totalPrice")).toDouble(), 'f', 2),
              QDateTime::fromString(found.value(QStringLiteral("dateTimeCreated")).toString(), Qt::ISODate));
}

void DocumentGraphEdit::searchQR()
{
    MultiInputDialog dialog;
    dialog.setObjectName(QStringLiteral("qrSearch"));
    dialog.addInput(QStringLiteral("qr"), tr("Unesite QR kod računa"), false, QString(), tr("QR kod računa"),
                    QVariant::String);
    dialog.addInput(QStringLiteral("iic"), tr("ili IKOF"), false, m_nameEdit->text(), tr("IKOF"), QVariant::String);
    dialog.addInput(QStringLiteral("dt"), tr("i Datum računa"), false, m_versionDate->dateTime(), tr("Datum računa"),
                    QVariant::DateTime);
    if (dialog.exec() != QDialog::Accepted) {
        qCritical() << "Nisu uneseni ispravni podaci QR/IKOF";
        return;
    }
    const QString qr = dialog.value(QStringLiteral("qr")).toString();
    if (qr.isEmpty()) {
        searchEFI(dialog.value(QStringLiteral("iic")).toString(), dialog.value(QStringLiteral("dt")).toDateTime());
        return;
    }
    QString iic;
    QDateTime created;
    if (!parseVerificationLink(qr, &iic, &created)) {
        qCritical() << "Nisu uneseni ispravni podaci QR/IKOF";
        return;
    }
    searchEFI(iic, created);
}

void DocumentGraphEdit::searchFiscal(QJsonObject filter)
{
    QObject *fiscalizer = portalFiscalizer();
    if (!fiscalizer)
        return;
    QJsonArray rows;
    QMetaObject::invokeMethod(fiscalizer, "checkVostranaFiscal", Qt::DirectConnection, Q_RETURN_ARG(QJsonArray, rows),
                              Q_ARG(QJsonObject, filter));
    if (rows.isEmpty()) {
        qCritical() << "Nije pronadjen racun sa unesenim podacima";
        return;
    }
    JSONSelector selector;
    selector.setObjectName(QStringLiteral("fiscalSelector"));
    auto *model = new JSONArrayTableModel(&selector);
    model->setColumns({"store_name", "document_id", "signature", "number", "issue_date", "customer_name", "amount"});
    model->setLabels({tr("Magacin"), tr("id"), tr("IKOF"), tr("Broj računa"), tr("Datum"), tr("Kupac"), tr("Ukupno")});
    model->setJsonArray(rows);
    selector.setModel(model);
    if (selector.exec() != QDialog::Accepted || selector.selected.size() != 1)
        return;
    const QJsonObject row = selector.selected.first().toObject();
    showFound(row.value(QStringLiteral("signature")).toVariant().toString(),
              row.value(QStringLiteral("amount")).toVariant().toString(),
              QDateTime::fromString(row.value(QStringLiteral("issue_date")).toVariant().toString(), Qt::ISODate));
}

void DocumentGraphEdit::searchNumber()
{
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, tr("Broj računa"), numberHelp(), QLineEdit::Normal, QString(), &ok);
    if (!ok || text.isEmpty()) {
        qCritical() << "Nije unesen broj računa";
        return;
    }
    searchFiscal(QJsonObject{{QStringLiteral("number"), numberPattern(text)}});
}

void DocumentGraphEdit::searchCustomer()
{
    MultiInputDialog dialog;
    dialog.setObjectName(QStringLiteral("customerSearch"));
    const QDateTime now = QDateTime::currentDateTime();
    dialog.addInput(QStringLiteral("number"), tr("Broj Računa"), false, QString(), numberHelp(), QVariant::String);
    dialog.addInput(QStringLiteral("customer"), tr("Kupac"), false, QString(), tr("Odaberite kupca"), QVariant::String);
    dialog.addInput(QStringLiteral("min_issue_date"), tr("Datum od"), true, now.addDays(-1),
                    tr("Unesite najmanji datum računa"), QVariant::DateTime);
    dialog.addInput(QStringLiteral("max_issue_date"), tr("Datum do"), true, now, tr("Unesite najveći datum računa"),
                    QVariant::DateTime);
    if (dialog.exec() != QDialog::Accepted) {
        qCritical() << "Nije unesen nijedan podatak za pretragu";
        return;
    }
    QJsonObject filter;
    const QString number = dialog.value(QStringLiteral("number")).toString();
    if (!number.isEmpty())
        filter.insert(QStringLiteral("number"), numberPattern(number));
    const QString customer = dialog.value(QStringLiteral("customer")).toString();
    if (!customer.isEmpty())
        filter.insert(QStringLiteral("customer_id"), customer.toInt());
    for (const char *name : {"min_issue_date", "max_issue_date"}) {
        const QVariant date = dialog.value(QLatin1String(name));
        if (date.isValid() && !date.isNull())
            filter.insert(QLatin1String(name), date.toDateTime().toString(Qt::ISODate));
    }
    if (filter.isEmpty()) {
        qCritical() << "Nije unesen nijedan podatak za pretragu";
        return;
    }
    searchFiscal(filter);
}
