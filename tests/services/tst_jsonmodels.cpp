/*
 * Checks three item models that present JSON to Qt views: a list read through named roles, a table
 * whose columns come from the data, and a tree that can be edited and written back. Each test
 * loads JSON text and compares what the model interface returns, including for members of the
 * wrong type and for indexes out of range. For each model, one more test attaches Qt's model
 * tester and then changes the data, so the tester checks the structure and the signals on every
 * change.
 */
#include "JSONArrayModel.h"
#include "JSONArrayTableModel.h"
#include "JsonTreeItem.h"
#include "LogCapture.h"
#include "QJsonModel.h"
#include "TempWorkDir.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

// Text that is not a JSON array gives an empty array without any error, so a typo in test data
// shows up as a wrong row count.
static QJsonArray parseArray(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

class TestJsonModels : public QObject
{
    Q_OBJECT

private slots:
    void listModelRoles();
    void listModelPassesTester();
    void tableDerivesColumns();
    void tableCellsAndHeaders();
    void tableAlignment();
    void tablePassesTester();
    void treeLoadsAndWritesBack();
    void treeEditing();
    void treeRefusesBadInput();
    void treePassesTester();
};

void TestJsonModels::listModelRoles()
{
    JSONArrayModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setJsonData(parseArray(R"([{"id":3,"name":"Ulaz","weight":2},
                                     {"id":"4","name":5,"weight":2.5},
                                     7,
                                     {"weight":"9"}])"));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.columnCount(), 4);

    struct Row { int id; QString name; int weight; };
    // Values are not converted: in the second row the id is a string, the name a number and the
    // weight 2.5 no integer, so all three read as 0 or empty. The third element is no object, and
    // the fourth has its weight as a string.
    const QList<Row> expected = {{3, "Ulaz", 2}, {0, "", 0}, {0, "", 0}, {0, "", 0}};
    for (int row = 0; row < expected.size(); ++row) {
        for (int column = 0; column < 4; ++column) {
            // The role picks the member, not the column, so all four columns of a row must answer
            // alike.
            const QModelIndex index = model.index(row, column);
            QCOMPARE(model.data(index, JSONArrayModel::IdRole).toInt(), expected.at(row).id);
            QCOMPARE(model.data(index, JSONArrayModel::NameRole).toString(), expected.at(row).name);
            QCOMPARE(model.data(index, JSONArrayModel::WeightRole).toInt(), expected.at(row).weight);
            QVERIFY(!model.data(index, Qt::DisplayRole).isValid());
            QVERIFY(!(model.flags(index) & Qt::ItemIsEditable));
        }
    }
    QVERIFY(!model.data(QModelIndex(), JSONArrayModel::IdRole).isValid());

    const QHash<int, QByteArray> names = model.roleNames();
    QCOMPARE(names.size(), 3);
    // Qt::UserRole is 256, and the three roles follow from there. The names are what QML delegates
    // refer to.
    QCOMPARE(names.value(256), QByteArray("id"));
    QCOMPARE(names.value(257), QByteArray("name"));
    QCOMPARE(names.value(258), QByteArray("weight"));

    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("id"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("weight"));
    QVERIFY(!model.headerData(3, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

    // Announces a reset but keeps the data: the signal count goes to 2 and the four rows stay.
    model.doResetModel();
    QCOMPARE(resets.count(), 2);
    QCOMPARE(model.rowCount(), 4);
}

void TestJsonModels::listModelPassesTester()
{
    JSONArrayModel model;
    // Has to be attached before the data is loaded, as it checks the model when the model's
    // signals arrive. In this mode a broken rule counts as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setJsonData(parseArray(R"([{"id":1,"name":"a","weight":1},{"id":2}])"));
    model.doResetModel();
    // Going from two rows to none checks the reset in the shrinking direction too.
    model.setJsonData(QJsonArray());
}

void TestJsonModels::tableDerivesColumns()
{
    JSONArrayTableModel model;
    model.setJsonArray(QJsonArray());
    QCOMPARE(model.rowCount(), 0);
    // With no element to derive from, the table still has its "id" column.
    QCOMPARE(model.columns(), QStringList({"id"}));

    // Members in key order; objects and arrays make no column until a later
    // element gives the same key a scalar.
    model.setJsonArray(parseArray(R"([{"name":"Firma","pib":"0234","id":1,"adresa":{"grad":"PG"},"x":null},
                                      "text",
                                      {"adresa":"Njegoseva 1","tags":[1],"aktivna":true}])"));
    // The bare string gets a row although it adds no column.
    QCOMPARE(model.rowCount(), 3);
    // The first object gives id, name, pib and x, as null counts as a scalar. Its adresa is an
    // object and is passed over, but the third element has a string there, so adresa is appended,
    // followed by aktivna. The array in tags never makes a column.
    QCOMPARE(model.columns(), QStringList({"id", "name", "pib", "x", "adresa", "aktivna"}));
    QCOMPARE(model.columnCount(), 6);
}

void TestJsonModels::tableCellsAndHeaders()
{
    JSONArrayTableModel model;
    model.setJsonArray(parseArray(R"([{"id":1,"name":"Kafa","cijena":1.5,"x":null,"ok":true},5])"));
    model.setColumns({"id", "name", "cijena", "x", "ok"});
    // Fewer labels than columns is allowed: the first two headers use them and the rest fall back
    // to the member key.
    model.setLabels({"ID", "Naziv"});

    QCOMPARE(model.data(model.index(0, 0)).toInt(), 1);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString("Kafa"));
    QCOMPARE(model.data(model.index(0, 2), Qt::ToolTipRole).toDouble(), 1.5);
    QVERIFY(!model.data(model.index(0, 3)).isValid());  // null member
    QCOMPARE(model.data(model.index(0, 4)).toBool(), true);
    QVERIFY(!model.data(model.index(1, 1)).isValid());  // element that is no object
    // Text is given for display and tooltip but not for editing.
    QVERIFY(!model.data(model.index(0, 1), Qt::EditRole).isValid());

    // New columns apply to the array already held. A key that no element has keeps its place and
    // gives empty cells.
    model.setColumns({"id", "name", "cijena", "missing", "ok"});
    QVERIFY(!model.data(model.index(0, 3)).isValid());

    const QStringList headers = {"ID", "Naziv", "cijena", "missing", "ok"};
    for (int section = 0; section < headers.size(); ++section)
        QCOMPARE(model.headerData(section, Qt::Horizontal).toString(), headers.at(section));
    QVERIFY(!model.headerData(5, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

    // at() returns the raw element, whatever its type, and an undefined value for an index outside
    // the array.
    QCOMPARE(model.at(0).toObject().value("name").toString(), QString("Kafa"));
    QCOMPARE(model.at(1).toInt(), 5);
    QVERIFY(model.at(2).isUndefined());
    QVERIFY(model.at(-1).isUndefined());
}

void TestJsonModels::tableAlignment()
{
    JSONArrayTableModel model;
    model.setJsonArray(parseArray(R"([{"id":1}])"));
    model.setColumns({"a", "b", "c", "d", "e", "f", "g"});
    // Alignment goes by column position alone, as the object has none of these keys. 129 is
    // Qt::AlignLeft (1) plus Qt::AlignVCenter (128); 130 below has Qt::AlignRight (2) instead.
    // Column 6 gets no alignment.
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), 129);
    for (int column = 1; column <= 5; ++column)
        QCOMPARE(model.data(model.index(0, column), Qt::TextAlignmentRole).toInt(), 130);
    QVERIFY(!model.data(model.index(0, 6), Qt::TextAlignmentRole).isValid());
}

void TestJsonModels::tablePassesTester()
{
    JSONArrayTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setJsonArray(parseArray(R"([{"id":1,"a":"x"},{"b":[1]},3])"));
    // Narrows the derived columns while the rows stay, then the next call drops the rows, all
    // under the tester.
    model.setColumns({"a", "b"});
    model.setJsonArray(QJsonArray());
}

void TestJsonModels::treeLoadsAndWritesBack()
{
    QJsonModel model;
    QCOMPARE(model.rowCount(), 0);
    // Even before anything is loaded the result is an object, not a null document.
    QVERIFY(model.toJsonDocument().isObject());

    QVERIFY(model.loadJson("{}"));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.toJsonDocument().toJson(QJsonDocument::Compact), QByteArray("{}"));

    QVERIFY(model.loadJson(R"([1,"a"])"));
    QCOMPARE(model.rowCount(), 2);
    // Array elements use their position as key text.
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString("0"));
    QCOMPARE(model.data(model.index(1, 0)).toString(), QString("1"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString("1"));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QString("a"));
    // The tree writes each scalar back as a string, so the number 1 returns as "1". Containers
    // keep their kind.
    QCOMPARE(model.toJsonDocument().toJson(QJsonDocument::Compact), QByteArray(R"(["1","a"])"));

    QVERIFY(model.loadJson(R"({"b":{"x":[true,null]},"a":2.5})"));
    QCOMPARE(model.rowCount(), 2);
    // QJsonObject sorts its members, so "a" is row 0 although "b" comes first in the text.
    const QModelIndex a = model.index(0, 0);
    const QModelIndex b = model.index(1, 0);
    QCOMPARE(model.data(a).toString(), QString("a"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString("2.5"));
    QCOMPARE(model.data(b).toString(), QString("b"));
    // A container has no text in the value column; its content is in the child rows.
    QCOMPARE(model.data(model.index(1, 1)).toString(), QString());
    QCOMPARE(model.rowCount(b), 1);
    QCOMPARE(model.rowCount(model.index(1, 1)), 0);  // column 1 has no rows
    const QModelIndex x = model.index(0, 0, b);
    // parent() has to return the column 0 index, since children hang on that column.
    QCOMPARE(model.parent(x), b);
    QCOMPARE(model.parent(b), QModelIndex());
    QCOMPARE(model.rowCount(x), 2);
    QCOMPARE(model.data(model.index(0, 1, x)).toString(), QString("true"));
    // A null is shown as empty text and is therefore written back as "" below.
    QCOMPARE(model.data(model.index(1, 1, x)).toString(), QString());
    QCOMPARE(model.toJsonDocument().toJson(QJsonDocument::Compact),
             QByteArray(R"({"a":"2.5","b":{"x":["true",""]}})"));

    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("key"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("value"));
    const QVariant third = model.headerData(2, Qt::Horizontal);
    // A section past the two columns gives a valid but empty value, unlike the vertical header,
    // which gives an invalid one.
    QVERIFY(third.isValid());
    QCOMPARE(third.toString(), QString());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

    TempWorkDir dir;
    QFile file(dir.filePath("t.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"k":"v"})");
    file.close();
    // The argument type decides the source: a QString is a file name, while a QByteArray, as in
    // treeEditing(), is the JSON itself.
    QJsonModel fromFile(file.fileName());
    QCOMPARE(fromFile.data(fromFile.index(0, 1)).toString(), QString("v"));
}

void TestJsonModels::treeEditing()
{
    QJsonModel model(QByteArray(R"({"n":5,"o":{"a":1},"l":[1]})"));
    // Members are sorted, so l, n and o are rows 0, 1 and 2. These indexes point at the value
    // column.
    const QModelIndex l = model.index(0, 1);
    const QModelIndex n = model.index(1, 1);
    const QModelIndex o = model.index(2, 1);
    // Keys and containers are fixed; just the value cell of a scalar can be edited.
    QVERIFY(!(model.flags(model.index(1, 0)) & Qt::ItemIsEditable));
    QVERIFY(!(model.flags(o) & Qt::ItemIsEditable));
    QVERIFY(!(model.flags(l) & Qt::ItemIsEditable));
    QVERIFY(model.flags(n) & Qt::ItemIsEditable);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(!model.setData(model.index(1, 0), "x"));
    QVERIFY(!model.setData(n, "x", Qt::DisplayRole));
    // Refused edits, one on a key and one with a role other than EditRole, must not emit a signal.
    QCOMPARE(changed.count(), 0);
    QVERIFY(model.setData(n, 7));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), n);
    QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>({Qt::EditRole}));
    // The new value is kept as text, so the number 7 reads and is written as "7".
    QCOMPARE(model.data(n, Qt::EditRole).toString(), QString("7"));
    QVERIFY(model.flags(n) & Qt::ItemIsEditable);  // still a number row
    QCOMPARE(model.toJsonDocument().object().value("n").toString(), QString("7"));
}

