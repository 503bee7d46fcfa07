// The fuel forms without a database: the controller strip's names and
// colours from the masks, a display's numbers and click, the nozzle glyph
// animation, and the dispenser object's change signals.
#include "FuelDispenser.h"
#include "FuelDispenserForm.h"
#include "FuelDisplay.h"
#include "FuelDisplayForm.h"
#include "FuelNozzle.h"
#include "KomKon.h"
#include "KomKonForm.h"
#include "LogCapture.h"
#include "T_Loger.h"
#include "TempWorkDir.h"

#include <QGroupBox>
#include <QLCDNumber>
#include <QToolButton>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Fills loggers, displays, nozzles and masks by hand, calls updateUI on the forms and reads back
// their texts, colours and numbers. The forms pull their values at each updateUI, so a changed
// field shows only after the next call. The strip takes its names from the shared list
// T_Loger::loggers and its colours from the controller's masks. The list holds bare pointers while
// the test owns the loggers, so the returned pointer must be kept for as long as the strip is
// refreshed.
std::unique_ptr<T_Loger> listedLogger(quint8 address, const QString &name)
{
    std::unique_ptr<T_Loger> logger(new T_Loger);
    logger->address = address;
    logger->name = name;
    logger->state = T_Loger::Due;
    T_Loger::loggers.append(logger.get());
    return logger;
}

// Reads the palette under the role the label itself uses, so the tests depend on colours being set
// through the palette.
QColor background(const QLabel *label)
{
    return label->palette().color(label->backgroundRole());
}

QColor text(const QLabel *label)
{
    return label->palette().color(label->foregroundRole());
}

} // namespace

class TestFuelForms : public QObject
{
    Q_OBJECT

private slots:
    void stripShowsGroupsAndMasks()
    {
        // Must come before the controller, which looks for its configuration in the working
        // directory as it is built.
        TempWorkDir folder; // no configuration here: a controller without loggers
        KomKon controller;
        KomKonForm strip;
        // The label number is the high half of the address: 0x10 and 0x1F both go to label 1, 0x02
        // to label 0, and 0x80 would need label 8, which lies past the last one.
        auto first = listedLogger(0x10, "Prvi");
        auto second = listedLogger(0x1F, "Drugi");
        auto zero = listedLogger(0x02, "Nula");
        auto high = listedLogger(0x80, "Visoki");

        // Without a controller: names, no colours.
        const QColor initial = background(strip.labels[0]);
        strip.updateUI();
        // Two loggers share this label, and the later one in the list gives the name.
        QCOMPARE(strip.labels[1]->text(), QString("Drugi"));
        QCOMPARE(strip.labels[0]->text(), QString("Nula"));
        // The dot marks a group without a logger.
        QCOMPARE(strip.labels[3]->text(), QString("."));
        QCOMPARE(background(strip.labels[0]), initial);
        // isVisibleTo asks whether the button would show if the strip did; isVisible would be
        // false here anyway, as the strip is never shown.
        QVERIFY(!strip.debugButton->isVisibleTo(&strip));

        strip.setController(&controller);
        // Bits 0 and 2 were polled, only bit 0 answered, and bit 2 was polled last. Label 0 is
        // therefore green with black text and label 2 red with white, although no logger belongs
        // to group 2.
        controller.polled = 0x05;
        controller.answered = 0x01;
        controller.lastPolled = 0x04;
        strip.updateUI();
        const QColor gray(160, 160, 164);
        QCOMPARE(background(strip.labels[0]), QColor(0, 255, 0));
        QCOMPARE(text(strip.labels[0]), QColor(Qt::black));
        QCOMPARE(background(strip.labels[2]), QColor(255, 0, 0));
        QCOMPARE(text(strip.labels[2]), QColor(Qt::white));
        // Groups that were not polled stay gray, label 1 included, though it has named loggers.
        for (int i : {1, 3, 4, 5, 6, 7}) {
            QCOMPARE(background(strip.labels[i]), gray);
            QCOMPARE(text(strip.labels[i]), QColor(Qt::black));
        }

        // A logger not configured yet stops the refresh before anything changes.
        auto unconfigured = listedLogger(0x30, "Novi");
        unconfigured->state = T_Loger::Unconfigured;
        // Moved to the front so that the refresh meets it before any configured logger.
        T_Loger::loggers.move(T_Loger::loggers.size() - 1, 0);
        // With bit 2 answered, a full refresh would turn label 2 away from red; its staying red
        // proves that the refresh was cut short.
        controller.answered = 0x05;
        strip.updateUI();
        QCOMPARE(background(strip.labels[2]), QColor(255, 0, 0));
    }

