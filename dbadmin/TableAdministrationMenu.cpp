/*
 * Builds one action per table and routes them all through a signal mapper, which turns a triggered
 * action back into its table name and passes that to the slot that opens the window.
 */
#include "TableAdministrationMenu.h"

#include "AdminRight.h"
#include "AdminSql.h"
#include "Baza.h"
#include "TableAdministrationForm.h"
#include "WidgetKitResources.h"

#include <QAction>
#include <QIcon>
#include <QSignalMapper>
#include <QStringList>

TableAdministrationMenu::TableAdministrationMenu(QWidget *parent)
    : QMenu(parent)
    , m_mapper(new QSignalMapper(this))
{
    WidgetKitResources::ensure();
    setIcon(QIcon(QStringLiteral(":/RES/db.png")));
    setObjectName(QStringLiteral("tableAdministrationMenu"));
    connect(m_mapper, &QSignalMapper::mappedString, this, &TableAdministrationMenu::createTableForm);
    AdminRight::guard(this);
}

QString TableAdministrationMenu::tables()
{
    return m_tables;
}

void TableAdministrationMenu::setTables(QString tables)
{
    if (tables == m_tables)
        return;
    m_tables = tables;
    // Names are split at commas and not trimmed: "a,b" gives two tables, while "a, b" would look
    // for one named " b".
    const QStringList names = tables == QLatin1String("*") ? AdminSql::tables() : tables.split(QLatin1Char(','));
    for (const QString &name : names) {
        QAction *action = addAction(Baza::instance()->trTableName(name));
        action->setObjectName(QStringLiteral("tableAdministrationMenu_") + name);
        m_mapper->setMapping(action, name);
        // The overload without arguments looks the name up by the sending action, so the mapping
        // must exist before a trigger.
        connect(action, &QAction::triggered, m_mapper, qOverload<>(&QSignalMapper::map));
    }
    emit tablesChanged(tables);
}

void TableAdministrationMenu::createTableForm(QString table)
{
    if (!AdminRight::check(objectName(), table))
        return;
    // A top-level window of its own; closing it frees it.
    auto *form = new TableAdministrationForm();
    // Deletion on close also runs the destructor that gives the table's model back.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setObjectName(QStringLiteral("tableAdministrationForm_") + table);
    form->setTableName(table);
    form->show();
}
