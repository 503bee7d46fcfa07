/*
 * Builds the address panel and moves one address between its input fields and the database.
 * setAddress fills the fields, on_save_clicked checks them, writes them into the held address and
 * stores it, and accept or reject tells how the edit ended. The buttons find their slots by object
 * name, so both names must change together. Only hold and release change m_address, which keeps
 * the pointer and the observer list in step.
 */
#include "AddressForm.h"

#include "ActiveIcon.h"
#include "KeyToolButton.h"
#include "Address.h"
#include "CityModel.h"
#include "CountryModel.h"
#include "MasterDataResources.h"
#include "WidgetKitResources.h"

#include <QComboBox>
#include <QDebug>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpacerItem>
#include <QTextDocument>
#include <QToolButton>

namespace {

const QString settingsFile = QStringLiteral("./data/settings.ini");
const QString cityKey = QStringLiteral("city/id");
const QString countryKey = QStringLiteral("country/id");

// The row of a city or country id in its model's list; -1 when the model
// does not hold it.
template<typename M>
int rowOfId(M *model, int id)
{
    // A box's index equals the model's row, so the id is turned into a position: with rows of ids
    // 3, 10 and 12, id 10 gives 1 and id 11 gives -1.
    Record *row = model->rowsById.value(id, nullptr);
    return row ? model->rows.indexOf(row) : -1;
}

} // namespace

AddressForm::AddressForm(QWidget *parent)
    : AddressForm(0, parent)
{
}

AddressForm::AddressForm(int firstRow, QWidget *parent)
    : QWidget(parent)
{
    MasterDataResources::ensure();
    WidgetKitResources::ensure();
    build(firstRow);

    QSettings settings(settingsFile, QSettings::IniFormat);
    preselect(m_city, settings.value(cityKey, 0).toInt(), true);
    preselect(m_country, settings.value(countryKey, 0).toInt(), false);
}

AddressForm::~AddressForm()
{
    // A shared address can outlive the panel, so it must not keep the panel among its observers.
    release();
}

