/*
 * Shows the users of the current shift in a table and turns the selected row into a User. The rows
 * come from the model that Shift keeps, not from a query here. The button box slot stores the
 * result in m_selected, while separate connections close the dialog on confirm and cancel; the
 * reset button is closed by the slot itself.
 */
#include "SelectShiftUser.h"

#include "Shift.h"
#include "ShiftUserModel.h"
#include "UserModel.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

SelectShiftUser::SelectShiftUser(QWidget *parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SelectShiftUser"));
    resize(476, 313);
    setWindowTitle(tr("Izbor korisnika iz smjene"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("tableView"));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_buttons = new QDialogButtonBox(Qt::Horizontal, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    // Only the texts are replaced; the standard buttons keep their roles, which
    // on_buttonBox_clicked() tells them apart by.
    m_buttons->addButton(QDialogButtonBox::Ok)->setText(tr("Potvrdi"));
    m_buttons->addButton(QDialogButtonBox::Cancel)->setText(tr("Odustani"));
    m_buttons->addButton(QDialogButtonBox::Reset)->setText(tr("Poništi izbor"));
    layout->addWidget(m_view);
    layout->addWidget(m_buttons);

    // The list as it stands in memory: the shift form keeps it current.
    if (ShiftUserModel *users = Shift::instance()->shiftUsers()) {
        m_view->setModel(users);
        for (int column : {0, 1, 2})
            m_view->hideColumn(column);
    }
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connects on_buttonBox_clicked() through the name "buttonBox" set above. The box emits
    // clicked() before accepted(), so m_selected is ready when the dialog closes.
    QMetaObject::connectSlotsByName(this);
}

User *SelectShiftUser::chosenUser() const
{
    auto *users = qobject_cast<ShiftUserModel *>(m_view->model());
    // Selecting a row yields one index per column, so the set reduces them to rows: with five
    // columns, row 2 gives five indexes but a single entry, 2.
    QSet<int> rows;
    if (users && m_view->selectionModel()) {
        const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
        for (const QModelIndex &index : selected)
            rows.insert(index.row());
    }
    if (rows.size() == 1) {
        const ShiftUser *row = users->at(*rows.cbegin());
        // Both a missing row and an id unknown to UserModel end as null; control then falls
        // through, so the log gets both warnings.
        if (User *user = row ? UserModel::instance()->byId(row->userId()) : nullptr)
            return user;
        qWarning() << objectName() << "Nije pronadjen korisnik";
    }
    qWarning() << objectName() << "Nije odabran korisnik";
    return nullptr;
}

void SelectShiftUser::on_buttonBox_clicked(QAbstractButton *button)
{
    const QDialogButtonBox::ButtonRole role = m_buttons->buttonRole(button);
    qDebug() << objectName() << "Button Role" << int(role);
    switch (role) {
    case QDialogButtonBox::AcceptRole:
        // Accepted even without a user: the caller tells the two apart.
        m_selected = chosenUser();
        break;
    case QDialogButtonBox::ResetRole:
        m_selected = nullptr;
        // The box emits neither accepted() nor rejected() for the reset role, so the dialog has to
        // be closed here. It counts as accepted, with no user.
        accept();
        break;
    // Cancel ends here and leaves m_selected untouched, which is null if nothing was confirmed
    // before.
    default:
        break;
    }
}
