/*
 * Checks the delegates that draw and edit table cells: decimals, progress bars, date-times, cells
 * without an editor and relations that may be NULL. Most tests put values into a small item model,
 * call the delegate directly and compare the text, colour, bar or editor it produces, without
 * showing a window. The last two use an SQLite database in memory and follow an edit from the
 * widgets through the mapper and the model to the table, then read the row back with SQL. The
 * clock, the default locale and the time zone are process-wide, so tests that depend on them set
 * them first.
 */
#include "DateTimeDelegate.h"
#include "DateTimeEditDelegate.h"
#include "DateTimeText.h"
#include "DateTimeViews.h"
#include "DecimalNumberDelegate.h"
#include "FixedClock.h"
#include "NoEditDelegate.h"
#include "NullSqlRelationalDelegate.h"
#include "PagedRelationalTableModel.h"
#include "ProgressBarDelegate.h"
#include "ProgressSpinBoxDelegate.h"

#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRelationalTableModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

#include <ctime>

// Opens the protected option setup so the shown text can be read.
class DecimalProbe : public DecimalNumberDelegate
{
public:
    QString shown(const QModelIndex &index)
    {
        // A default option is enough, because the text comes from the delegate and the index.
        QStyleOptionViewItem option;
        initStyleOption(&option, index);
        return option.text;
    }
};

namespace {

// A person's name and city as the table administration's record editor
// shows them: a relational model behind a mapper with manual submit.
struct PersonEditor
{
    // The form is declared first because the two editors below are created as its children.
    // Members are destroyed in reverse order, so the mapper and the delegate go before the widgets
    // they serve.
    QWidget form;
    QLineEdit *name = new QLineEdit(&form);
    QComboBox *city = new QComboBox(&form);
    NullSqlRelationalDelegate delegate;
    QDataWidgetMapper mapper;

    explicit PersonEditor(QSqlRelationalTableModel *model)
    {
        // Column 2 must already have its relation, otherwise there is no related model to return.
        // The relational model owns it, so the editor must not outlive that model.
        QSqlTableModel *cities = model->relationModel(2);
        city->setModel(cities);
        city->setModelColumn(cities->fieldIndex(QStringLiteral("name")));
        // Setting the model clears a mapper's mappings, so it has to come before addMapping.
        mapper.setModel(model);
        mapper.setItemDelegate(&delegate);
        // With manual submit, edits stay in the widgets until submit is called, so name and city
        // reach the model together.
        mapper.setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
        mapper.addMapping(name, 1);
        mapper.addMapping(city, 2);
        // The widgets stay empty until the mapper is given a current row.
        mapper.toFirst();
    }
};

bool selectPeople(QSqlRelationalTableModel *model)
{
    model->setTable(QStringLiteral("person"));
    // The left join keeps a person whose city is NULL. The default inner join would drop that row,
    // and the editor would have nothing to show.
    model->setJoinMode(QSqlRelationalTableModel::LeftJoin);
    model->setRelation(2, QSqlRelation(QStringLiteral("city"), QStringLiteral("id"), QStringLiteral("name")));
    // Changes are kept in the model until submitAll writes them to the database.
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    return model->select();
}

} // namespace

class TestDelegates : public QObject
{
    Q_OBJECT

private:
    static QStandardItemModel *numbers(const QList<QVariant> &values, QObject *parent)
    {
        // The model belongs to the parent passed in. Column 1 stays empty, as the callers read
        // column 0.
        auto *model = new QStandardItemModel(values.size(), 2, parent);
        for (int r = 0; r < values.size(); ++r) {
            auto *item = new QStandardItem;
            item->setData(values.at(r), Qt::DisplayRole);
            model->setItem(r, 0, item);
        }
        return model;
    }

