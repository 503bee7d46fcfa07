/*
 * Shows two name lists, the employees outside the current shift and those in it, and moves the
 * selected ones between them. The constructor builds the widgets, reloads the shared Shift, puts a
 * filter proxy between each query model and its list, connects the slots by object name and fills
 * the lists. A move button passes the selected ids to the Shift one by one; refresh() then reads
 * both lists from the tables again. The form keeps no copy of who belongs to the shift, so the
 * tables decide what is shown. The login check box is stored separately, at each toggle.
 */
#include "ShiftForm.h"

#include "Baza.h"
#include "LineEdit.h"
#include "Shift.h"
#include "UsersResources.h"
#include "WholeResult.h"

#include <QCheckBox>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListView>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QSqlQueryModel>
#include <QToolButton>
#include <QVBoxLayout>

// The order matters: buildForm() creates the widgets that the lines after it use, the shift must
// be loaded before its id goes into the queries of refresh(), and the models must be attached
// before refresh() picks the visible column.
ShiftForm::ShiftForm(QWidget *parent)
    : QWidget(parent)
{
    UsersResources::ensure();
    buildForm();
    m_shift = Shift::instance();
    // Another till user may have started a shift meanwhile: show the newest.
    m_shift->loadLast();
    m_confirmLogin->setChecked(m_shift->confirmLogin());
    // Connected only now, so that opening the form writes nothing.
    connect(m_confirmLogin, &QCheckBox::toggled, this, &ShiftForm::setConfirmLogin);

    m_inModel = new WholeResult<QSqlQueryModel>(this);
    m_outModel = new WholeResult<QSqlQueryModel>(this);
    m_outProxy = new QSortFilterProxyModel(this);
    m_inProxy = new QSortFilterProxyModel(this);
    // Both queries return id in column 0 and username in column 1, so the filter fields search by
    // name whatever the case of the letters.
    for (QSortFilterProxyModel *proxy : {m_outProxy, m_inProxy}) {
        proxy->setFilterKeyColumn(1);
        proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    }
    m_outProxy->setSourceModel(m_outModel);
    m_inProxy->setSourceModel(m_inModel);
    m_out->setModel(m_outProxy);
    m_in->setModel(m_inProxy);
    // Finds the on_<object name>_<signal> slots: on_join_clicked() is tied to the child named
    // "join". It has to run after buildForm() has named the widgets, and once only, since a second
    // call would connect each slot twice.
    QMetaObject::connectSlotsByName(this);
    refresh();
}

// Object names here are more than labels: join, leave, close, outFilter and inFilter are what
// connectSlotsByName() matches. Renaming one without its slot leaves the control dead, with no
// compile error.
void ShiftForm::buildForm()
{
    setObjectName(QStringLiteral("ShiftForm"));
    resize(647, 555);
    setStyleSheet(QStringLiteral("QListView::item{ height: 48px }"));
    setWindowTitle(tr("Izmjena zaposlenih u aktivnoj smjeni"));

    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));

    m_outBox = new QGroupBox(tr("Zaposleni"), this);
    m_outBox->setObjectName(QStringLiteral("groupBox"));
    auto *outLayout = new QVBoxLayout(m_outBox);
    outLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    outLayout->setSpacing(5);
    outLayout->setContentsMargins(0, 0, 0, 0);
    m_outFilter = new LineEdit(m_outBox);
    m_outFilter->setObjectName(QStringLiteral("outFilter"));
    m_out = new QListView(m_outBox);
    m_out->setObjectName(QStringLiteral("out"));
    outLayout->addWidget(m_outFilter);
    outLayout->addWidget(m_out);

    auto *middle = new QWidget(this);
    middle->setObjectName(QStringLiteral("widget"));
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setObjectName(QStringLiteral("verticalLayout"));
    // Starts from the style's own margins and replaces only the top one, so that the buttons begin
    // lower than the group boxes' edge.
    QMargins margins = middleLayout->contentsMargins();
    margins.setTop(50);
    middleLayout->setContentsMargins(margins);
    const auto makeButton = [middle](const char *name, const char *icon) {
        auto *button = new QToolButton(middle);
        button->setObjectName(QLatin1String(name));
        button->setIcon(QIcon(QLatin1String(icon)));
        button->setIconSize(QSize(48, 48));
        button->setText(QStringLiteral("..."));
        return button;
    };
    m_join = makeButton("join", ":/RES/Forward.png");
    m_leave = makeButton("leave", ":/RES/Back.png");
    m_close = makeButton("close", ":/RES/Apply.png");
    middleLayout->addWidget(m_join);
    middleLayout->addWidget(m_leave);
    // The expanding spacer keeps join and leave at the top and pushes the close button to the
    // bottom.
    middleLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    middleLayout->addWidget(m_close);

    m_inBox = new QGroupBox(tr("U smjeni"), this);
    m_inBox->setObjectName(QStringLiteral("groupBox_2"));
    auto *inLayout = new QVBoxLayout(m_inBox);
    inLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    inLayout->setSpacing(5);
    inLayout->setContentsMargins(0, 0, 0, 0);
    m_inFilter = new LineEdit(m_inBox);
    m_inFilter->setObjectName(QStringLiteral("inFilter"));
    m_in = new QListView(m_inBox);
    m_in->setObjectName(QStringLiteral("in"));
    m_in->setIconSize(QSize(48, 48));
    m_confirmLogin = new QCheckBox(tr("Obavezna prijava za izbor korisnika"), m_inBox);
    m_confirmLogin->setObjectName(QStringLiteral("confirmLogin"));
    inLayout->addWidget(m_inFilter);
    inLayout->addWidget(m_in);
    inLayout->addWidget(m_confirmLogin);

    // Extended selection lets several users be moved with one click; selectedUserIds() and
    // moveSelected() therefore work on a list of ids.
    for (QListView *list : {m_out, m_in}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
    }

    // Stretch 1, 0, 1: the button column keeps its own width and the two lists share the rest
    // equally.
    layout->addWidget(m_outBox, 1);
    layout->addWidget(middle, 0);
    layout->addWidget(m_inBox, 1);
}

