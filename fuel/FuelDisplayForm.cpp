/*
 * Builds the panel for one dispenser display and keeps it current. The constructor lays out the
 * number fields and an empty nozzle row, setDisplay() attaches the data and adds a glyph form per
 * nozzle, and each updateUI() copies the present values to the screen. The display is read through
 * a pointer that is not owned, so it must outlive its use here. A mouse press reports the document
 * of the last dispensing by signal.
 */
#include "FuelDisplayForm.h"

#include "FuelDispenserForm.h"
#include "FuelDisplay.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QLabel *textLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Passing text rather than a number to the LCD fields keeps trailing zeros: 1.5 shows as "1.50".
QString fixed2(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

FuelDisplayForm::FuelDisplayForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FuelDisplayForm"));
    resize(294, 202);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setStyleSheet(QStringLiteral("background-color: rgb(194, 222, 195);"));
    setWindowTitle(QStringLiteral("Form"));
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setContentsMargins(0, 0, 0, 0);
    groupBox = new QGroupBox(QStringLiteral("Točioni aparat"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    outer->addWidget(groupBox);
    auto *grid = new QGridLayout(groupBox);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setContentsMargins(0, 0, 0, 0);
    // The middle column takes the spare width, so the labels and units stay narrow.
    grid->setColumnStretch(1, 10);

    grid->addWidget(textLabel(groupBox, QStringLiteral("shortcut"), QStringLiteral("F")), 0, 0);
    QLabel *fuel = textLabel(groupBox, QStringLiteral("fuel"), QStringLiteral("Gorivo"));
    fuel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(fuel, 0, 1);
    // The three fields must exist before the table below, which copies their pointers.
    total = numberField(QStringLiteral("total"));
    quantity = numberField(QStringLiteral("quantity"));
    price = numberField(QStringLiteral("price"));
    price->setMode(QLCDNumber::Dec);
    price->display(2);
    const struct
    {
        const char *name;
        const char *text;
        QLCDNumber *field;
        const char *unitName;
        const char *unit;
    } rows[] = {{"label_4", "Iznos", total, "label", "€"},
                {"label_5", "Količina", quantity, "label_2", "lit"},
                {"label_6", "Cijena", price, "label_3", "€/lit"}};
    // Grid row 0 already holds the fuel heading; the three number rows take 1 to 3, which leaves
    // row 4 for the nozzles.
    int row = 1;
    for (const auto &r : rows) {
        grid->addWidget(textLabel(groupBox, QLatin1String(r.name), QString::fromUtf8(r.text)), row, 0);
        grid->addWidget(r.field, row, 1);
        grid->addWidget(textLabel(groupBox, QLatin1String(r.unitName), QString::fromUtf8(r.unit)), row, 2);
        ++row;
    }
    auto *nozzleRow = new QWidget(groupBox);
    nozzleRow->setObjectName(QStringLiteral("nozzle"));
    nozzleRow->setMinimumHeight(30);
    m_nozzleLayout = new QHBoxLayout(nozzleRow);
    m_nozzleLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // The nozzle glyphs stand at the right.
    m_nozzleLayout->addItem(new QSpacerItem(267, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(nozzleRow, 4, 0, 1, 3);
}

// Needs groupBox, the parent of the new field, so it can be called only after that is created.
QLCDNumber *FuelDisplayForm::numberField(const QString &name)
{
    auto *field = new QLCDNumber(groupBox);
    field->setObjectName(name);
    // Needed because the form's own background colour would otherwise apply to its children too.
    field->setStyleSheet(QStringLiteral("background-color: rgb(238, 238, 236);"));
    // The decimal point takes a position of its own, so "999.99" fills all six.
    field->setDigitCount(6);
    field->setSegmentStyle(QLCDNumber::Flat);
    return field;
}

// Meant to be called once per form, since glyph forms are added to those already there. Null
// leaves the title and the glyphs as they are and makes updateUI() show dashes.
void FuelDisplayForm::setDisplay(FuelDisplay *newDisplay)
{
    display = newDisplay;
    if (!display)
        return;
    groupBox->setTitle(display->name);
    for (FuelNozzle *nozzle : qAsConst(display->nozzles)) {
        auto *form = new FuelDispenserForm(this);
        form->nozzle = nozzle;
        // The layout makes the form a child of the nozzle row, which then deletes it.
        m_nozzleLayout->addWidget(form);
        dispenserForms.append(form);
    }
}

void FuelDisplayForm::updateUI()
{
    if (display) {
        // The display's amount is the quantity, so the money is worked out here: 20.5 at 1.50
        // shows 30.75. The display's own total is not this sum.
        total->display(fixed2(display->amount * display->unitPrice));
        quantity->display(fixed2(display->amount));
        price->display(fixed2(display->unitPrice));
    } else {
        total->display(QStringLiteral("-"));
        quantity->display(QStringLiteral("-"));
        price->display(QStringLiteral("-"));
    }
    // Each refresh also moves every glyph on by one phase, so the caller's refresh rate sets the
    // animation speed.
    for (FuelDispenserForm *form : qAsConst(dispenserForms))
        form->updateUI();
}

void FuelDisplayForm::mousePressEvent(QMouseEvent *)
{
    // The id is 0 until a dispensing has been stored as an order, and a click then does nothing.
    if (display && display->documentId != 0)
        emit documentSelected(display->documentId);
}