    static QColor textColor(const QStyleOptionViewItem &option)
    {
        return option.palette.brush(QPalette::Active, QPalette::Text).color();
    }

private slots:
    void decimalText()
    {
        DecimalProbe delegate;
        // The values cover a double, an int, a text that is no number and a double that is null.
        QStandardItemModel *model = numbers({3.14159, 5, QStringLiteral("abc"), QVariant(QVariant::Double), -0.005}, this);
        QCOMPARE(delegate.shown(model->index(0, 0)), QStringLiteral("3.14"));
        QCOMPARE(delegate.shown(model->index(1, 0)), QStringLiteral("5.00"));
        // Text that is no number converts to 0 and shows as 0.00, while the null value in the next
        // check shows nothing at all.
        QCOMPARE(delegate.shown(model->index(2, 0)), QStringLiteral("0.00"));
        QCOMPARE(delegate.shown(model->index(3, 0)), QString());
        // This locale writes a decimal comma, so the point expected below proves that the delegate
        // ignores the default locale. The default applies to the whole process and is set back to
        // C at the end.
        QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Montenegro));
        QSignalSpy spy(&delegate, &DecimalNumberDelegate::decimalPlacesChanged);
        delegate.setDecimalPlaces(3);
        delegate.setDecimalPlaces(3);
        // Setting the same number of places again must not emit the signal.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(delegate.shown(model->index(0, 0)), QStringLiteral("3.142")); // point whatever the locale
        QLocale::setDefault(QLocale::c());
    }

    void decimalColoursAndBold_data()
    {
        QTest::addColumn<QList<double>>("keys");
        QTest::addColumn<double>("value");
        QTest::addColumn<QColor>("expected"); // invalid: no colour set
        const QColor none;
        QTest::newRow("at key") << QList<double>{0} << 0.0 << QColor(Qt::red);
        QTest::newRow("below key") << QList<double>{0} << -1.5 << QColor(Qt::red);
        QTest::newRow("above key") << QList<double>{0} << 0.001 << none;
        // With keys 0 and 10 these cases expect a colour only when the value is not above either
        // key, and then that of the later key, blue. The values 5 and 10 are both above key 0 and
        // stay uncoloured.
        QTest::newRow("two keys, below both") << QList<double>{0, 10} << -1.0 << QColor(Qt::blue);
        QTest::newRow("two keys, between") << QList<double>{0, 10} << 5.0 << none;
        QTest::newRow("two keys, at second") << QList<double>{0, 10} << 10.0 << none;
    }

    void decimalColoursAndBold()
    {
        QFETCH(QList<double>, keys);
        QFETCH(double, value);
        QFETCH(QColor, expected);
        DecimalNumberDelegate delegate;
        const QList<QColor> colours = {Qt::red, Qt::blue};
        for (int i = 0; i < keys.size(); ++i) {
            delegate.setValueColor(keys.at(i), Qt::green);
            // The green set just before must leave no second entry, which the size check after the
            // loop confirms.
            delegate.setValueColor(keys.at(i), colours.at(i)); // the second colour replaces the first
        }
        QCOMPARE(delegate.valueColors().size(), keys.size());
        QStandardItemModel *model = numbers({value}, this);
        QStyleOptionViewItem option;
        option.palette.setColor(QPalette::Text, Qt::black);
        // The option starts left-aligned and black, so the checks show what the delegate changes
        // and what it leaves alone.
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        QStyleOptionViewItem painted = delegate.paintOption(option, model->index(0, 0));
        // An invalid expected colour means that the palette keeps the black given above.
        QCOMPARE(textColor(painted), expected.isValid() ? expected : QColor(Qt::black));
        QCOMPARE(int(painted.displayAlignment), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(painted.font.weight(), int(QFont::Normal));
        QSignalSpy spy(&delegate, &DecimalNumberDelegate::boldChanged);
        delegate.setBold(true);
        delegate.setBold(true);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(delegate.paintOption(option, model->index(0, 0)).font.weight(), int(QFont::Bold));
        // and it paints
        QImage image(100, 20, QImage::Format_ARGB32);
        QPainter painter(&image);
        // The default rectangle is empty, so the option needs one before there is an area to
        // paint.
        option.rect = image.rect();
        delegate.paint(&painter, option, model->index(0, 0));
    }

    void progressBars_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("maximum"); // negative: the fixed 100
        QTest::addColumn<int>("bar");        // -1: reset, empty
        QTest::addColumn<QString>("label");
        // The bar takes the whole part, 45, while the label keeps 45.7.
        QTest::newRow("share of 100") << 45.7 << -1.0 << 45 << "45.7";
        // The bar stops at 100, but the label still gives the real value, 250.
        QTest::newRow("over the maximum") << 250.0 << -1.0 << 100 << "250";
        // 25 out of a maximum of 50 is half, so the bar stands at 50 while the label shows the
        // value itself.
        QTest::newRow("column maximum") << 25.0 << 50.0 << 50 << "25";
        // There is no share of a maximum of 0, so the bar is reset. A reset QProgressBar has a
        // value one below its minimum, here -1, and an empty text.
        QTest::newRow("maximum 0") << 5.0 << 0.0 << -1 << "";
        QTest::newRow("negative") << -3.0 << -1.0 << -1 << "";
    }

    void progressBars()
    {
        QFETCH(double, value);
        QFETCH(double, maximum);
        QFETCH(int, bar);
        QFETCH(QString, label);
        QStandardItemModel model(1, 2);
        model.setData(model.index(0, 0), value);
        model.setData(model.index(0, 1), maximum);
        ProgressSpinBoxDelegate delegate;
        // The default -1 stands for no maximum column, and the share is then taken of 100.
        QCOMPARE(delegate.maximumColumn, -1);
        // In the cases marked with a negative maximum, column 1 holds -1 but the delegate is never
        // pointed at it.
        if (maximum >= 0)
            delegate.maximumColumn = 1;
        QStyleOptionViewItem option;
        option.rect = QRect(10, 5, 120, 20);
        // The test takes ownership of the returned bar, and the pointer deletes it when the case
        // ends.
        std::unique_ptr<QProgressBar> progress(delegate.createBar(option, model.index(0, 0)));
        QCOMPARE(progress->size(), QSize(120, 20));
        QCOMPARE(progress->value(), bar);
        QCOMPARE(progress->text(), label);
        QImage image(200, 40, QImage::Format_ARGB32);
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0, 0));
    }

    void progressSpinEditor()
    {
        QStandardItemModel model(1, 2);
        model.setData(model.index(0, 0), 2.9);
        model.setData(model.index(0, 1), 40.0);
        ProgressSpinBoxDelegate delegate;
        delegate.maximumColumn = 1;
        QWidget parent;
        QStyleOptionViewItem option;
        option.rect = QRect(1, 2, 50, 20);
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, option, model.index(0, 0)));
        auto *spin = qobject_cast<QDoubleSpinBox *>(editor.get());
        QVERIFY(spin);
        // The upper limit comes from column 1 of the same row.
        QCOMPARE(spin->maximum(), 40.0);
        QVERIFY(!spin->hasFrame());
        delegate.setEditorData(spin, model.index(0, 0));
        // Loading 2.9 into the editor cuts it to 2 and does not round it to 3.
        QCOMPARE(spin->value(), 2.0);
        // The text goes into the line edit inside the spin box, as typing would put it there. The
        // 2.5 must reach the model whole, so the cut applies to loading and not to saving.
        spin->findChild<QLineEdit *>()->setText(QStringLiteral("2.5"));
        delegate.setModelData(spin, &model, model.index(0, 0));
        QCOMPARE(model.index(0, 0).data().toDouble(), 2.5);
        delegate.updateEditorGeometry(spin, option, model.index(0, 0));
        QCOMPARE(spin->geometry(), option.rect);
    }

    void elapsedHourBar()
    {
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
        QStandardItemModel model(2, 1);
        model.setData(model.index(0, 0), QDateTime(QDate(2026, 3, 1), QTime(11, 30)));
        model.setData(model.index(1, 0), QDateTime(QDate(2026, 3, 1), QTime(12, 30)));
        ProgressBarDelegate delegate;
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 80, 16);
        std::unique_ptr<QProgressBar> half(delegate.createBar(option, model.index(0, 0)));
        // From 11:30 to 12:00 is 30 of 60 minutes, so the bar is at 50. Its label is the stored
        // time, not the percentage.
        QCOMPARE(half->value(), 50);
        QCOMPARE(half->text(), QStringLiteral("11:30"));
        std::unique_ptr<QProgressBar> future(delegate.createBar(option, model.index(1, 0)));
        // A time still to come has a negative elapsed part, which is held at 0.
        QCOMPARE(future->value(), 0);
        // The step is in milliseconds. Three hours later, 3.5 hours have passed since 11:30, and
        // the bar is held at 100.
        clock.advance(3 * 3600 * 1000);
        std::unique_ptr<QProgressBar> full(delegate.createBar(option, model.index(0, 0)));
        QCOMPARE(full->value(), 100);
    }

    void dateTimeAndNoEdit()
    {
        QStandardItemModel model(1, 1);
        const QDateTime when(QDate(2022, 10, 25), QTime(8, 15, 30));
        model.setData(model.index(0, 0), when);
        DateTimeEditDelegate delegate;
        QWidget parent;
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)));
        auto *edit = qobject_cast<QDateTimeEdit *>(editor.get());
        QVERIFY(edit);
        QCOMPARE(edit->displayFormat(), QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        delegate.setEditorData(edit, model.index(0, 0));
        QCOMPARE(edit->dateTime(), when);
        edit->setDateTime(when.addDays(1));
        delegate.setModelData(edit, &model, model.index(0, 0));
        QCOMPARE(model.index(0, 0).data().toDateTime(), when.addDays(1));

        NoEditDelegate noEdit;
        // A view opens no editor when createEditor returns null, which keeps the cell read-only.
        // The cast gives both sides of QCOMPARE the same type.
        QCOMPARE(noEdit.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)), static_cast<QWidget *>(nullptr));
    }

    // Date-times in lists read in the locale's form and local time (here
    // one hour east of UTC), whether the model holds a QDateTime or the
    // text the database keeps; other values are left to Qt.
    void dateTimesInLists_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        const QString noon = QStringLiteral("15.12.26. 12:32:39");
        // 11:32:39 UTC is 12:32:39 in the zone one hour east that the test sets.
        QTest::newRow("UTC date-time") << QVariant(QDateTime(QDate(2026, 12, 15), QTime(11, 32, 39), Qt::UTC)) << noon;
        QTest::newRow("local date-time") << QVariant(QDateTime(QDate(2026, 12, 15), QTime(12, 32, 39))) << noon;
        QTest::newRow("ISO text in UTC") << QVariant(QStringLiteral("2026-12-15T11:32:39Z")) << noon;
        // 13:32:39 at two hours east is 11:32:39 UTC, and so 12:32:39 local time again.
        QTest::newRow("ISO text with offset") << QVariant(QStringLiteral("2026-12-15T13:32:39+02:00")) << noon;
        QTest::newRow("SQL text, local") << QVariant(QStringLiteral("2026-12-15 12:32:39")) << noon;
        QTest::newRow("milliseconds") << QVariant(QStringLiteral("2026-12-15T12:32:39.250")) << noon;
        // From here on the expected text is a null string, meaning that the value is no date-time
        // and Qt shows it in its usual way.
        QTest::newRow("a date alone") << QVariant(QStringLiteral("2026-12-15")) << QString();
        QTest::newRow("a code") << QVariant(QStringLiteral("1001")) << QString();
        QTest::newRow("already shown") << QVariant(noon) << QString();
        QTest::newRow("a number") << QVariant(20261215) << QString();
    }

    void dateTimesInLists()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        // A zone rule without the zone files: one hour east, no summer time.
        const QByteArray zone = qgetenv("TZ");
        // In this notation the sign is reversed: -1 means one hour east of UTC. The C library
        // reads the variable again only when tzset is called.
        qputenv("TZ", "CET-1");
        tzset();
        const QLocale montenegro(QStringLiteral("sr_Latn_ME"));
        QCOMPARE(DateTimeText::display(value, montenegro), shown);
        // QString treats a null and an empty string as equal, so the comparison above cannot tell
        // them apart. The null state says whether the value was handled, so it is checked
        // separately.
        QCOMPARE(DateTimeText::display(value, montenegro).isNull(), shown.isNull());

        // Every list of the program: a view with Qt's own delegate gets the
        // date-time one when it is first polished; one with its own keeps it.
        DateTimeViews::install(qApp);
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), value);
        QTableView plain;
        plain.setLocale(montenegro);
        plain.setModel(&model);
        QTableView own;
        auto *decimals = new DecimalNumberDelegate(&own);
        own.setItemDelegate(decimals);
        own.setModel(&model);
        // This sends the polish event without showing the view, and that is the moment when the
        // delegate is replaced.
        plain.ensurePolished();
        own.ensurePolished();
        auto *dates = qobject_cast<DateTimeDelegate *>(plain.itemDelegate());
        QVERIFY(dates);
        QCOMPARE(own.itemDelegate(), decimals);
        if (!shown.isNull()) {
            QCOMPARE(dates->displayText(value, montenegro), shown);
            // Fitted to the shown text, the column cuts nothing.
            plain.resizeColumnsToContents();
            // The column must be wider than the text itself, which fails if the size is worked out
            // from the raw value instead of the shown text.
            QVERIFY(plain.columnWidth(0) > plain.fontMetrics().horizontalAdvance(shown));
        }

        // The table administration's delegate draws the same text.
        NullSqlRelationalDelegate relational;
        QStandardItemModel asShown(1, 1);
        // This model already holds the final text, or the raw value where nothing is converted.
        // Both cells must then paint the same picture, so no expected image has to be stored.
        asShown.setData(asShown.index(0, 0), shown.isNull() ? value : QVariant(shown));
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 30);
        option.locale = montenegro;
        option.font = plain.font();
        option.palette = plain.palette();
        const auto paint = [&](const QModelIndex &index) {
            QImage image(200, 30, QImage::Format_ARGB32);
            // A new QImage has undefined contents, so without the fill two equal drawings could
            // still differ in the background.
            image.fill(Qt::white);
            QPainter painter(&image);
            relational.paint(&painter, option, index);
            return image;
        };
        QCOMPARE(paint(model.index(0, 0)), paint(asShown.index(0, 0)));
        // A null array means the variable was not set at all, which is not the same as set but
        // empty, so it is removed again instead of being set to an empty text.
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
    }

    // The record editor of the table administration: a relational model
    // behind a mapper with manual submit.
    void nullsInTheRecordEditor()
    {
        // The connection has its own name so that it does not replace the default one or meet that
        // of the other database test.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("delegates"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE city (id INTEGER PRIMARY KEY, name TEXT)"));
            QVERIFY(q.exec("INSERT INTO city VALUES (7, 'Podgorica'), (9, 'Nikšić')"));
            QVERIFY(q.exec("CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT, city_id INTEGER)"));
            // The city is NULL from the start, which is the case the left join and the delegate
            // have to cope with.
            QVERIFY(q.exec("INSERT INTO person VALUES (1, 'Ana', NULL)"));

            QSqlRelationalTableModel model(nullptr, db);
            QVERIFY2(selectPeople(&model), qPrintable(model.lastError().text()));
            PersonEditor editor(&model);
            QLineEdit *name = editor.name;
            QComboBox *city = editor.city;
            QDataWidgetMapper &mapper = editor.mapper;
            QCOMPARE(name->text(), QStringLiteral("Ana"));
            QCOMPARE(city->currentIndex(), -1); // NULL relation: nothing chosen

            name->clear();
            // The combo box shows names, but the id of the chosen row has to be stored: Nikšić
            // stands for 9.
            city->setCurrentIndex(city->findText(QStringLiteral("Nikšić")));
            // Saving takes two steps: submit moves the widgets' values into the model, and
            // submitAll writes them to the table.
            QVERIFY(mapper.submit());
            QVERIFY2(model.submitAll(), qPrintable(model.lastError().text()));
            QVERIFY(q.exec("SELECT name IS NULL, city_id FROM person WHERE id = 1"));
            QVERIFY(q.next());
            // The cleared line edit must be stored as NULL. An empty string would make this
            // expression 0.
            QCOMPARE(q.value(0).toInt(), 1);
            QCOMPARE(q.value(1).toInt(), 9);

            // Shown again: the combo follows the shown name, the line edit stays empty.
            mapper.toFirst();
            QCOMPARE(city->currentText(), QStringLiteral("Nikšić"));
            QCOMPARE(name->text(), QString());
        }
        // The query and the model ended with the block above, and this drops the last handle. A
        // connection must be out of use before removeDatabase, otherwise Qt warns and the queries
        // on it stop working.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("delegates"));
    }

    // A related table read in pages: the record editor's combo box reads on
    // to the related row it shows, and its id is what is written back.
    void relationPastTheFirstPage()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pages"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE city (id INTEGER PRIMARY KEY, name TEXT)"));
            // This makes 600 cities whose number is in both id and name, so row 599 is Grad 599.
            // Qt's SQL models read SQLite results 255 rows at a time, which leaves that row well
            // past the first page.
            QVERIFY(q.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                           "INSERT INTO city SELECT i, printf('Grad %03d', i) FROM n"));
            QVERIFY(q.exec("CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT, city_id INTEGER)"));
            QVERIFY(q.exec("INSERT INTO person VALUES (1, 'Ana', 599)"));

            PagedRelationalTableModel model(nullptr, db);
            QVERIFY2(selectPeople(&model), qPrintable(model.lastError().text()));
            PersonEditor editor(&model);
            // The text can match only if the combo box has read on as far as row 599.
            QCOMPARE(editor.city->currentText(), QStringLiteral("Grad 599"));

            // Row 598 comes before the one already reached, so findText sees it. The search covers
            // only rows that have been read.
            editor.city->setCurrentIndex(editor.city->findText(QStringLiteral("Grad 598")));
            QVERIFY(editor.mapper.submit());
            QVERIFY2(model.submitAll(), qPrintable(model.lastError().text()));
            QVERIFY(q.exec("SELECT city_id FROM person WHERE id = 1"));
            QVERIFY(q.next());
            // The stored value is the id belonging to the chosen name, not the name or an
            // unchanged 599.
            QCOMPARE(q.value(0).toInt(), 598);
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("pages"));
    }
};

QTEST_MAIN(TestDelegates)
#include "tst_delegates.moc"
