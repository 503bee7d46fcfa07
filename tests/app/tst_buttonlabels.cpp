// The dialogs a cashier meets with big buttons (icon over two or three lines
// of text) show the whole of every label, under the program's own style and
// style sheet: at the size they open with and at the smallest size their
// window can be given; and the fields a dialog finds missing are framed.
#include "AddDiscountForm.h"
#include "AppStyle.h"
#include "DbFixture.h"
#include "DocumentContactForm.h"
#include "SubjectEditForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Maker = std::function<QDialog *()>;

// The labels of the dialog's visible buttons that do not fit: a button
// lower than the style says its icon and text need, or a hint that leaves
// the text out.
QStringList cutLabels(QDialog *dialog)
{
    QStringList cut;
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        int needed = text.height();
        auto *tool = qobject_cast<QToolButton *>(button);
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
            needed += button->iconSize().height();
        const int hint = button->sizeHint().height();
        if (button->height() < hint || hint < needed)
            cut << QStringLiteral("%1 \"%2\": %3 px, needs %4 (hint %5)")
                       .arg(button->objectName(), QString(button->text()).replace('\n', '|'))
                       .arg(button->height())
                       .arg(needed)
                       .arg(hint);
    }
    return cut;
}

} // namespace

Q_DECLARE_METATYPE(Maker)

class TestButtonLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(applyAppStyle(qApp, QStringLiteral(":/style/pos.qss")));
        QVERIFY(!qApp->styleSheet().isEmpty());
    }

    void labelsFit_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<int>("buttons");
        QTest::newRow("discounts") << Maker([] { return new AddDiscountForm(nullptr); }) << 3;
        QTest::newRow("customer contact") << Maker([] { return new DocumentContactForm; }) << 4;
        QTest::newRow("customer edit") << Maker([] { return new SubjectEditForm; }) << 2;
    }
    void labelsFit()
    {
        QFETCH(Maker, make);
        QFETCH(int, buttons);
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        std::unique_ptr<QDialog> dialog(make());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        int multiLine = 0;
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            multiLine += button->isVisible() && button->text().contains('\n');
        QCOMPARE(multiLine, buttons);
        QStringList cut = cutLabels(dialog.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        // Shrunk as far as the window allows.
        dialog->resize(dialog->minimumSize());
        QTRY_COMPARE(dialog->size(), dialog->minimumSize());
        cut = cutLabels(dialog.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // "Sačuvaj" with the contact's required fields empty: the style sheet
    // frames those fields red (and only those), beside the reasons.
    void missingFieldsFramed()
    {
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        DocumentContactForm dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.findChild<QLineEdit *>("identity_number")->setText("0101990123456");
        dialog.findChild<QToolButton *>("save")->click();
        const auto framedRed = [&dialog](const char *name) {
            auto *field = dialog.findChild<QLineEdit *>(name);
            const QImage image = field->grab().toImage();
            const QColor edge = image.pixelColor(0, image.height() / 2);
            return edge.red() > 200 && edge.green() < 60 && edge.blue() < 60;
        };
        QVERIFY(framedRed("name") && framedRed("approval_number"));
        QVERIFY(!framedRed("identity_number") && !framedRed("phone"));
        QVERIFY(dialog.findChild<QLabel *>("message")->isVisible());
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(TestButtonLabels)
#include "tst_buttonlabels.moc"