void AddressForm::build(int firstRow)
{
    setObjectName(QStringLiteral("AddressForm"));
    setWindowTitle(QStringLiteral("Adresa"));
    resize(579, 266);
    m_grid = new QGridLayout(this);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(QStringLiteral("Ime i prezime"));
    // All positions count from firstRow: with 1 the name lies in row 1, the street text in row 2,
    // the boxes in row 5 and the buttons in row 11, and row 0 stays free.
    m_grid->addWidget(m_name, firstRow, 0, 1, 2);

    m_addressEdit = new QPlainTextEdit(this);
    m_addressEdit->setObjectName(QStringLiteral("address"));
    m_addressEdit->setPlaceholderText(QStringLiteral("Adresa"));
    m_addressEdit->setTabChangesFocus(true);
    // Three lines of the default font inside the frame and margins.
    QTextDocument *document = m_addressEdit->document();
    const QMargins margins = m_addressEdit->contentsMargins();
    // With a frame of 1, a document margin of 4, a line spacing of 16 and contents margins of 1
    // above and below, this gives 2 * 5 + 48 + 2 = 60 pixels.
    const double height = 2 * (m_addressEdit->frameWidth() + document->documentMargin())
        + 3 * QFontMetricsF(document->defaultFont()).lineSpacing() + margins.top() + margins.bottom();
    m_addressEdit->setFixedHeight(int(height));
    m_grid->addWidget(m_addressEdit, firstRow + 1, 0, 1, 2);

    m_city = new QComboBox(this);
    m_city->setObjectName(QStringLiteral("city"));
    m_city->setModel(CityModel::instance());
    m_city->setModelColumn(1);
    m_grid->addWidget(m_city, firstRow + 4, 0);

    m_country = new QComboBox(this);
    m_country->setObjectName(QStringLiteral("country"));
    m_country->setModel(CountryModel::instance());
    m_country->setModelColumn(1);
    m_grid->addWidget(m_country, firstRow + 4, 1);

    auto *buttons = new QHBoxLayout;
    m_cancel = new KeyToolButton(this, QStringLiteral("cancel"), QStringLiteral("[Esc]\nOdustani"),
                                 QStringLiteral("Esc"), QStringLiteral(":/RES/Back.png"));
    m_remove = new KeyToolButton(this, QStringLiteral("remove"), QStringLiteral("[Ctrl+D]\nObriši"),
                                 QStringLiteral("Ctrl+D"), QStringLiteral(":/RES/broom.png"));
    m_revert = new KeyToolButton(this, QStringLiteral("revert"), QStringLiteral("[Ctrl+Z]\nPoništi\nIzmjene"),
                                 QStringLiteral("Ctrl+Z"), QStringLiteral(":/RES/revert.png"));
    m_saveDefault = new KeyToolButton(this, QStringLiteral("saveDefault"), QStringLiteral("..."), QString(), QString());
    {
        // The funnel under the save badge, drawn once.
        ActiveIcon badge;
        badge.setIcon(QIcon(QStringLiteral(":/RES/Funnel.png")));
        badge.save();
        m_saveDefault->setIcon(badge.icon());
    }
    m_saveDefault->setIconSize(QSize(40, 40));
    m_saveDefault->setAutoRaise(true);
    m_saveDefault->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_save = new KeyToolButton(this, QStringLiteral("save"), QStringLiteral("[Ctrl+S]\nSačuvaj"),
                               QStringLiteral("Ctrl+S"), QString());
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_remove);
    buttons->addWidget(m_revert);
    buttons->addWidget(m_saveDefault);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_save);
    m_grid->addLayout(buttons, firstRow + 10, 0, 1, 2);
    m_grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), firstRow + 11, 1);

    m_icon = new ActiveIcon(this);
    // Connected before setIcon, so a signal sent for the first icon already reaches the button,
    // which was built without one.
    connect(m_icon, &ActiveIcon::iconChanged, m_save, &QToolButton::setIcon);
    m_icon->setIcon(QIcon(QStringLiteral(":/RES/Save.png")));

    connect(this, &AddressForm::formEmpty, m_icon, &ActiveIcon::clear);
    connect(this, &AddressForm::formChanged, m_icon, &ActiveIcon::clock);
    connect(this, &AddressForm::accept, m_icon, &ActiveIcon::success);
    connect(this, &AddressForm::readOnlyChanged, m_save, &QWidget::setDisabled);
    connect(this, &AddressForm::readOnlyChanged, m_remove, &QWidget::setDisabled);

    // Bound while the meta-object is this class's: the slots are virtual,
    // so a derived panel's overrides answer without a second connection.
    QMetaObject::connectSlotsByName(this);
}

// Chooses the start value of a box. Id 0, also read for a missing settings key, takes the first
// row, or none in an empty box; another id that the model lacks gives -1 and leaves the box
// without a choice.
void AddressForm::preselect(QComboBox *box, int id, bool city)
{
    if (id == 0) {
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        return;
    }
    box->setCurrentIndex(city ? rowOfId(CityModel::instance(), id) : rowOfId(CountryModel::instance(), id));
}

void AddressForm::selectId(QComboBox *box, int id, bool city)
{
    // By the id index, not by text: id 1 must not match the "10" above it.
    const int row = city ? rowOfId(CityModel::instance(), id) : rowOfId(CountryModel::instance(), id);
    // Unlike preselect, an unknown id leaves the current choice standing.
    if (row >= 0)
        box->setCurrentIndex(row);
}

int AddressForm::idAt(const QComboBox *box)
{
    const int row = box->currentIndex();
    if (row < 0)
        return 0;
    // The box shows column 1, but the id stands in column 0 of the same row.
    return box->model()->index(row, 0).data(Qt::DisplayRole).toInt();
}

void AddressForm::hold(Address *address)
{
    // Reverting passes the held address in again. Without this return, release would delete an
    // address that only this panel holds, and the caller would go on to read it.
    if (address == m_address)
        return;
    release();
    m_address = address;
    if (m_address)
        m_address->addObserver(this);
}

void AddressForm::release()
{
    // The member is cleared first, so code reached through removeObserver no longer finds the
    // address here. The count is read after the panel has left the list; at 0 nobody else holds
    // the object.
    Address *gone = m_address;
    m_address = nullptr;
    if (!gone)
        return;
    gone->removeObserver(this);
    if (gone->observerCount() == 0)
        delete gone;
}