// The two queries split the users by their rows in shift_user. Only the left one asks for active
// users: a deactivated user who is still in the shift stays visible on the right, but once removed
// appears in neither list. Setting the queries resets the models, which also drops the selection.
void ShiftForm::refresh()
{
    // Carries the bracket that closes the subselect: for shift 7 the text is "7)", and the
    // statement ends in "su.shift_id = 7)".
    const QString shiftId = QString::number(m_shift->id()) + QLatin1Char(')');
    QSqlDatabase db = Baza::instance()->database();
    m_inModel->setQuery(QStringLiteral("SELECT u.id, u.username from user u WHERE u.id IN "
                                       "(select user_id from shift_user su where su.shift_id = ")
                            + shiftId,
                        db);
    m_outModel->setQuery(QStringLiteral("SELECT u.id, u.username from user u WHERE u.active != 0 AND u.id NOT IN "
                                        "(select user_id from shift_user su where su.shift_id = ")
                             + shiftId,
                         db);
    // A list view ignores a column its model does not have, and the models have none before their
    // first query; hence this follows setQuery() instead of standing in buildForm().
    m_out->setModelColumn(1);
    m_in->setModelColumn(1);
}

// The view works on the proxy, so its row numbers are proxy rows. The id is asked from the same
// proxy; using the row on the query model would pick another user as soon as a filter hides rows.
QList<int> ShiftForm::selectedUserIds(QListView *list, QSortFilterProxyModel *proxy)
{
    QList<int> ids;
    // Whole rows are selected, so one user can come back once per column: cells (3,0) and (3,1)
    // must give one id, not two.
    QSet<int> rows;
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        if (rows.contains(index.row()))
            continue;
        rows.insert(index.row());
        ids.append(proxy->index(index.row(), 0).data().toInt());
    }
    return ids;
}

// Nothing is left to save here: moves and the check box take effect when they are used. UserMenu
// opens the form with WA_DeleteOnClose, so there this also destroys it.
void ShiftForm::on_close_clicked()
{
    close();
}

void ShiftForm::on_join_clicked()
{
    moveSelected(m_out, m_outProxy, &Shift::userJoin);
}

void ShiftForm::on_leave_clicked()
{
    moveSelected(m_in, m_inProxy, &Shift::userLeave);
}

// `move` is the Shift method to call for each id, which lets both buttons share this path. The
// refresh runs even with nothing selected, so a click then simply reads the lists again.
void ShiftForm::moveSelected(QListView *list, QSortFilterProxyModel *proxy, void (Shift::*move)(int))
{
    const QList<int> ids = selectedUserIds(list, proxy);
    for (int id : ids)
        (m_shift->*move)(id);
    if (!ids.isEmpty())
        m_shift->markForSync();
    refresh();
}

// The text is taken literally, not as a pattern, and may match anywhere in the name: "ana" keeps
// both "Ana" and "Dijana". An empty field shows everyone. The filter lives in the proxy, so it
// survives refresh().
void ShiftForm::on_outFilter_textChanged(QString text)
{
    m_outProxy->setFilterFixedString(text);
}

void ShiftForm::on_inFilter_textChanged(QString text)
{
    m_inProxy->setFilterFixedString(text);
}

void ShiftForm::setConfirmLogin(bool confirm)
{
    qDebug() << objectName() << m_confirmLogin->text() << (confirm ? "true" : "false");
    m_shift->setConfirmLogin(confirm);
    m_shift->dbSave();
}
