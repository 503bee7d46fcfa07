// The installer's online pages against the central-server stand-in: the
// login, the choice of company, store and device (and a new device made at
// the server), the receipt printer and the fiscal parameters.
#include "Baza.h"
#include "CentralServer.h"
#include "DbFixture.h"
#include "DialogAnswerer.h"
#include "FiscalPage.h"
#include "JSONArrayTableModel.h"
#include "LogCapture.h"
#include "LoginPage.h"
#include "Object.h"
#include "OnlineSelectPage.h"
#include "PrinterConfigPage.h"
#include "PrinterPort.h"
#include "SerialPort.h"
#include "Sync.h"
#include "TcpSocket.h"
#include "TempWorkDir.h"
#include "TestEnv.h"
#include "User.h"
#include "VostranaInstaller.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Each server is started with the same fixture file, so ids such as 41 or 88 can be written out in
// the tests.
QStringList fixtureArguments()
{
    return {"--fixtures", TestEnv::sourceFile("tests/installer/fixtures/install.json")};
}

// Keys hold letters outside ASCII, hence fromUtf8. A missing key gives an invalid variant, which
// reads as 0 or an empty string, so comparing with those does not prove that the key was written.
QVariant var(const char *label)
{
    return Baza::sqlVariables.value(QString::fromUtf8(label));
}

} // namespace

// Pages pass their results on through the static Baza::sqlVariables: a page that validates writes
// its values there, and the installation at the end uses them up. Tests either walk the whole
// wizard from startOnline or build a single page without a wizard, and then read the variables
// with var. init and cleanup empty them around every test and data row.
class TestOnlinePages : public QObject
{
    Q_OBJECT

    QScopedPointer<CentralServer> m_server;
    QScopedPointer<TempWorkDir> m_dir;
    QScopedPointer<VostranaInstaller> m_wizard;

    // The central server's base address; the page appends the sync path.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()); }

    VostranaInstaller *wizard() { return m_wizard.data(); }
    // Gives null when the page under that id has another type, so the id and T must belong
    // together.
    template<typename T>
    T *page(int id) { return qobject_cast<T *>(m_wizard->page(id)); }
    // Clicks the real button, so the page's validation runs and a refusal leaves the wizard where
    // it is. The tests look at the result right after the click, so a page must have finished its
    // server request by then.
    void next() { m_wizard->button(QWizard::NextButton)->click(); }
    void back() { m_wizard->button(QWizard::BackButton)->click(); }

    // Intro page with the kind chosen, then the login page filled in.
    void startOnline(const char *kind, const QString &user, const QString &password)
    {
        m_wizard.reset(new VostranaInstaller);
        m_wizard->show();
        // The kind is the object name of a radio button on the intro page.
        m_wizard->findChild<QRadioButton *>(kind)->setChecked(true);
        next();
        // A failed check leaves only this helper; the calling test still runs on, though it is
        // already marked as failed.
        QCOMPARE(m_wizard->currentId(), int(VostranaInstaller::Login));
        auto *login = page<LoginPage>(VostranaInstaller::Login);
        login->server->setEditText(base());
        login->user->setText(user);
        login->password->setText(password);
    }

private slots:
    void initTestCase()
    {
        // The port classes the printer page may name.
        Object::registerClass(&PrinterPort::staticMetaObject);
        // The registry is filled once for the run; the three connection kinds expected by
        // printer() depend on these three classes.
        Object::registerClass(&SerialPort::staticMetaObject);
        Object::registerClass(&TcpSocket::staticMetaObject);
        // The database type decides how texts are escaped for the script; one test switches it for
        // a moment and sets it back.
        Baza::dbType = "QSQLITE";
    }
    void init()
    {
        // A fresh server for each test and each data row, so the recorded requests start from
        // none.
        m_server.reset(new CentralServer(fixtureArguments()));
        QVERIFY(m_server->port() > 0);
        m_dir.reset(new TempWorkDir);
        Baza::sqlVariables.clear();
        // The user and the sync object are shared by the whole process and would otherwise carry
        // values from one test into the next.
        User::current()->setValue("id", 0);
        Sync::instance()->setRemoteId(QString());
        Sync::instance()->setTimeout(10000);
    }
    void cleanup()
    {
        // The wizard goes first, so that its pages never outlive the working directory or the
        // server they were using.
        m_wizard.reset();
        m_dir.reset();
        m_server.reset();
        Baza::sqlVariables.clear();
    }

