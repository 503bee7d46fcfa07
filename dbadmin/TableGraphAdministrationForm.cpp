/*
 * Turns the parent/child rows of one layer into a tree of items. Setting the table name checks for
 * the companion table and fills the layer box; each change of the box's text then runs a query,
 * builds a new model and swaps it into the view. The tree is made in two passes, first one item
 * per child id, then the links between them, because a parent's row may come after its child's.
 */
#include "TableGraphAdministrationForm.h"
#include "ui_TableGraphAdministrationForm.h"

#include "AdminSql.h"
#include "SqlQuery.h"
#include "WidgetKitResources.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QStandardItemModel>
#include <QVector>

TableGraphAdministrationForm::TableGraphAdministrationForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TableGraphAdministrationForm)
{
    // The button icons come from the widget kit's resources.
    WidgetKitResources::ensure();
    ui->setupUi(this);
    // Fires both for typed text and for a picked entry, so one connection serves both.
    connect(ui->layer, &QComboBox::editTextChanged, this,
            [this](const QString &) { loadRelationLayer(ui->layer->currentText()); });
}

TableGraphAdministrationForm::~TableGraphAdministrationForm()
{
    delete ui;
}

QString TableGraphAdministrationForm::tableName()
{
    return m_tableName;
}

QString TableGraphAdministrationForm::layer()
{
    return m_layer;
}

void TableGraphAdministrationForm::setLayer(QString layer)
{
    if (layer == m_layer)
        return;
    m_layer = layer;
    emit layerChanged(layer);
}

void TableGraphAdministrationForm::setTableName(QString tableName)
{
    if (tableName == m_tableName)
        return;
    const QString companion = tableName + QStringLiteral("_graph");
    if (!AdminSql::hasTable(companion)) {
        setEnabled(false);
        return;
    }
    // Set before the box is filled: the first entry added to an empty editable box becomes its
    // text, and the load this starts returns at once while the name is empty.
    m_tableName = tableName;
    qWarning().noquote() << objectName() << " Podesavam gui za " << companion;
    QSqlQuery query = sqlQuery();
    const QString sql = QStringLiteral("SELECT DISTINCT %1 FROM %2 ")
                            .arg(AdminSql::field(QStringLiteral("layer")), AdminSql::table(companion));
    if (!query.prepare(sql) || !execQuery(query)) {
        qCritical().noquote() << objectName() << query.lastError().text();
        return;
    }
    while (query.next())
        ui->layer->addItem(query.value(0).toString());
    setEnabled(true);
    emit tableNameChanged(tableName);
}

void TableGraphAdministrationForm::loadRelationLayer(QString layer)
{
    const QString table = m_tableName;
    if (table.isEmpty())
        return;
    const QString companion = table + QStringLiteral("_graph");
    const QString main = AdminSql::table(table);
    const QString graph = AdminSql::table(companion);
    // The layer text is typed by the user: it goes in bound.
    const QString sql = QStringLiteral("SELECT %1.parent_id, %1.child_id, %2.%3 FROM %1 INNER JOIN %2 ON %2.id = %1.child_id"
                                       " WHERE %1.%4 = ?")
                            .arg(graph, main, AdminSql::field(QStringLiteral("name")), AdminSql::field(QStringLiteral("layer")));
    QSqlQuery query = sqlQuery();
    if (!query.prepare(sql)) {
        qCritical().noquote() << objectName() << query.lastError().text();
        return;
    }
    query.addBindValue(layer);
    if (!execQuery(query)) {
        qCritical().noquote() << objectName() << query.lastError().text();
        return;
    }
    struct Edge {
        QString parent;
        QString child;
    };
    QVector<Edge> edges;
    QHash<QString, QStandardItem *> items;
    auto *model = new QStandardItemModel(this);
    auto *top = new QStandardItem(QStringLiteral("/"));
    // The empty key stands for "no parent", so a NULL parent_id leads to this root item.
    items.insert(QString(), top);
    while (query.next()) {
        const QVariant parent = query.value(0);
        const Edge edge{parent.isNull() ? QString() : parent.toString(), query.value(1).toString()};
        // An empty child id would match the root's key, and the root would be deleted just below.
        if (edge.child.isEmpty())
            continue;
        // A child met again replaces its earlier item; the earlier one is dropped.
        delete items.value(edge.child);
        items.insert(edge.child, new QStandardItem(query.value(2).toString()));
        edges.append(edge);
    }
    QSet<QStandardItem *> placed;
    // Goes backwards so that the last row read for a child decides its parent, matching the item
    // that was kept. With edges 1 to 3 and 2 to 3, item 3 lands under 2 and the first edge is
    // skipped as placed.
    for (int i = edges.size() - 1; i >= 0; --i) {
        QStandardItem *child = items.value(edges.at(i).child);
        if (!child || placed.contains(child))
            continue;
        // A parent that is no child in this layer has no item, so its children go under the root.
        QStandardItem *parent = items.value(edges.at(i).parent, top);
        // An edge that closes a cycle would hang an item under its own subtree.
        bool cycle = false;
        // Climbs from the intended parent to its topmost ancestor. With edges 1 to 2 and 2 to 1,
        // item 1 is hung under 2 first; then 2 finds itself above 1 and goes to the root instead.
        for (QStandardItem *p = parent; p; p = p->parent())
            if (p == child)
                cycle = true;
        if (cycle || parent == child)
            parent = top;
        parent->appendRow(child);
        placed.insert(child);
    }
    // Items of edges that never got placed would leak.
    for (QStandardItem *item : qAsConst(items))
        if (item != top && !placed.contains(item))
            delete item;
    // From here the model owns the root and everything placed below it.
    model->appendRow(top);
    // The box reloads on every keystroke: the tree of the last load goes.
    QAbstractItemModel *previous = ui->treeView->model();
    // The view does not own its model, so the replaced one has to be freed here, and only if this
    // form made it.
    ui->treeView->setModel(model);
    if (previous && previous->parent() == this)
        previous->deleteLater();
    ui->treeView->expandAll();
}