void TestJsonModels::treeRefusesBadInput()
{
    QJsonModel model(QByteArray(R"({"k":1})"));
    LogCapture log;
    log.setQuiet(true);
    QVERIFY(!model.loadJson("not json"));
    // The message contains the full signature of the method, so changing that signature means
    // changing this text.
    QVERIFY(log.contains(QtDebugMsg, "bool QJsonModel::loadJson(const QByteArray&) cannot load json"));
    // The old tree survives a failed load.
    QCOMPARE(model.rowCount(), 1);

    // Cleared so that the check for silence covers loadFile() alone: a missing file is reported by
    // the return value and not logged.
    log.clear();
    QVERIFY(!model.loadFile("/nonexistent/file.json"));
    QVERIFY(log.lines().isEmpty());
    QCOMPARE(model.rowCount(), 1);
}

void TestJsonModels::treePassesTester()
{
    QJsonModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model.loadJson(R"({"a":[1,{"b":2,"c":[3,4]}],"d":"e","f":{}})"));
    // Row 1 is "d", whose value goes from "e" to "g" under the tester. The load that follows
    // replaces a tree of objects with nested arrays, one of them empty.
    model.setData(model.index(1, 1), "g");
    QVERIFY(model.loadJson(R"([[],[[1]]])"));
}

QTEST_MAIN(TestJsonModels)
#include "tst_jsonmodels.moc"
