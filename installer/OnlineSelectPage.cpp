/*
 * Walks the server's nested reply from user to company to store to device and writes the final
 * choice into Baza::sqlVariables. Each setter keeps its object and fills the list one level down;
 * that combo box's currentIndexChanged signal then calls the next setter, so a new choice passes
 * down the levels. initializePage() starts the chain with the login's reply. validatePage() reads
 * the selected objects at the end, after createDevice() has added a new device if one was asked
 * for.
 */
#include "OnlineSelectPage.h"

#include "Baza.h"
#include "JSONArrayTableModel.h"
#include "ScriptValue.h"
#include "Sync.h"
#include "VostranaInstaller.h"

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWizard>

#include <cmath>

namespace {

// The server's values are read strictly: a number with a fraction or sent
// as text is no id, and a code sent as a number is no code.
int integer(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // The range is tested before the cast, since converting a double that int cannot hold is
    // undefined. So 12.0 gives 12, while 12.5 and 3000000000 give 0, which stands for no id.
    if (d != std::floor(d) || std::fabs(d) > 2147483647.0)
        return 0;
    return int(d);
}

QString text(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : QString();
}

QJsonArray list(const QJsonObject &o, const QString &key)
{
    // A missing member, or one that is not an array, gives an empty array, so the list is emptied
    // rather than left with old rows.
    return o.value(key).toArray();
}

// The lists show the name's column of the server's usual objects; objects
// with fewer members show their last one, since a combo box cannot hold a
// current row in a column that does not exist.
void bind(QComboBox *box, JSONArrayTableModel *model, int column)
{
    // The column count comes from the model, so its array must be set before this call. For column
    // 2, a model with four columns shows column 2, one with two columns shows column 1, and one
    // with none falls back to 0.
    const int columns = model->columnCount();
    box->setModelColumn(columns > 0 ? qMin(column, columns - 1) : 0);
    // The model is attached on the first call only; later calls just adjust the column. The column
    // is set first, so that the row made current on attaching is already read from it.
    if (box->model() != model)
        box->setModel(model);
}

} // namespace