    // An empty server column means the fixture's own address. For refused logins the status is
    // only the beginning of the message, because the network error's own text follows it.
    void login_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("status");
        QTest::newRow("user with companies") << "" << "marko" << "Instal1" << true << "";
        // The login succeeds although the server's selection is null; secondLoginReplacesFirst
        // starts from the same user.
        QTest::newRow("selection that is no object") << "" << "nula" << "nula" << true << "";
        QTest::newRow("server refuses the user") << "" << "vesna" << "vesna1" << false
                                                 << "Greška prijave: Korisnik nema prava instalacije";
        QTest::newRow("wrong password") << "" << "marko" << "pogresna" << false
                                        << "Prijava neuspješna, pokušajte opet: NetworkError: ";
        // Nothing is expected to listen on port 1, so the connection fails at once instead of
        // running into the timeout.
        QTest::newRow("no server") << "http://127.0.0.1:1" << "marko" << "Instal1" << false
                                   << "Prijava neuspješna, pokušajte opet: NetworkError: ";
    }
    void login()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, passes);
        QFETCH(QString, status);
        startOnline("montenegrin", user, password);
        auto *login = page<LoginPage>(VostranaInstaller::Login);
        QCOMPARE(login->password->echoMode(), QLineEdit::Password);
        if (!server.isEmpty())
            login->server->setEditText(server);
        next();

        // The sync object gets the new address even when the login fails, while the script
        // variable is set only after a success.
        const QString address = (server.isEmpty() ? base() : server) + "/pelkari/efi-sync.php";
        QCOMPARE(Sync::instance()->url(), address);
        if (!passes) {
            QCOMPARE(wizard()->currentId(), int(VostranaInstaller::Login));
            QVERIFY2(login->status->text().startsWith(status), qPrintable(login->status->text()));
            // A refused login must not leave an address behind for the script.
            QVERIFY(!Baza::sqlVariables.contains("Url za sinhronizaciju"));
            return;
        }
        QCOMPARE(wizard()->currentId(), int(VostranaInstaller::OnlineSelect));
        QCOMPARE(login->status->text(), QString());
        QCOMPARE(var("Url za sinhronizaciju").toString(), address);
        // The selection is kept in the wizard's serverData, where the next page finds it.
        QVERIFY(wizard()->serverData.contains("select"));
        // What the server saw: the typed credentials in the token, no login member.
        const QList<QJsonObject> seen = m_server->requests(1);
        QCOMPARE(seen.at(0).value("command").toString(), QString("select"));
        QCOMPARE(seen.at(0).value("auth").toString(), QString("ok"));
        // The user name travels as a claim inside the token.
        QCOMPARE(seen.at(0).value("claims").toObject().value("unm").toString(), user);
        QVERIFY(!seen.at(0).value("keys").toArray().contains("login"));
    }

    // Logging in again elsewhere replaces the selection and the address.
    void secondLoginReplacesFirst()
    {
        startOnline("montenegrin", "nula", "nula");
        next();
        QVERIFY(wizard()->serverData.value("select").isNull());
        // Twice back, from the selection over the login to the intro page, so that the login page
        // is entered anew.
        back();
        back();
        QCOMPARE(wizard()->currentId(), int(VostranaInstaller::Intro));
        next();
        auto *login = page<LoginPage>(VostranaInstaller::Login);
        login->user->setText("marko");
        login->password->setText("Instal1");
        // The path is appended to the typed text as it stands, so a final slash shows up as a
        // double one in the expected address.
        login->server->setEditText(base() + "/");
        next();
        QCOMPARE(wizard()->currentId(), int(VostranaInstaller::OnlineSelect));
        // The first login left null here; the id shows that the second selection took its place.
        QCOMPARE(wizard()->serverData.value("select").toObject().value("id").toInt(), 41);
        QCOMPARE(var("Url za sinhronizaciju").toString(), base() + "//pelkari/efi-sync.php");
    }

    void selection()
    {
        startOnline("montenegrin", "marko", "Instal1");
        next();
        auto *p = page<OnlineSelectPage>(VostranaInstaller::OnlineSelect);
        // Nothing has been clicked on this page yet: the first company, its first store and that
        // store's first device are chosen on entry.
        QCOMPARE(p->userName->text(), QString("Marko Marković"));
        QCOMPARE(p->companies->currentText(), QString("Prodavnica d.o.o."));
        QCOMPARE(p->stores->currentText(), QString("Centar"));
        QCOMPARE(p->devices->currentText(), QString("Kasa 1"));
        QVERIFY(p->existingDevice->isChecked());
        QVERIFY(!p->newDeviceName->isEnabled());
        QCOMPARE(p->userCode->text(), QString("NEDOSTAJE FIC"));

        // Another company: its first store and that store's first device.
        p->companies->setCurrentIndex(1);
        QCOMPARE(p->stores->currentText(), QString("Ulcinj"));
        QCOMPARE(p->selectedDevice.value("id").toInt(), 95);
        // Returning to the first company selects its first store again, and device index 1 is then
        // "Kasa 2", whose id 88 is expected below.
        p->companies->setCurrentIndex(0);
        p->devices->setCurrentIndex(1);
        next();
        QCOMPARE(wizard()->currentId(), int(VostranaInstaller::PrinterConfig));

        // Fixed settings for this kind of installation stand beside values taken from the chosen
        // user, company, store and device. All of them have to be there once the page is left.
        const QVariantMap expected = {
            {"Da li su zalihe obavezne", 0}, {"KlasaFiskalni", "Epson"}, {"Fiskalizator", "VostranaFiscalizer"},
            {"Javni registar subjekata", "CRPSClient"}, {"Kripto Klasa", "OpenSSLCipher"},
            {"Url za nove verzije", "https://pelkari.me/update.php"}, {"scenario", "pos_me"},
            {"Proporcije Korpa,Pretraga", "400,600"}, {"ID Korisnika", 41}, {"ID Magacina", 12}, {"ID Kase", 88},
            {"ID Preduzeca", 3}, {"PIB Preduzeca", "02345678"}, {"Fiskalni kod magacina", "ab123cd456"},
            {"Fiskalni kod kase", "xy987zz124"}, {"Fiskalni kod softvera", "ss123ss123"},
            {"Lozinka sertifikata", "druga"}, {"ID Sertifikata", 10}, {"Preduzeca", "Prodavnica d.o.o."}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // Asked separately, so that a missing key is reported by its name.
            QVERIFY2(Baza::sqlVariables.contains(it.key()), qPrintable(it.key()));
            QCOMPARE(Baza::sqlVariables.value(it.key()), it.value());
        }
        // Back from the printer page keeps the choice.
        back();
        QCOMPARE(p->devices->currentText(), QString("Kasa 2"));
    }

    // The server's values are read strictly; texts reach the script quoted
    // safely, and settings keep a "%" through the loader's decoding.
    void serverValuesAreReadStrictly()
    {
        OnlineSelectPage p;
        // Three values have the wrong JSON type: a text as id, a fraction as certificate and a
        // number as code. They are to be read as 0, 0 and an empty text, not converted.
        const QJsonObject device{{"id", "12"}, {"certificate", 12.5}, {"code", 77},
                                 {"password", "a'b\\c%41"}, {"software", "s"}};
        const QJsonObject store{{"id", 7}, {"name", "S"}, {"device", QJsonArray{device}}};
        const QJsonObject company{{"id", 2}, {"name", "O'Brien"}, {"store", QJsonArray{store}}};
        p.setUser(QJsonObject{{"id", 1}, {"company", QJsonArray{company}}});
        // The device is kept just as it was received; the strict reading happens when the page is
        // validated.
        QCOMPARE(p.selectedDevice, device);
        QVERIFY(p.existingDevice->isChecked());
        QVERIFY2(p.validatePage(), qPrintable(p.status->text()));
        QCOMPARE(var("ID Kase").toInt(), 0);
        QCOMPARE(var("ID Sertifikata").toInt(), 0);
        QCOMPARE(var("Fiskalni kod kase").toString(), QString());
        // The quote is doubled for SQL and "%" becomes "%25". Left as "%41", the text would come
        // out of the loader's decoding as "A".
        QCOMPARE(var("Lozinka sertifikata").toString(), QString("a''b\\c%2541"));
        QCOMPARE(var("Preduzeca").toString(), QString("O''Brien"));
        QCOMPARE(var("Javni registar subjekata").toString(), QString("NBSClient")); // no wizard, no country
        // Under MySQL a backslash is an escape sign within a string, so it has to be doubled as
        // well. The type is set back before the comparison, so a mismatch there cannot leave MySQL
        // rules on for later tests.
        Baza::dbType = "QMYSQL";
        QVERIFY(p.validatePage());
        Baza::dbType = "QSQLITE";
        QCOMPARE(var("Lozinka sertifikata").toString(), QString("a''b\\\\c%2541"));

        // Nothing usable at all: empty lists, no device choice, zeros.
        OnlineSelectPage empty;
        empty.setUser(QJsonObject());
        QCOMPARE(empty.companies->count(), 0);
        // Without a store there is neither a device to pick nor a place for a new one, so both
        // choices stay off, yet the page validates.
        QVERIFY(!empty.existingDevice->isChecked() && !empty.newDevice->isChecked());
        QVERIFY(empty.validatePage());
        // The page before wrote 7 here, so 0 shows that old values do not remain.
        QCOMPARE(var("ID Magacina").toInt(), 0);
        QCOMPARE(var("PIB Preduzeca").toString(), QString());
    }

    // "Kreiraj kasu/ENU" makes a new device at the server: its values are
    // written, never those of the device the list still shows.
    void newDevice()
    {
        startOnline("montenegrin", "marko", "Instal1");
        next();
        auto *p = page<OnlineSelectPage>(VostranaInstaller::OnlineSelect);
        // The two radio buttons decide which input is enabled: the device list or the name field.
        p->newDevice->setChecked(true);
        QVERIFY(!p->devices->isEnabled());
        QVERIFY(p->newDeviceName->isEnabled());
        // No name: nothing is asked of the server.
        next();
        QCOMPARE(wizard()->currentId(), int(VostranaInstaller::OnlineSelect));
        QCOMPARE(p->status->text(), QString("Unesite naziv nove kase/ENU."));

        p->newDeviceName->setText("Kasa 3");
        next();
        QCOMPARE(wizard()->currentId(), int(VostranaInstaller::PrinterConfig));
        // The login, then the one request that made the device.
        const QList<QJsonObject> seen = m_server->requests(2);
        // Exactly two requests also prove that the attempt without a name sent nothing.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(1).value("command").toString(), QString("create"));
        QCOMPARE(seen.at(1).value("auth").toString(), QString("ok"));
        // The server hands out the id, so it is read back here and used to build the expected
        // fiscal code.
        const int created = var("ID Kase").toInt();
        QVERIFY(created > 10000);
        QCOMPARE(var("Fiskalni kod kase").toString(), QString("nk%1").arg(created));
        // A new device has no certificate yet. Values of the device still shown in the list would
        // appear here if the page mixed the two up.
        QCOMPARE(var("Lozinka sertifikata").toString(), QString());
        QCOMPARE(var("ID Sertifikata").toInt(), 0);
        QCOMPARE(var("ID Magacina").toInt(), 12);

        // Back and on again: the new device is now the chosen one, made once.
        back();
        // After the creation the page turns to the existing device, so going on again only writes
        // its values.
        QVERIFY(p->existingDevice->isChecked());
        QCOMPARE(p->devices->currentText(), QString("Kasa 3"));
        next();
        QCOMPARE(var("ID Kase").toInt(), created);
        // Asks for three requests and expects two, so a second creation would be noticed.
        QCOMPARE(m_server->requests(3, 500).size(), 2);

        // A store without devices offers only a new one; a refusal is shown.
        back();
        // The second store has no devices, and the page changes to the new device by itself.
        p->stores->setCurrentIndex(1);
        QVERIFY(p->newDevice->isChecked());
        QCOMPARE(p->devices->count(), 0);
        // A name made of spaces counts as no name, and the page stays.
        p->newDeviceName->setText("   ");
        next();
        QCOMPARE(wizard()->currentId(), int(VostranaInstaller::OnlineSelect));
        // Puts an id into the page's own selection that the server does not know, to provoke a
        // refusal; the server's reason is shown after the page's text.
        p->selectedCompany.insert("id", 999);
        p->newDeviceName->setText("Kasa S");
        next();
        QCOMPARE(wizard()->currentId(), int(VostranaInstaller::OnlineSelect));
        QCOMPARE(p->status->text(), QString("Kasa/ENU nije kreirana: Magacin nije pronadjen"));
    }

    void printer()
    {
        PrinterConfigPage p;
        QVERIFY(p.enabled->isChecked());
        QCOMPARE(p.model->currentText(), QString("ESC/POS 80mm"));
        QCOMPARE(p.connection->currentText(), QString("USB"));
        QCOMPARE(p.address->text(), QString("Generic / Text Only"));
        QCOMPARE(p.address->placeholderText(), QString("Generic / Text Only"));
        // Only the kinds whose port class exists are offered.
        QCOMPARE(p.connection->count(), 3);

        QVERIFY(p.validatePage());
        // A list of pairs rather than a map, because var expects the keys as UTF-8 literals.
        const QList<QPair<const char *, QVariant>> defaults = {
            {"Klasa Port za fp", "PrinterPort"}, {"Port za fiskalni adresa", "Generic / Text Only"}, {"Enable ESC/POS", 1},
            {"Sirina papira mm", "80"}, {"Linija teksta znakova", "48"}, {"Sirina papira px", "576"}, {"QR Veličina", "4"},
            {"QR Komanda", "0"}, {"QR Korekcija", "49"}, {"Komanda za sliku", "27"}, {"Printer Encoding", "IBM852"},
            {"Printer Code Page", "18"}, {"PortAktivan", 1}, {"Štampač računa", "EFIThermalPrinter"}};
        for (const auto &d : defaults)
            QCOMPARE(var(d.first), d.second);
        // -1 is QWizard's sign for the last page; a page outside a wizard has no country that
        // would lead on to the fiscal page.
        QCOMPARE(p.nextId(), -1);

        p.model->setCurrentIndex(3);
        // Typed before the kind is changed, to show that a new kind replaces the address with its
        // own default.
        p.address->setText("typed");
        p.connection->setCurrentIndex(1);
        QCOMPARE(p.address->text(), QString("/dev/ttyUSB0:115200:8N1"));
        QVERIFY(p.validatePage());
        QCOMPARE(var("Klasa Port za fp").toString(), QString("SerialPort"));
        // The one address field is split at the colons: the device goes to the address variable
        // and the speed to its own.
        QCOMPARE(var("Port za fiskalni adresa").toString(), QString("/dev/ttyUSB0"));
        QCOMPARE(var("Brzina porta za fp").toInt(), 115200);
        // The fourth model has its own line width, image command and code page: 31, 29 and 10 in
        // place of the defaults 48, 27 and 18.
        QCOMPARE(var("Linija teksta znakova").toString(), QString("31"));
        QCOMPARE(var("Komanda za sliku").toString(), QString("29"));
        QCOMPARE(var("Printer Code Page").toString(), QString("10"));
    }

    // kind is the index in the connection list: 0 for USB, 1 for serial and 2 for TCP. A number of
    // 0 stands where there is none to compare.
    void printerAddress_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("number"); // speed or TCP port
        QTest::newRow("tcp host and port") << 2 << "192.168.1.201:9101" << true << "192.168.1.201" << 9101;
        // Without a port the address gets 9100.
        QTest::newRow("tcp host alone") << 2 << "10.0.0.5" << true << "10.0.0.5" << 9100;
        // The colons belong to the address here; splitting at the last one would take 1 for the
        // port.
        QTest::newRow("tcp ipv6") << 2 << "::1" << true << "::1" << 9100;
        // Names are refused even with a valid port; the host must be a numeric address.
        QTest::newRow("tcp name") << 2 << "printer.local:9100" << false << "" << 0;
        // Beyond 65535, the highest TCP port.
        QTest::newRow("tcp bad port") << 2 << "10.0.0.5:99999" << false << "" << 0;
        QTest::newRow("serial device alone") << 1 << "/dev/ttyUSB0" << true << "/dev/ttyUSB0" << 115200;
        QTest::newRow("serial speed") << 1 << "COM4:9600" << true << "COM4" << 9600;
        QTest::newRow("serial bad speed") << 1 << "COM4:brzo" << false << "" << 0;
        // The speed is valid, but a frame other than 8N1 is refused.
        QTest::newRow("serial other frame") << 1 << "COM4:9600:7E1" << false << "" << 0;
        // A queue name may contain a colon, so USB addresses are not split.
        QTest::newRow("usb queue kept whole") << 0 << "EPSON TM:T20" << true << "EPSON TM:T20" << 0;
    }
    void printerAddress()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(bool, passes);
        QFETCH(QString, address);
        QFETCH(int, number);
        PrinterConfigPage p;
        // The kind must come first, since changing it overwrites the address.
        p.connection->setCurrentIndex(kind);
        p.address->setText(typed);
        QCOMPARE(p.validatePage(), passes);
        if (!passes) {
            QVERIFY(!p.status->text().isEmpty());
            // A refused page writes no variable at all, not even the ones that were valid.
            QVERIFY(Baza::sqlVariables.isEmpty());
            // A printer not in use is written as it is.
            p.enabled->setChecked(false);
            // The same bad address passes once the printer is switched off, and both flags are
            // written as 0.
            QVERIFY(p.validatePage());
            QCOMPARE(var("PortAktivan").toInt(), 0);
            QCOMPARE(var("Enable ESC/POS").toInt(), 0);
            return;
        }
        QCOMPARE(var("Port za fiskalni adresa").toString(), address);
        if (kind == 2)
            QCOMPARE(var("TCP port za fp").toInt(), number);
        if (kind == 1)
            QCOMPARE(var("Brzina porta za fp").toInt(), number);
    }

    // The Serbian kind goes on to the fiscal page; its PIN is never shown.
    void serbianPages()
    {
        startOnline("serbian", "marko", "Instal1");
        next();
        // The first click logs in, the second accepts the preselected company, store and device.
        next();
        QCOMPARE(wizard()->currentId(), int(VostranaInstaller::PrinterConfig));
        // Next is shown because a page follows for this kind; on a last page the wizard offers
        // Finish instead.
        QCOMPARE(wizard()->button(QWizard::NextButton)->isVisible(), true);
        next();
        QCOMPARE(var("Štampač računa").toString(), QString("ESIRThermalPrinter"));
        QCOMPARE(var("Javni registar subjekata").toString(), QString("NBSClient"));
        QCOMPARE(wizard()->currentId(), int(VostranaInstaller::Fiscal));
        auto *f = page<FiscalPage>(VostranaInstaller::Fiscal);
        QCOMPARE(f->pin->echoMode(), QLineEdit::Password);
        QCOMPARE(f->url->currentText(), QString("http://127.0.0.1:17878/api/v3/"));
        QCOMPARE(f->pin->text(), QString());

        f->url->setEditText("http://10.0.0.9:8888/api/v3/");
        f->pin->setText("4321");
        back();
        // Entering the page again runs its initialisation: the address falls back to the proposal,
        // while the typed PIN stays.
        next();
        QCOMPARE(f->url->currentText(), QString("http://127.0.0.1:17878/api/v3/"));
        QCOMPARE(f->pin->text(), QString("4321"));
        f->url->setEditText("http://10.0.0.9:8888/api/v3/");
        // Called directly instead of clicking Finish, which would start the installation.
        QVERIFY(f->validatePage());
        QCOMPARE(var("Adresa za fiskalizaciju").toString(), QString("http://10.0.0.9:8888/api/v3/"));
        QCOMPARE(var("PIN za pametnu karticu").toString(), QString("4321"));

        // Another country: no proposal, and the printer page is the last.
        wizard()->setProperty("country", "RS");
        // Run by hand to apply the changed country. nextId works out its answer when asked, so the
        // printer page needs no such call.
        f->initializePage();
        QCOMPARE(f->url->count(), 0);
        QCOMPARE(page<PrinterConfigPage>(VostranaInstaller::PrinterConfig)->nextId(), -1);
    }

    // The whole online path ends in the scenario script, with every
    // variable given by the pages: no question is asked, the port is a
    // TCP socket with host and port, and the secrets reach the database
    // intact but not the log.
    void installs_data()
    {
        // The engine travels as a plain int, which QtTest can store without registering the enum.
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite: me") << int(DbFixture::Sqlite) << "montenegrin";
        QTest::newRow("mysql: me") << int(DbFixture::Mysql) << "montenegrin";
        QTest::newRow("sqlite: rs") << int(DbFixture::Sqlite) << "serbian";
    }
    void installs()
    {
        QFETCH(int, engine);
        QFETCH(QString, kind);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        DbFixture db{DbFixture::Engine(engine)};
        QVERIFY(db.isValid());
        // Starts before the login, so the password typed there is covered by the log check at the
        // end too.
        LogCapture log;
        // The temporary byte array lives until the call returns, so the pointer stays valid inside
        // startOnline.
        startOnline(kind.toLatin1().constData(), "marko", "Instal1");
        next();
        next();
        auto *printer = page<PrinterConfigPage>(VostranaInstaller::PrinterConfig);
        printer->connection->setCurrentIndex(2);
        printer->address->setText("127.0.0.1:9101");
        const bool serbian = kind == "serbian";
        if (serbian) {
            // This kind has one page more, and Finish belongs to the last page.
            next();
            page<FiscalPage>(VostranaInstaller::Fiscal)->pin->setText("98765");
        }
        // A question of the script runner would be refused, not waited on.
        DialogAnswerer::instance()->setRejectUnanswered(true);
        // The click returns only when the script has run, so the database can be read straight
        // away. Refusing questions is limited to this one call and does not affect other tests.
        m_wizard->button(QWizard::FinishButton)->click();
        DialogAnswerer::instance()->setRejectUnanswered(false);
        QCOMPARE(m_wizard->result(), int(QDialog::Accepted));
        QVERIFY2(DialogAnswerer::instance()->answered().isEmpty(), qPrintable(DialogAnswerer::instance()->answered().join(',')));
        // The installation empties the variables, secrets included.
        QVERIFY(Baza::sqlVariables.isEmpty());

        // Ordered by id, so comparing a whole list also checks the order in which the properties
        // were written.
        auto rows = [&db](const QString &path) {
            return db.clientRows("SELECT p.name, p.value FROM object_property p JOIN object o ON o.id = p.object_id "
                                 "WHERE o.path = '" + path + "' ORDER BY p.id");
        };
        QCOMPARE(db.clientRows("SELECT class, active FROM object WHERE path = '/fp-port'"), QStringList{"TcpSocket\t1"});
        // start() has an empty name and must stand after the address and the port.
        QCOMPARE(rows("/fp-port"), (QStringList{"address\t127.0.0.1", "port\t9101", "\tstart()"}));
        QCOMPARE(db.clientRows("SELECT class FROM object WHERE path = '/fp'"),
                 QStringList(serbian ? "ESIRThermalPrinter" : "EFIThermalPrinter"));
        QCOMPARE(db.clientRows("SELECT class FROM object WHERE path = '/cipher'"), QStringList("OpenSSLCipher"));
        // Stored with its "%" encoded, as the loader reads settings.
        QSqlQuery q(db.db());
        q.prepare("SELECT value FROM object_property WHERE object_id = 28 AND name = 'password'");
        QVERIFY(q.exec() && q.next());
        // The quote and the backslash are single again, so the escaping was undone by the
        // database; only the "%" stays encoded.
        QCOMPARE(q.value(0).toString(), QString("Taj'na\\1%2541"));
        QVERIFY(rows("/cipher").contains("certificate\t./data/fiscal/9.pfx"));
        const QString sync = base() + "/pelkari/efi-sync.php";
        // The two kinds keep the sync address in different places: on /pos-sync as "url", or on
        // /efi as "Sync::url".
        if (serbian) {
            QVERIFY(rows("/efi").contains("pin\t98765"));
            QVERIFY(rows("/efi").contains("url\thttp://127.0.0.1:17878/api/v3/"));
            QVERIFY(rows("/pos-sync").contains("url\t" + sync));
            QVERIFY(rows("/pos-sync").contains("remoteId\t87"));
        } else {
            QVERIFY(rows("/efi").contains("Sync::url\t" + sync));
            QVERIFY(rows("/efi").contains("company\t02345678"));
            QVERIFY(rows("/efi").contains("device\txy987zz123"));
        }
        // The company and the user from the server's selection are entered under the ids they have
        // there.
        QCOMPARE(db.clientRows("SELECT name FROM subject WHERE id = 3"), QStringList("Prodavnica d.o.o."));
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM user WHERE id = 41"), QStringList("1"));
        // The certificate password is looked for in plain form and with its quote doubled, because
        // a logged SQL statement would contain the second.
        for (const QString &secret : {"Taj'na", "Taj''na", "98765", "Instal1"})
            QVERIFY2(!log.contains(secret), qPrintable(secret));
    }
};

QTEST_MAIN(TestOnlinePages)
#include "tst_onlinepages.moc"
