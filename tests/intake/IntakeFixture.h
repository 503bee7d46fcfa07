#pragma once

#include "DatecsRig.h"
#include "PaymentsFixture.h"

#include <QStringList>

#include <memory>

class Item;

// What every intake prints against, on a fresh SQLite database:
//
//   tax id  group  rate         payment type  fiscal kind
//   11      0      0 %          1 Gotovina    0 cash
//   12      1      21 %         2 Kartica     3 card
//   13      2      7 %          3 Cek         2 cheque
//                               4 Virman      1 credit
//
// (tax ids apart from the groups, so that one is never taken for the
// other), and a Datecs FP700 against its imitated device, registered as
// "/fp". The device numbers its receipts from 1001.
class IntakeFixture
{
public:
    IntakeFixture();
    ~IntakeFixture();

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    PaymentsFixture &db() { return *m_db; }
    Datecs *printer() { return m_rig->fp.data(); }
    DatecsImitator &device() { return m_rig->device; }

    // The device refuses to open the next receipt: the printer fails it at
    // once with its reason, nothing printed.
    void refuseNextReceipt();
    // Receipts the device closed so far.
    int printed() const;
    bool waitForPrinted(int count, int timeoutMs = 10000) const;
    // The device's sale commands, as it received them ("10#5.00*2.000;…").
    QStringList sales() const;
    // An item of the item master, null when there is none.
    static Item *item(int id);

private:
    std::unique_ptr<PaymentsFixture> m_db;
    std::unique_ptr<DatecsRig> m_rig;
    bool m_valid = false;
    QString m_error;
};

#define INTAKE_FIXTURE(var)                                                   \
    IntakeFixture var;                                                        \
    QVERIFY2(var.isValid(), qPrintable(var.error()))
