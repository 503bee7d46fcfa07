// The address panel and the delivery panel: what a save stores, removal,
// read-only refusals, the preselected city and country, and an address
// shared with another holder (a document).
#include "Address.h"
#include "CityModel.h"
#include "DeliveryAddressForm.h"
#include "DeliveryType.h"
#include "DeliveryTypeModel.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "TimeSource.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

const char *places = "INSERT INTO country (id, name, iso_alpha_2, iso_alpha_3) VALUES (1, 'Crna Gora', 'ME', 'MNE'), "
                     "(472, 'Srbija', 'RS', 'SRB');"
                     "INSERT INTO city (id, country_id, name) VALUES (-1, 472, 'Beograd'), (1, 1, 'Andrijevica'), "
                     "(10, 1, 'Kolašin'), (12, 1, 'Mojkovac');"
                     "INSERT INTO delivery_type (id, name) VALUES (1, 'Lično'), (2, 'Kurir')";

template<typename T = QWidget>
T *child(QWidget *form, const char *name)
{
    T *found = form->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning() << "no child" << name;
    return found;
}

void fill(QWidget *form, const QString &name, const QString &address)
{
    child<QLineEdit>(form, "name")->setText(name);
    child<QPlainTextEdit>(form, "address")->setPlainText(address);
}

int cityIdShown(QWidget *form)
{
    const QComboBox *box = child<QComboBox>(form, "city");
    return box->currentIndex() < 0 ? 0 : box->model()->index(box->currentIndex(), 0).data().toInt();
}

class Holder : public QObject
{
};

} // namespace

class TestAddressForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TimeSource::setNow(QDateTime(QDate(2026, 2, 3), QTime(10, 0))); }
    void cleanupTestCase() { TimeSource::reset(); }

    void saveUpdateAndRemove_data() { DbFixture::addEngineRows(); }
    void saveUpdateAndRemove()
    {
        MASTER_FIXTURE(db);
        QVERIFY(db.exec(places));
        AddressForm form;
        QSignalSpy accepted(&form, &AddressForm::accept);

        // Lengths count the raw text: 3 and 5 characters pass, 2 and 4 not.
        struct Case { const char *name; const char *address; const char *refusal; };
        const Case cases[] = {{"Al", "Ulica", "Niste unijeli ime"}, {"Ana", "Ul 1", "Niste unijeli adresu"}};
        for (const Case &c : cases) {
            LogCapture log;
            fill(&form, c.name, c.address);
            form.on_save_clicked();
            QVERIFY2(log.contains(QtCriticalMsg, c.refusal), qPrintable(log.dump()));
            QCOMPARE(accepted.count(), 0);
        }
        QVERIFY(!form.address());

        fill(&form, "Ana", "Ulica 1");
        child<QComboBox>(&form, "city")->setCurrentIndex(2); // Kolašin
        child<QComboBox>(&form, "country")->setCurrentIndex(0);
        form.on_save_clicked();
        QCOMPARE(accepted.count(), 1);
        QVERIFY(form.address());
        const int id = form.address()->id();
        QVERIFY(id > 0);
        QCOMPARE(db.cli("SELECT name, address, city_id, country_id, subject_id FROM address"),
                 QStringList{"Ana|Ulica 1|10|1|NULL"});

        // A second save updates the same row.
        fill(&form, "Ana Anić", "Ulica 2");
        form.on_save_clicked();
        QCOMPARE(accepted.count(), 2);
        QCOMPARE(form.address()->id(), id);
        QCOMPARE(db.cli("SELECT id, name FROM address"), QStringList{QString("%1|Ana Anić").arg(id)});

        // Removing deletes the row, empties the fields and accepts.
        form.on_remove_clicked();
        QCOMPARE(accepted.count(), 3);
        QVERIFY(!form.address());
        QVERIFY(form.isEmpty());
        QCOMPARE(child<QLineEdit>(&form, "name")->text(), QString());
        QCOMPARE(db.cli("SELECT COUNT(*) FROM address"), QStringList{"0"});

        // Nothing held: removing only clears and accepts.
        fill(&form, "Neko", "Negdje");
        form.checkEmpty();
        QVERIFY(!form.isEmpty());
        form.on_remove_clicked();
        QCOMPARE(accepted.count(), 4);
        QVERIFY(form.isEmpty());
    }

    void showsAddressByExactIds()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(places));
        Holder owner; // the caller keeps its records; the panel must not free them
        Address address;
        address.setValue("name", "Marko");
        address.setValue("address", "Njegoševa 1");
        address.setValue("city_id", 1);
        address.setValue("country_id", 472);
        address.addObserver(&owner);
        Address other;
        other.setValue("name", "X");
        other.setValue("city_id", 12);
        other.setValue("country_id", 999);
        other.addObserver(&owner);
        AddressForm form;
        form.setAddress(&address);
        QCOMPARE(cityIdShown(&form), 1);
        QCOMPARE(child<QComboBox>(&form, "country")->currentIndex(), 1);
        QCOMPARE(child<QPlainTextEdit>(&form, "address")->toPlainText(), QStringLiteral("Njegoševa 1"));

        // An id the model does not hold keeps the current row.
        form.setAddress(&other);
        QCOMPARE(cityIdShown(&form), 12);
        QCOMPARE(child<QComboBox>(&form, "country")->currentIndex(), 1);
        // Revert shows the held record again, also after the fields changed.
        fill(&form, "Promijenjeno", "nešto");
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // A shortcut clicks its button after the button's short animation;
        // the text fields keep Ctrl+Z for their own undo.
        child(&form, "city")->setFocus();
        QTest::keyClick(form.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(child<QLineEdit>(&form, "name")->text(), QStringLiteral("X"));
        form.setAddress(nullptr);
        QCOMPARE(address.observerCount(), 1);
        QCOMPARE(other.observerCount(), 1);
    }

    void readOnlyRefuses()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(places));
        DeliveryAddressForm form;
        form.setObjectName("delivery");
        QSignalSpy accepted(&form, &AddressForm::accept);
        form.setReadOnly(true);
        QVERIFY(!child(&form, "save")->isEnabled());
        QVERIFY(!child(&form, "remove")->isEnabled());
        QVERIFY(child(&form, "revert")->isEnabled() && child(&form, "cancel")->isEnabled());
        fill(&form, "Ana", "Ulica 1");
        LogCapture log;
        form.on_save_clicked();
        form.on_remove_clicked();
        QCOMPARE(log.count(QtCriticalMsg, "delivery on_save_clicked Dokument je zaključen i ne može se mijenjati"), 1);
        QCOMPARE(log.count(QtCriticalMsg, "delivery on_remove_clicked Dokument je zaključen i ne može se mijenjati"), 1);
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(db.cli("SELECT COUNT(*) FROM address"), QStringList{"0"});
        form.setReadOnly(false);
        QVERIFY(child(&form, "save")->isEnabled());
    }

    void defaultPlaces()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(places));
        {
            // No keys: the first city and country.
            AddressForm form;
            QCOMPARE(cityIdShown(&form), -1);
            QCOMPARE(child<QComboBox>(&form, "country")->currentIndex(), 0);
            child<QComboBox>(&form, "city")->setCurrentIndex(3);
            child<QComboBox>(&form, "country")->setCurrentIndex(1);
            child<QToolButton>(&form, "saveDefault")->click();
        }
        QSettings settings("./data/settings.ini", QSettings::IniFormat);
        QCOMPARE(settings.value("city/id").toInt(), 12);
        QCOMPARE(settings.value("country/id").toInt(), 472);
        {
            AddressForm form;
            QCOMPARE(cityIdShown(&form), 12);
            QCOMPARE(child<QComboBox>(&form, "country")->currentIndex(), 1);
        }
        // An id no longer known selects nothing.
        settings.setValue("city/id", 99);
        settings.sync();
        AddressForm form;
        QCOMPARE(child<QComboBox>(&form, "city")->currentIndex(), -1);
    }

    void deliveryPanel()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(places));
        DeliveryAddressForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Isporuka"));
        QSignalSpy accepted(&form, &AddressForm::accept);
        auto *date = child<QDateEdit>(&form, "deliveryDate");
        auto *typeBox = child<QComboBox>(&form, "deliveryType");
        QCOMPARE(date->date(), QDate(2026, 2, 3));

        // An invalid date shows today and is kept for revert.
        form.setDeliveryDate(QDate());
        QCOMPARE(date->date(), QDate(2026, 2, 3));
        QVERIFY(!form.heldDeliveryDate().isValid());
        form.setDeliveryDate(QDate(2026, 3, 1));
        QCOMPARE(form.deliveryDate(), QDate(2026, 3, 1));

        // Selecting a type does not hold it; saving does.
        DeliveryTypeModel *types = DeliveryTypeModel::instance();
        auto *courier = static_cast<DeliveryType *>(types->rowsById.value(2));
        form.setDeliveryType(courier);
        QCOMPARE(typeBox->currentIndex(), 1);
        QVERIFY(!form.deliveryType());
        fill(&form, "Ana", "Ulica 1");
        form.on_save_clicked();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(form.deliveryType(), courier);

        // Revert selects the held type and date again.
        typeBox->setCurrentIndex(0);
        date->setDate(QDate(2026, 5, 5));
        form.on_revert_clicked();
        QCOMPARE(typeBox->currentIndex(), 1);
        QCOMPARE(date->date(), QDate(2026, 3, 1));

        // The held type outlives a merge that replaces the model's rows.
        types->update(jsonArray(R"([{"id": 1, "name": "Lično"}, {"id": 2, "name": "Kurir", "version": 2}])"), true);
        QVERIFY(types->rowsById.value(2) != courier);
        QCOMPARE(form.deliveryType()->name(), QStringLiteral("Kurir"));

        // Removing: no address, no type, today's date.
        date->setDate(QDate(2026, 4, 4));
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(form.windowHandle(), Qt::Key_D, Qt::ControlModifier);
        QTRY_COMPARE(accepted.count(), 2);
        QVERIFY(!form.address() && !form.deliveryType());
        QCOMPARE(form.deliveryDate(), QDate(2026, 2, 3));
        QCOMPARE(db.cli("SELECT COUNT(*) FROM address"), QStringList{"0"});

        // The compact layout leaves the texts off the four buttons.
        form.responsive();
        QCOMPARE(child<QToolButton>(&form, "save")->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(child<QToolButton>(&form, "revert")->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }

    void sharedAddressFreedByLastHolder()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(places));
        DeliveryAddressForm form;
        Holder document;
        fill(&form, "Ana", "Ulica 1");
        form.on_save_clicked();
        Address *address = form.address();
        // The host gives it to the document, which holds it too.
        address->addObserver(&document);
        QSignalSpy cancelled(&form, &AddressForm::reject);
        form.on_cancel_clicked();
        QCOMPARE(cancelled.count(), 1);

        // The panel removes it: the row goes, the object stays for the
        // document until it lets go.
        form.on_remove_clicked();
        QCOMPARE(address->observerCount(), 1);
        QVERIFY(address->hasObserver(&document));
        QCOMPARE(address->id(), 0);
        address->removeObserver(&document);
        QCOMPARE(address->observerCount(), 0);
        delete address;

        // An address the document held first, shown and then dropped by the
        // panel, stays the document's.
        auto *kept = new Address;
        kept->addObserver(&document);
        form.setAddress(kept);
        form.setAddress(nullptr);
        QCOMPARE(kept->observerCount(), 1);
        kept->removeObserver(&document);
        delete kept;
    }

    void failedRemoveKeepsAddress()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(places));
        AddressForm form;
        fill(&form, "Ana", "Ulica 1");
        form.on_save_clicked();
        QVERIFY(form.address());
        // The row went away behind the panel's back: nothing to delete.
        QVERIFY(db.exec("DELETE FROM address"));
        QSignalSpy accepted(&form, &AddressForm::accept);
        LogCapture log;
        form.on_remove_clicked();
        QVERIFY(log.contains(QtCriticalMsg, "Greska brisanja adrese"));
        QCOMPARE(accepted.count(), 0);
        QVERIFY(form.address());
    }
};

QTEST_MAIN(TestAddressForm)
#include "tst_addressform.moc"
