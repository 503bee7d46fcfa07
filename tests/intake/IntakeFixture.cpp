/*
 * Builds the database with its tax and payment rows first, then the printer rig. The first step
 * that fails leaves its reason in m_error and m_valid false, with m_rig possibly still null. The
 * accessors dereference m_rig unchecked, so a test must check isValid() before it uses them.
 */
#include "IntakeFixture.h"

#include "Item.h"
#include "ItemModel.h"
#include "Object.h"
#include "TimeSource.h"

#include <QtTest>

IntakeFixture::IntakeFixture()
{
    TimeSource::reset();
    m_db.reset(new PaymentsFixture(DbFixture::Sqlite));
    if (!m_db->isValid()) {
        m_error = m_db->error();
        return;
    }
    if (!m_db->exec(QStringLiteral(
            "INSERT INTO tax (id, name, percent, tax_group) VALUES (11, 'Oslobodjeno', 0, 0);"
            "INSERT INTO tax (id, name, percent, tax_group) VALUES (12, 'PDV 21', 21, 1);"
            "INSERT INTO tax (id, name, percent, tax_group) VALUES (13, 'PDV 7', 7, 2);"
            "INSERT INTO payment_type (id, name, fiscal_id) VALUES (1, 'Gotovina', 0);"
            "INSERT INTO payment_type (id, name, fiscal_id) VALUES (2, 'Kartica', 3);"
            "INSERT INTO payment_type (id, name, fiscal_id) VALUES (3, 'Cek', 2);"
            "INSERT INTO payment_type (id, name, fiscal_id) VALUES (4, 'Virman', 1)"))) {
        m_error = m_db->error();
        return;
    }
    m_rig.reset(new DatecsRig(QStringLiteral("FP700")));
    if (!m_rig->fp) {
        m_error = QStringLiteral("no FP700");
        return;
    }
    m_rig->device.password = m_rig->fp->password();
    // The path is the one the tests hand to setPrinter().
    Object::registerObject(QStringLiteral("/fp"), m_rig->fp.data());
    m_valid = true;
}

IntakeFixture::~IntakeFixture()
{
    // Reverse of the order of construction: the printer goes while the database still exists.
    m_rig.reset();
    m_db.reset();
}

void IntakeFixture::refuseNextReceipt()
{
    m_rig->device.script('0', DatecsImitator::Reply, QByteArray());
}

int IntakeFixture::printed() const
{
    // After two receipts the device stands at 1002, which gives 2.
    return m_rig->device.receiptNumber - 1000;
}

bool IntakeFixture::waitForPrinted(int count, int timeoutMs) const
{
    // Waiting runs the event loop, so work in this thread goes on; false means the time ran out.
    return QTest::qWaitFor([&] { return printed() >= count; }, timeoutMs);
}

QStringList IntakeFixture::sales() const
{
    QStringList list;
    for (const DatecsImitator::Request &request : m_rig->device.requestsOf('4'))
        list << QString::fromLatin1(request.data);
    return list;
}

Item *IntakeFixture::item(int id)
{
    // A missing id gives null, which the unchecked cast keeps.
    return static_cast<Item *>(ItemModel::instance()->rowsById.value(id));
}