OnlineSelectPage::OnlineSelectPage(QWidget *parent)
    : QWizardPage(parent)
{
    setObjectName(QStringLiteral("OnlineSelectPage"));
    setTitle(tr("VostranaPOS instalacija"));
    setSubTitle(tr("Izbor lokacije/uređaja"));
    setPixmap(QWizard::WatermarkPixmap, QPixmap(QStringLiteral(":/RES/vostrana.png")));

    // The models belong to the page and live as long as it does; choosing another company or store
    // replaces their arrays, not the models.
    companyModel = new JSONArrayTableModel(this);
    storeModel = new JSONArrayTableModel(this);
    deviceModel = new JSONArrayTableModel(this);

    userName = new QLabel(this);
    userName->setObjectName(QStringLiteral("userName"));
    companies = new QComboBox(this);
    companies->setObjectName(QStringLiteral("companies"));
    stores = new QComboBox(this);
    stores->setObjectName(QStringLiteral("stores"));
    devices = new QComboBox(this);
    devices->setObjectName(QStringLiteral("devices"));
    existingDevice = new QRadioButton(tr("Kasa/ENU:"), this);
    existingDevice->setObjectName(QStringLiteral("existingDevice"));
    newDevice = new QRadioButton(tr("Kreiraj kasu/ENU:"), this);
    newDevice->setObjectName(QStringLiteral("newDevice"));
    newDeviceName = new QLineEdit(this);
    newDeviceName->setObjectName(QStringLiteral("newDeviceName"));
    userCode = new QLabel(this);
    companyCode = new QLabel(this);
    storeCode = new QLabel(this);
    deviceCode = new QLabel(this);
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);

    auto *grid = new QGridLayout(this);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 100);
    grid->setColumnStretch(2, 1);
    grid->addWidget(new QLabel(tr("Korisnik: "), this), 0, 0, 1, 3);
    grid->addWidget(userName, 1, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Preduzeće: "), this), 2, 0, 1, 3);
    grid->addWidget(companies, 3, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Magacin:"), this), 4, 0, 1, 3);
    grid->addWidget(stores, 5, 0, 1, 2);
    grid->addWidget(existingDevice, 6, 0, 1, 3);
    grid->addWidget(devices, 7, 0, 1, 2);
    grid->addWidget(newDevice, 8, 0, 1, 3);
    grid->addWidget(newDeviceName, 9, 0, 1, 2);
    // The fiscal codes beside their lists: a missing one is seen before
    // the installation, not at the first receipt.
    grid->addWidget(userCode, 1, 2);
    grid->addWidget(companyCode, 3, 2);
    grid->addWidget(storeCode, 5, 2);
    grid->addWidget(deviceCode, 7, 2);
    grid->addWidget(status, 10, 0, 1, 3);

    // Connected before there is any data, so the very first fill already passes down from company
    // to store to device.
    connect(companies, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OnlineSelectPage::onCompanyChanged);
    connect(stores, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OnlineSelectPage::onStoreChanged);
    connect(devices, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OnlineSelectPage::onDeviceChanged);
    // Each radio button disables the other one's input. They share the page as parent and are
    // therefore exclusive, so either the list or the name field is open once one is checked.
    connect(existingDevice, &QRadioButton::toggled, newDeviceName, &QWidget::setDisabled);
    connect(newDevice, &QRadioButton::toggled, devices, &QWidget::setDisabled);
}

QString OnlineSelectPage::codeText(const QJsonObject &o)
{
    const QString code = text(o, QStringLiteral("code"));
    // text() reads a code sent as a number as empty, so such a code is shown as missing too.
    return code.isEmpty() ? QStringLiteral("NEDOSTAJE FIC") : code;
}

void OnlineSelectPage::setUser(QJsonObject u)
{
    // Filling the list below can change the index and run setCompany() before this method returns,
    // so the user's own object and labels are set first. setCompany() and setStore() keep the same
    // order.
    selectedUser = u;
    qDebug() << "Odabran korisnik " << text(u, QStringLiteral("name"));
    userName->setText(text(u, QStringLiteral("name")));
    userCode->setText(codeText(u));
    const QJsonArray array = list(u, QStringLiteral("company"));
    companyModel->setJsonArray(array);
    bind(companies, companyModel, 2);
    if (!array.isEmpty())
        companies->setCurrentIndex(0);
}

void OnlineSelectPage::setCompany(QJsonObject c)
{
    selectedCompany = c;
    qDebug() << "Odabrano preduzece " << text(c, QStringLiteral("name"));
    companyCode->setText(codeText(c));
    const QJsonArray array = list(c, QStringLiteral("store"));
    storeModel->setJsonArray(array);
    bind(stores, storeModel, 2);
    if (!array.isEmpty())
        stores->setCurrentIndex(0);
}

void OnlineSelectPage::setStore(QJsonObject s)
{
    selectedStore = s;
    qDebug() << "Odabran magacin " << text(s, QStringLiteral("name"));
    storeCode->setText(codeText(s));
    const QJsonArray array = list(s, QStringLiteral("device"));
    deviceModel->setJsonArray(array);
    bind(devices, deviceModel, 3);
    // The radio choice follows the store: without devices it turns to creating one, otherwise to
    // the first existing device. This also overrides what was checked for the previous store.
    if (array.isEmpty()) {
        newDevice->setChecked(true);
    } else {
        devices->setCurrentIndex(0);
        existingDevice->setChecked(true);
    }
}

void OnlineSelectPage::setDevice(QJsonObject d)
{
    selectedDevice = d;
    qDebug() << "Odabran uređaj " << integer(d, QStringLiteral("id"));
    deviceCode->setText(codeText(d));
}

void OnlineSelectPage::onCompanyChanged(int row)
{
    setCompany(companyModel->at(row).toObject());
}

void OnlineSelectPage::onStoreChanged(int row)
{
    setStore(storeModel->at(row).toObject());
}

void OnlineSelectPage::onDeviceChanged(int row)
{
    setDevice(deviceModel->at(row).toObject());
}

void OnlineSelectPage::initializePage()
{
    status->clear();
    QJsonObject user;
    // The value LoginPage stored under "select" is the user object itself, with the companies
    // nested in it. Without it an empty object takes the same path, and the name stays blank
    // beside the text for a missing code.
    if (auto *installer = qobject_cast<VostranaInstaller *>(wizard()))
        user = installer->serverData.value(QStringLiteral("select")).toObject();
    setUser(user);
}

bool OnlineSelectPage::createDevice()
{
    // The name and the store are checked before anything is sent, so a refusal here leaves the
    // server untouched. A name of blanks only counts as empty.
    const QString name = newDeviceName->text().trimmed();
    if (name.isEmpty()) {
        status->setText(tr("Unesite naziv nove kase/ENU."));
        return false;
    }
    // integer() gives 0 for a missing or malformed id, so this covers both an unselected store and
    // one without a usable id.
    const int store = integer(selectedStore, QStringLiteral("id"));
    if (store == 0) {
        status->setText(tr("Kasa/ENU se kreira za izabrani magacin: izaberite magacin."));
        return false;
    }
    status->setText(tr("Kreiranje kase/ENU...."));
    // The address and the login are those LoginPage set on this shared object; the page has to
    // come after a successful login.
    Sync *sync = Sync::instance();
    QJsonObject request = sync->jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("create"));
    const QJsonObject wanted{{QStringLiteral("name"), name},
                             {QStringLiteral("store_id"), store},
                             {QStringLiteral("company_id"), integer(selectedCompany, QStringLiteral("id"))}};
    // The request nests "create", "device" and then the fields; the new device is read back from
    // the reply along the same path.
    request.insert(QStringLiteral("create"), QJsonObject{{QStringLiteral("device"), wanted}});
    const QJsonObject answer = sync->request(request);
    // A missing step yields an empty object instead of failing, so a reply of another shape ends
    // up with id 0 and is refused below.
    const QJsonObject device = answer.value(QStringLiteral("create")).toObject().value(QStringLiteral("device")).toObject();
    if (answer.contains(QStringLiteral("error")) || integer(device, QStringLiteral("id")) <= 0) {
        const QJsonValue error = answer.value(QStringLiteral("error"));
        QString reason = error.isObject() ? error.toObject().value(QStringLiteral("text")).toString() : error.toString();
        // The server's own words come first. Failing those, an entirely empty reply is explained
        // by the last error of Sync, and a reply without a usable device by a fixed text.
        if (reason.isEmpty())
            reason = answer.isEmpty() ? sync->lastError() : tr("server nije vratio novu kasu/ENU");
        status->setText(tr("Kasa/ENU nije kreirana: %1").arg(reason));
        qWarning() << "Kasa/ENU nije kreirana:" << reason;
        return false;
    }
    qDebug() << "Kreiran uređaj " << integer(device, QStringLiteral("id"));
    // The new device joins the store's list and becomes the chosen one, so
    // going back and forth does not create it again.
    QJsonArray array = deviceModel->jsonArray();
    array.append(device);
    selectedStore.insert(QStringLiteral("device"), array);
    deviceModel->setJsonArray(array);
    // The new device was appended last: after two existing ones it is row 2 of 3. The index change
    // runs onDeviceChanged(), which makes it selectedDevice, the object validatePage() takes the
    // ids and codes from.
    devices->setCurrentIndex(array.size() - 1);
    existingDevice->setChecked(true);
    newDeviceName->clear();
    status->clear();
    return true;
}

