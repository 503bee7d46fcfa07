/*
 * Works out an invoice's signature on request and shows either the signature or why there is none.
 * The constructor builds the widgets and then binds the form to the registered fiscalizer, whose
 * codes prefill the first tab; the line made from those fields fills the second. Pressing the
 * calculate button takes the line of the tab in view, has the bound fiscalizer sign it and reports
 * through the message label. The fiscalizer is held by a guarded pointer that turns null when the
 * object is destroyed, so the slots check it before use.
 */
#include "FiscalSignatureForm.h"

#include "Cipher.h"
#include "Fiscal.h"
#include "Object.h"
#include "Sync.h"
#include "TimeSource.h"
#include "VostranaFiscalizer.h"

#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

FiscalSignatureForm::FiscalSignatureForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FiscalSignatureForm"));
    setWindowTitle(tr("Digitalni potpis"));
    resize(422, 618);
    auto *layout = new QVBoxLayout(this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    auto *fields = new QWidget(m_tabs);
    fields->setObjectName(QStringLiteral("tab"));
    auto *form = new QFormLayout(fields);
    // QT_TR_NOOP only marks the label for the translation tools; addField() does the translating
    // with tr().
    m_company = addField(form, QT_TR_NOOP("PIB"), "company");
    m_issueDate = addField(form, QT_TR_NOOP("Datum/Vrijeme"), "issue_date");
    m_number = addField(form, QT_TR_NOOP("Redni broj računa"), "number");
    m_store = addField(form, QT_TR_NOOP("Fiskalni kod poslovnog  prostora"), "store");
    m_device = addField(form, QT_TR_NOOP("Fiskalni  kod naplatnog uređaja (ENU)"), "device");
    m_software = addField(form, QT_TR_NOOP("Fiskalni kod softvera"), "software");
    m_amount = addField(form, QT_TR_NOOP("Iznos"), "amount");
    m_tabs->addTab(fields, tr("Potpisivanje "));

    auto *lineTab = new QWidget(m_tabs);
    lineTab->setObjectName(QStringLiteral("tab_2"));
    auto *lineLayout = new QVBoxLayout(lineTab);
    m_text = new QPlainTextEdit(lineTab);
    m_text->setObjectName(QStringLiteral("text"));
    // The sample has seven parts, as many as the first tab has fields. It stays only while no
    // fiscalizer is bound, since binding replaces it with the line built from the fields.
    m_text->setPlainText(QStringLiteral("02888555|2019-06-12T17:05:43+02:00|9952|tt123tt123|kk123kk123|ss123ss123|99.01"));
    lineLayout->addWidget(m_text);
    // Has to remain the second tab: on_calculate_clicked() takes index 1 to mean the typed line.
    m_tabs->addTab(lineTab, tr("Potpisivanje "));
    m_tabs->setCurrentIndex(0);
    layout->addWidget(m_tabs);

    auto *buttons = new QHBoxLayout;
    auto *exit = new QToolButton(this);
    exit->setObjectName(QStringLiteral("exit"));
    exit->setText(QStringLiteral("..."));
    exit->setIcon(QIcon(QStringLiteral(":/RES/Back.png")));
    exit->setIconSize(QSize(48, 48));
    connect(exit, &QToolButton::clicked, this, &QDialog::reject);
    auto *calculate = new QToolButton(this);
    // This name ties the button to on_calculate_clicked(); renaming one without the other leaves
    // the button dead.
    calculate->setObjectName(QStringLiteral("calculate"));
    calculate->setText(tr("Izračunaj potpis"));
    calculate->setIcon(QIcon(QStringLiteral(":/RES/Edit.png")));
    calculate->setIconSize(QSize(48, 48));
    calculate->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    calculate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttons->addWidget(exit);
    buttons->addWidget(calculate);
    layout->addLayout(buttons);

    auto *label = new QLabel(tr("Potpis (IKOF)"), this);
    label->setObjectName(QStringLiteral("label_2"));
    layout->addWidget(label);
    m_signature = new QLineEdit(this);
    m_signature->setObjectName(QStringLiteral("signature"));
    layout->addWidget(m_signature);
    // Why no IIC, or an IIC over an empty line, was shown: the operator reads
    // it here, not in the log.
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setStyleSheet(QStringLiteral("color: rgb(239, 41, 41);"));
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    // Pairs on_calculate_clicked() with the child named "calculate". It looks only at children
    // that exist now, so it has to follow their creation.
    QMetaObject::connectSlotsByName(this);
    // Comes after the fields are created because it writes into them. The argument is ignored, so
    // null still finds the registered fiscalizer.
    setFiscalizer(nullptr);
    setWindowFlags(Qt::WindowStaysOnTopHint);
}