bool AddressForm::refuseReadOnly(const char *slot) const
{
    // True tells the calling slot to stop. The slots are public and can be called directly, so
    // disabled buttons alone do not cover them.
    if (!m_readOnly)
        return false;
    qCritical().noquote() << objectName()
                          << QLatin1String(slot) + QStringLiteral(" Dokument je zaključen i ne može se mijenjati");
    return true;
}

void AddressForm::setAddress(Address *address)
{
    hold(address);
    if (!address) {
        clear();
        return;
    }
    m_name->setText(address->value(QStringLiteral("name")).toString());
    m_addressEdit->setPlainText(address->value(QStringLiteral("address")).toString());
    selectId(m_city, address->value(QStringLiteral("city_id")).toInt(), true);
    selectId(m_country, address->value(QStringLiteral("country_id")).toInt(), false);
}

void AddressForm::checkEmpty()
{
    setEmpty(m_name->text().isEmpty() && m_addressEdit->toPlainText().isEmpty());
}

void AddressForm::setEmpty(bool empty)
{
    // Repeated calls with the same state send nothing, so formEmpty and formChanged mark the
    // change between empty and filled, not each edit.
    if (m_empty == empty)
        return;
    m_empty = empty;
    qDebug() << objectName() << (empty ? "Obrisana podaci o adresi" : "Izmijenjeni podaci o adresi");
    if (empty)
        emit formEmpty();
    else
        emit formChanged();
    emit emptyChanged(empty);
}

void AddressForm::clear()
{
    m_addressEdit->clear();
    m_name->clear();
    // Both fields are empty by now; the boxes keep their choice, because they do not count as
    // content.
    checkEmpty();
}

void AddressForm::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    emit readOnlyChanged(readOnly);
}

void AddressForm::on_save_clicked()
{
    if (refuseReadOnly("on_save_clicked"))
        return;
    // Three characters are the least: "Ana" passes, "An" is refused. The street text below needs
    // five.
    if (m_name->text().size() <= 2) {
        qCritical() << objectName() << "Niste unijeli ime";
        return;
    }
    if (m_addressEdit->toPlainText().size() <= 4) {
        qCritical() << objectName() << "Niste unijeli adresu";
        return;
    }
    // Made only after the checks, so refused input leaves no address behind. After a failed store
    // it stays held, and the next attempt uses the same object.
    if (!m_address)
        hold(new Address);
    m_address->setValue(QStringLiteral("name"), m_name->text());
    m_address->setValue(QStringLiteral("address"), m_addressEdit->toPlainText());
    m_address->setValue(QStringLiteral("city_id"), idAt(m_city));
    m_address->setValue(QStringLiteral("country_id"), idAt(m_country));
    qDebug().noquote() << objectName() << "Potvrđena adresa" << m_address->logText();
    if (!m_address->dbSave()) {
        qCritical() << objectName() << "Greska cuvanja adrese" << m_address->lastError();
        return;
    }
    emit accept();
}

void AddressForm::on_remove_clicked()
{
    if (refuseReadOnly("on_remove_clicked"))
        return;
    if (m_address) {
        // A row that stays in the table must not look removed.
        if (!m_address->dbDelete()) {
            qCritical() << objectName() << "Greska brisanja adrese" << m_address->lastError();
            return;
        }
        release();
    }
    clear();
    emit accept();
}

void AddressForm::on_revert_clicked()
{
    // Fills the fields from the held address again; without one, setAddress empties them.
    setAddress(m_address);
}

void AddressForm::on_cancel_clicked()
{
    // A virtual call, so a derived panel's own revert runs before reject goes out.
    on_revert_clicked();
    emit reject();
}

void AddressForm::on_saveDefault_clicked()
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    // A box without a current row keeps the stored default.
    if (m_country->currentIndex() >= 0)
        settings.setValue(countryKey, idAt(m_country));
    if (m_city->currentIndex() >= 0)
        settings.setValue(cityKey, idAt(m_city));
    // Written out at once, so the next panel built reads these ids as its start values.
    settings.sync();
}
