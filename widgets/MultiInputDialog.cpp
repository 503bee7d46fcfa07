/*
 * Builds a form with one row per named input and reads the inputs back by name. addInput() makes
 * the widgets and passes them to addInputWidget(), which records them in m_inputs; value() later
 * looks them up there.
 */
#include "MultiInputDialog.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

MultiInputDialog::MultiInputDialog(QWidget *parent)
    : QDialog(parent)
    , m_form(new QFormLayout)
{
    setMinimumWidth(480);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form, 100);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    row->addWidget(buttons);
    layout->addLayout(row);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void MultiInputDialog::addInputWidget(QString name, QWidget *label, QWidget *widget)
{
    // A name used twice refers to the later widget; the earlier row stays in the form.
    m_inputs.insert(name, widget);
    m_form->addRow(label, widget);
}

void MultiInputDialog::addInput(const QString &name, const QString &label, bool optional,
                                const QVariant &initial, const QString &toolTip, int type)
{
    QWidget *input;
    // Every other type gets a text line, so value() returns such an input as a string.
    if (type == QVariant::DateTime) {
        auto *edit = new QDateTimeEdit(initial.toDateTime());
        edit->setCalendarPopup(true);
        input = edit;
    } else {
        input = new QLineEdit(initial.toString());
    }
    input->setObjectName(name);
    input->setToolTip(toolTip);
    QWidget *labelWidget;
    if (optional) {
        // Starts disabled to match the unticked box, as toggled() fires just on a change.
        input->setEnabled(false);
        auto *box = new QCheckBox(label);
        box->setChecked(false);
        connect(box, &QCheckBox::toggled, input, &QWidget::setEnabled);
        labelWidget = box;
    } else {
        labelWidget = new QLabel(label);
    }
    addInputWidget(name, labelWidget, input);
}

QVariant MultiInputDialog::value(const QString &name) const
{
    QWidget *input = m_inputs.value(name);
    // The enabled state is what marks an optional input as given. isEnabled() is also false while
    // the dialog itself is disabled.
    if (!input || !input->isEnabled())
        return QVariant();
    if (auto *line = qobject_cast<QLineEdit *>(input))
        return line->text();
    if (auto *dateTime = qobject_cast<QDateTimeEdit *>(input))
        return dateTime->dateTime();
    return QVariant();
}
