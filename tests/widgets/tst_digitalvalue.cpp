/*
 * Tests a form that displays and controls one digital device, found by its registered path. Two
 * small device classes defined here feed the form through signals and record what it writes back.
 * The devices are members of the test object, registered once before the first test, so their
 * values carry over from one test to the next. Tests that depend on the input's state therefore
 * set it first. Control runs both ways: device signals move the sliders, and slider actions reach
 * the device when simulation is switched on.
 */
#include "DigitalValueForm.h"
#include "LogCapture.h"
#include "Object.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QAction>
#include <QtTest>

// Stand-ins with the field devices' properties, signals and slots.
class DigitalInput : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY valueChanged)
public:
    bool value() const { return m_value; }
    // Counts calls to setValue(), including those that change nothing, so a test can prove that
    // the form did not write at all.
    int writes = 0;
signals:
    void valueChanged(bool arg);
public slots:
    void setValue(bool arg)
    {
        ++writes;
        // The signal is sent on a real change only, which also ends a loop between a slider and
        // the device that update each other.
        if (m_value == arg)
            return;
        m_value = arg;
        emit valueChanged(arg);
    }

private:
    bool m_value = false;
};

// Inherits the value property and its signal, so an output can be viewed wherever an input can,
// with the wanted state added.
class DigitalOutput : public DigitalInput
{
    Q_OBJECT
signals:
    void wantedChanged(bool wanted);
public slots:
    // Nothing is stored: the signal goes out on every call, even for a repeated value.
    void setWanted(bool wanted) { emit wantedChanged(wanted); }
};

class TestDigitalValue : public QObject
{
    Q_OBJECT

private:
    static QSlider *slider(DigitalValueForm &f, const char *name) { return f.findChild<QSlider *>(name); }

private slots:
    // Qt Test runs this once before the other test functions. The registered addresses belong to
    // members, so they stay valid for the whole run.
    void initTestCase()
    {
        m_in.setObjectName("ulaz1");
        m_out.setObjectName("izlaz1");
        m_other.setObjectName("drugo");
        Object::registerObject("/tst/in", &m_in);
        Object::registerObject("/tst/out", &m_out);
        Object::registerObject("/tst/other", &m_other);
    }

    void outputThenInput()
    {
        DigitalValueForm form;
        QCOMPARE(form.objectName(), QString("DigitalValueForm"));
        QVERIFY(Object::answers(&form, "Layout"));
        form.setViewee("/tst/out");
        QCOMPARE(form.findChild<QLabel *>("name")->text(), QString("izlaz1"));
        // The form is never shown, so isVisible() would be false for its children. isVisibleTo()
        // tells whether they would appear along with the form.
        QVERIFY(slider(form, "wanted")->isVisibleTo(&form));
        QVERIFY(form.findChild<QToolButton *>("action")->isVisibleTo(&form));
        m_out.setWanted(true);
        QCOMPARE(slider(form, "wanted")->value(), 1);

        // Set before the form is attached, so the slider can reach 1 only if setViewee() reads the
        // current value instead of waiting for a signal.
        m_in.setValue(true);
        form.setViewee("/tst/in");
        QCOMPARE(slider(form, "value")->value(), 1);
        QVERIFY(!slider(form, "wanted")->isVisibleTo(&form));
        QVERIFY(!form.findChild<QToolButton *>("action")->isVisibleTo(&form));
        // The output no longer reaches the form.
        m_out.setWanted(false);
        // This first call changes nothing and sends no signal. The next two send true and then
        // false, so a leftover connection would leave the slider at 0 instead of the expected 1.
        m_out.setValue(false);
        m_out.setValue(true);
        m_out.setValue(false);
        QCOMPARE(slider(form, "wanted")->value(), 1);
        QCOMPARE(slider(form, "value")->value(), 1);
        m_in.setValue(false);
        QCOMPARE(slider(form, "value")->value(), 0);
    }

    void realDeviceCannotBeForced()
    {
        m_in.setValue(false);
        DigitalValueForm form;
        form.setViewee("/tst/in");
        // Taken after setViewee(), so the later comparison covers just the slider actions.
        const int writes = m_in.writes;
        LogCapture log;
        // Without simulation the move is undone: the slider returns to 0 and the device gets no
        // write.
        slider(form, "value")->setValue(1);
        QCOMPARE(slider(form, "value")->value(), 0);
        QCOMPARE(m_in.writes, writes);
        QVERIFY(log.contains(QtDebugMsg, "forcing value"));
        QMetaObject::invokeMethod(slider(form, "value"), "sliderPressed");
        QCOMPARE(m_in.value(), false);
    }

