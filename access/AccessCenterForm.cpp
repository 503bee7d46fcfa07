/*
 * Shows one table in a vertical layout, bound to the presence model that the process-wide access
 * centre already owns, so its rows follow that model without further code here.
 */
#include "AccessCenterForm.h"

#include "AccessCenter.h"
#include "PresenceModel.h"
#include "TableView.h"

#include <QHeaderView>
#include <QVBoxLayout>

AccessCenterForm::AccessCenterForm(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AccessCenterForm"));
    resize(759, 715);
    setWindowIcon(QIcon(QStringLiteral(":/RES/id_card.png")));
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_table = new TableView(this);
    m_table->setObjectName(QStringLiteral("table"));
    // With this policy Qt builds the table's context menu from the actions added to the table.
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setDefaultSectionSize(50);
    layout->addWidget(m_table);

    // The centre configured before this form; only when there is none is
    // one made here.
    m_table->setModel(AccessCenter::instance()->presenceModel());
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Row heights follow their contents from here on, in place of the default of 50 set above.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->addExportAction();
}