    void displayShowsLastDispensingAndSelectsIt()
    {
        FuelDisplay display;
        display.name = "L1";
        FuelNozzle a, b;
        // The display only points to the nozzles. Both are declared before the form, so they
        // outlive it.
        display.nozzles = {&a, &b};
        FuelDisplayForm form;
        // A form without a display must stand an update and show 0.
        form.updateUI();
        QCOMPARE(form.total->value(), 0.0);

        form.setDisplay(&display);
        QCOMPARE(form.dispenserForms.size(), 2);
        QCOMPARE(form.groupBox->title(), QString("L1"));
        QSignalSpy selected(&form, &FuelDisplayForm::documentSelected);
        form.updateUI();
        QTest::mouseClick(&form, Qt::LeftButton);
        QCOMPARE(selected.count(), 0); // no dispensing yet

        display.amount = 20;
        display.unitPrice = 1.45;
        display.documentId = 42;
        // Nine updates here and the one before the first click make ten, hence phase 10 in both
        // nozzle forms.
        for (int i = 0; i < 9; ++i)
            form.updateUI();
        // The form works out the total itself: 20 * 1.45 = 29.
        QCOMPARE(form.total->value(), 29.0);
        QCOMPARE(form.quantity->value(), 20.0);
        QCOMPARE(form.price->value(), 1.45);
        QCOMPARE(form.dispenserForms.at(0)->phase, 10);
        QCOMPARE(form.dispenserForms.at(1)->phase, 10);
        QTest::mouseClick(&form, Qt::LeftButton);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toInt(), 42);
    }

    void nozzleGlyphs()
    {
        FuelDispenserForm form;
        form.updateUI();
        // This pattern stands for a form without a nozzle; its phase does not advance either.
        QCOMPARE(form.label->text(), QString::fromUtf8("▚▚"));
        QCOMPARE(form.phase, 0);

        FuelNozzle nozzle;
        nozzle.flagA = true;
        nozzle.flagB0 = true;
        form.nozzle = &nozzle;
        QStringList shown;
        // Four updates in a row must give four different pictures, which is one round of the
        // animation for this pair of flags.
        for (int i = 0; i < 4; ++i) {
            form.updateUI();
            shown << form.label->text();
        }
        QCOMPARE(shown, QString::fromUtf8("█▔,▔█,▁█,█▁").split(','));

        // Steady and blank rows, and one row per animated combination.
        QCOMPARE(FuelDispenserForm::glyph(false, false, false, 2), QString("  "));
        // glyph is static and takes the phase as an argument, so single combinations can be
        // checked without a form or a nozzle.
        QCOMPARE(FuelDispenserForm::glyph(true, false, false, 3), QString::fromUtf8("██"));
        QCOMPARE(FuelDispenserForm::glyph(false, false, true, 2), QString::fromUtf8("▀▀"));
        QCOMPARE(FuelDispenserForm::glyph(true, false, true, 5), QString::fromUtf8("▛▀"));
        QCOMPARE(FuelDispenserForm::glyph(true, true, true, 3), QString::fromUtf8("▄█"));
    }

    void dispenserSignalsChangesOnly()
    {
        FuelDispenser dispenser;
        QSignalSpy current(&dispenser, &FuelDispenser::currentChanged);
        QSignalSpy valve(&dispenser, &FuelDispenser::valveChanged);
        QSignalSpy factor(&dispenser, &FuelDispenser::factorChanged);
        dispenser.setCurrent(5);
        // Setting the same value again must stay silent, so only one signal is counted.
        dispenser.setCurrent(5);
        QCOMPARE(current.count(), 1);

        dispenser.setValve(1);
        dispenser.setValve(2); // the flag is already set: 2 is news to the number only
        QCOMPARE(valve.count(), 2);
        // The second signal is sent because the number went from 1 to 2, yet it carries the flag,
        // which reads as 1.
        QCOMPARE(valve.at(1).at(0).toInt(), 1);
        QCOMPARE(dispenser.valve(), true);

        LogCapture log;
        log.setQuiet(true);
        // No signal here shows that the factor of a new dispenser is already 1.0.
        dispenser.setFactor(1.0);
        QCOMPARE(factor.count(), 0);
        dispenser.setFactor(0.0);
        dispenser.setFactor(0.0);
        QCOMPARE(factor.count(), 1);
        // The warning is written on each of the three calls, whether or not the value changed.
        QCOMPARE(log.count(QtWarningMsg, "Floating point comparison needs context sanity check"), 3);
    }
};

QTEST_MAIN(TestFuelForms)
#include "tst_fuelforms.moc"