bool OnlineSelectPage::validatePage()
{
    // If the creation fails, the page stays open and none of the variables below are written. If
    // it succeeds, the rest runs as for an existing device.
    if (newDevice->isChecked() && !createDevice())
        return false;

    const QString country = wizard() ? wizard()->property("country").toString() : QString();
    const QVariant scenario = wizard() ? wizard()->property("scenario") : QVariant();
    // A reference to the shared map, not a copy: the inserts reach the scripts' variables
    // directly, and confirming the page again overwrites the earlier choice key by key.
    QVariantMap &v = Baza::sqlVariables;
    v.insert(QStringLiteral("Da li su zalihe obavezne"), 0);
    v.insert(QStringLiteral("KlasaFiskalni"), QStringLiteral("Epson"));
    v.insert(QStringLiteral("Fiskalizator"), QStringLiteral("VostranaFiscalizer"));
    v.insert(QStringLiteral("Javni registar subjekata"),
             country == QLatin1String("me") ? QStringLiteral("CRPSClient") : QStringLiteral("NBSClient"));
    // The signing certificate holder that the class registry creates.
    v.insert(QStringLiteral("Kripto Klasa"), QStringLiteral("OpenSSLCipher"));
    v.insert(QStringLiteral("Url za nove verzije"), QStringLiteral("https://pelkari.me/update.php"));
    qDebug() << "scenario" << scenario.toString();
    // The scenario is the one IntroPage put on the wizard, passed on unchanged.
    v.insert(QStringLiteral("scenario"), scenario);
    v.insert(QStringLiteral("Proporcije Korpa,Pretraga"), QStringLiteral("400,600"));
    // Ids go in as plain integers, with 0 where the object has none. The certificate's id further
    // down follows the same rule.
    v.insert(QStringLiteral("ID Korisnika"), integer(selectedUser, QStringLiteral("id")));
    v.insert(QStringLiteral("ID Magacina"), integer(selectedStore, QStringLiteral("id")));
    v.insert(QStringLiteral("ID Kase"), integer(selectedDevice, QStringLiteral("id")));
    v.insert(QStringLiteral("ID Preduzeca"), integer(selectedCompany, QStringLiteral("id")));
    // Strings that came from the server pass through ScriptValue, unlike the fixed values above. A
    // code that is missing or not a string goes in as an empty text.
    v.insert(QStringLiteral("PIB Preduzeca"), ScriptValue::property(text(selectedCompany, QStringLiteral("code"))));
    v.insert(QStringLiteral("Fiskalni kod magacina"), ScriptValue::property(text(selectedStore, QStringLiteral("code"))));
    v.insert(QStringLiteral("Fiskalni kod kase"), ScriptValue::property(text(selectedDevice, QStringLiteral("code"))));
    v.insert(QStringLiteral("Fiskalni kod softvera"), ScriptValue::property(text(selectedDevice, QStringLiteral("software"))));
    v.insert(QStringLiteral("Lozinka sertifikata"), ScriptValue::property(text(selectedDevice, QStringLiteral("password"))));
    v.insert(QStringLiteral("ID Sertifikata"), integer(selectedDevice, QStringLiteral("certificate")));
    // The scenarios name the company's subject row after it; without this
    // the script runner would stop an online installation with a question.
    v.insert(QStringLiteral("Preduzeca"), ScriptValue::text(text(selectedCompany, QStringLiteral("name"))));
    return true;
}

int OnlineSelectPage::nextId() const
{
    // An existing and a newly created device lead to the same next page.
    return VostranaInstaller::PrinterConfig;
}