// The label arrives untranslated and is translated here; the edit belongs to the widget that holds
// the form layout.
QLineEdit *FiscalSignatureForm::addField(QFormLayout *form, const char *label, const char *name)
{
    auto *edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(QString::fromLatin1(name));
    form->addRow(tr(label), edit);
    return edit;
}

// Looks the fiscalizer up by class name among the registered objects. The reason for failing is
// noted only while the form is unbound, for example with "(2)" when two are found; a form already
// bound keeps its fiscalizer and its fields.
void FiscalSignatureForm::setFiscalizer(VostranaFiscalizer *)
{
    const QList<QObject *> found = Object::objectsOfClass(QStringLiteral("VostranaFiscalizer"));
    if (found.size() != 1) {
        if (!m_fiscalizer)
            m_unbound = found.isEmpty() ? tr("nije podešen crnogorski fiskalizator")
                                        : tr("podešeno je više crnogorskih fiskalizatora (%1)").arg(found.size());
        return;
    }
    auto *fiscalizer = qobject_cast<VostranaFiscalizer *>(found.first());
    if (!fiscalizer)
        return;
    m_fiscalizer = fiscalizer;
    // Binding again overwrites whatever the operator typed in these fields and in the line.
    m_company->setText(fiscalizer->company());
    m_store->setText(fiscalizer->store());
    m_device->setText(fiscalizer->device());
    m_software->setText(fiscalizer->software());
    m_amount->setText(QStringLiteral("0.00"));
    m_number->setText(QStringLiteral("0"));
    m_issueDate->setText(fiscalizer->dtString(TimeSource::now()));
    // Needs m_fiscalizer and the fields set first, as fieldsToLine() reads them all.
    m_text->setPlainText(fieldsToLine());
}

// Puts the fields into a temporary Fiscal and leaves the layout of the line to the fiscalizer.
// Empty when the form is not bound.
QString FiscalSignatureForm::fieldsToLine()
{
    if (!m_fiscalizer)
        return QString();
    Fiscal fiscal;
    fiscal.setCompany(m_company->text());
    fiscal.setStore(m_store->text());
    fiscal.setDevice(m_device->text());
    fiscal.setSoftware(m_software->text());
    fiscal.setNumber(m_number->text());
    // Kept with the offset typed, not moved into local time.
    fiscal.setValue(QStringLiteral("issue_date"), QDateTime::fromString(m_issueDate->text(), Qt::ISODate));
    bool ok = false;
    // Read with a decimal point whatever the system's locale, so "99.01" gives 99.01; text that is
    // no number, such as "abc", counts as 0.
    const double amount = QLocale::c().toDouble(m_amount->text(), &ok);
    fiscal.setAmount(ok ? amount : 0);
    return m_fiscalizer->signatureLine(&fiscal);
}

void FiscalSignatureForm::on_calculate_clicked()
{
    // Cleared before anything can fail, so an earlier signature never stands beside a new message.
    m_signature->clear();
    if (!m_fiscalizer) {
        tell(tr("Potpis se ne može izračunati: %1").arg(m_unbound));
        return;
    }
    const bool typedLine = m_tabs->currentIndex() == 1;
    const QByteArray message = typedLine ? m_text->toPlainText().toUtf8() : fieldsToLine().toUtf8();
    // Without a valid certificate the central server signs, and its reason
    // for not doing so stays with the transport.
    const bool local = Cipher::instance() && Cipher::instance()->isValid();
    Object *said = local ? static_cast<Object *>(m_fiscalizer.data()) : Sync::instance();
    // The error is wiped on the object that will do the signing, so that a text found there
    // afterwards belongs to this attempt.
    said->setLastError(QString());
    const QByteArray iic = m_fiscalizer->signMessage(message);
    // Cut at the first zero byte, or at the end if there is none: "AB12" followed by two zero
    // bytes shows as "AB12". An array that starts with a zero byte thus counts as no signature.
    m_signature->setText(QString::fromLatin1(iic.constData(), int(qstrnlen(iic.constData(), uint(iic.size())))));
    if (m_signature->text().isEmpty()) {
        const QString failure = local ? tr("Potpis nije izračunat") : tr("Potpis nije izračunat: centralni server nije vratio potpis");
        const QString reason = said->lastError();
        tell(reason.isEmpty() ? failure : failure + QStringLiteral(": ") + reason);
    } else if (message.isEmpty()) {
        // Still signed, as asked; but the operator learns what the line lacks.
        tell(typedLine ? tr("Tekst za potpis je prazan")
                       : tr("Tekst za potpis je prazan: nedostaje PIB, broj računa ili fiskalni kod"));
    } else {
        m_message->clear();
    }
}

void FiscalSignatureForm::tell(const QString &text)
{
    qWarning().noquote() << objectName() << text;
    m_message->setText(text);
}