    void simulationFlipsTheInput()
    {
        m_in.setValue(false);
        DigitalValueForm form;
        form.setViewee("/tst/in");
        form.setSimulate(true);
        // Pressing the slider inverts the device value, here false to true, and the slider follows
        // to 1.
        QMetaObject::invokeMethod(slider(form, "value"), "sliderPressed");
        QCOMPARE(m_in.value(), true);
        QCOMPARE(slider(form, "value")->value(), 1);
        LogCapture log;
        // Moving the slider, unlike pressing it, writes the slider's own value: 0 becomes false.
        slider(form, "value")->setValue(0);
        QCOMPARE(m_in.value(), false);
        QVERIFY(log.contains(QtDebugMsg, "simulating value"));
    }

    void directSetValueLogsNullptrSender()
    {
        DigitalValueForm form;
        LogCapture log;
        // A direct call has no signal sender, hence the "nullptr" in the expected log line.
        form.setValue(true);
        QVERIFY(log.contains(QtDebugMsg, "setValue  true \"nullptr\""));
        QCOMPARE(slider(form, "value")->value(), 1);
    }

    void wrongVieweesChangeNothing()
    {
        DigitalValueForm form;
        form.setViewee("/tst/in");
        LogCapture log;
        form.setViewee("/tst/none");
        QVERIFY(log.contains(QtCriticalMsg, "DigitalValueForm: /tst/none nije pronadjen"));
        // This path is registered, but its object is a plain QObject, so the class check rejects
        // it. The earlier device and its label stay in place.
        form.setViewee("/tst/other");
        QVERIFY(log.contains(QtCriticalMsg, "DigitalValueForm: drugo nije klase DigitalInput,"));
        QCOMPARE(form.device(), &m_in);
        QCOMPARE(form.findChild<QLabel *>("name")->text(), QString("ulaz1"));
    }

    void alignRightThenLeft()
    {
        DigitalValueForm form;
        auto *line = form.findChild<QHBoxLayout *>("hLayout");
        // Lists the object names from left to right. Every layout entry must be a widget, because
        // widget() returns null for a spacer.
        auto order = [&] {
            QStringList names;
            for (int i = 0; i < line->count(); ++i)
                names << line->itemAt(i)->widget()->objectName();
            return names;
        };
        form.alignRight();
        QCOMPARE(order(), QStringList({"name", "action", "wanted", "value"}));
        QVERIFY(form.findChild<QLabel *>("name")->alignment() & Qt::AlignRight);
        form.alignLeft();
        QCOMPARE(order(), QStringList({"value", "wanted", "action", "name"}));
        QVERIFY(form.findChild<QLabel *>("name")->alignment() & Qt::AlignLeft);
    }

    void addAppendsBelowTheLine()
    {
        DigitalValueForm form;
        auto *extra = new QLabel("extra");
        Object::registerObject("/tst/extra", extra);
        form.add("/tst/extra");
        auto *box = form.findChild<QVBoxLayout *>("verticalLayout");
        // The layout gives the label a parent, so it is destroyed together with the form.
        QCOMPARE(box->itemAt(box->count() - 1)->widget(), extra);
        LogCapture log;
        form.add("/tst/missing", 3, 4);
        QVERIFY(log.contains(QtCriticalMsg, "Dodavanje forme 0"));
        form.add("/tst/other");
        QVERIFY(log.contains(QtCriticalMsg, "Ne nasledjuje QWidget"));
    }

    void actionButtonCarriesImpulsAndTaster()
    {
        DigitalValueForm form;
        auto *button = form.findChild<QToolButton *>("action");
        QCOMPARE(button->actions().size(), 2);
        QCOMPARE(button->defaultAction()->text(), QString("Impuls"));
        QCOMPARE(button->actions().at(1)->text(), QString("Taster"));
        QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
    }

private:
    // Kept as members so that they outlive the forms, which are local to each test function.
    DigitalInput m_in;
    DigitalOutput m_out;
    QObject m_other;
};

QTEST_MAIN(TestDigitalValue)
#include "tst_digitalvalue.moc"
