/*
 * Asks for a name and password and checks them against table "user" in a single query. The name is
 * typed, picked from the list, suggested, or forced by the caller; a click in the list moves on to
 * the password, and a double click tries to log in at once. A match stores the id in userId and
 * accepts the dialog, while a failure shows a message and leaves it open. The caller sets any
 * suggested or forced user before the modal run and reads userId after it.
 */
#include "Prijava.h"

#include "Baza.h"
#include "User.h"
#include "UsersResources.h"
#include "WholeResult.h"

#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Lists visible, active users, the one who most recently opened a shift first. If A opened shifts
// 7 and 15, B shift 12 and C none, max(id) gives 15, 12 and NULL, so the order is A, B, C: SQLite
// and MySQL sort NULL lowest, which DESC puts last. A shift has one user_id, so the username
// decides only among users without a shift. The LEFT JOIN is what keeps those users in the list.
const char listStatement[]
    = "SELECT `username` FROM user  LEFT JOIN (SELECT user_id, max(id) as shift_id from shift group by user_id) "
      "as last_shift ON last_shift.user_id = user.id where `visible` != 0 and `active` != 0 "
      "order by shift_id DESC, username ASC";

} // namespace

Prijava::Prijava()
    : QDialog(nullptr)
{
    UsersResources::ensure();
    buildForm();
    m_users = new WholeResult<QSqlQueryModel>(this);
    // The list is read once, at construction; users changed afterwards appear only in a new
    // dialog.
    m_users->setQuery(QString::fromLatin1(listStatement), Baza::instance()->database());
    m_list->setModel(m_users);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::WindowStaysOnTopHint);
    // New window flags re-create the window and drop its focus: the name
    // field takes the keyboard after them, or the first login starts in
    // the user list.
    m_user->setFocus();
    // Needs the object names given in buildForm(), such as "TVidljivi" and "Prijavi", to find the
    // slots' senders.
    QMetaObject::connectSlotsByName(this);
}

void Prijava::buildForm()
{
    setObjectName(QStringLiteral("Prijava"));
    resize(358, 426);
    auto *outer = new QVBoxLayout(this);
    auto *all = new QVBoxLayout;
    all->setObjectName(QStringLiteral("SveZajedno"));
    all->setSpacing(10);
    all->setContentsMargins(5, 5, 5, 5);
    all->setSizeConstraint(QLayout::SetMaximumSize);
    outer->addLayout(all);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("TVidljivi"));
    m_list->setFrameShape(QFrame::StyledPanel);
    m_list->setFrameShadow(QFrame::Sunken);
    m_list->setLineWidth(1);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->setAlternatingRowColors(false);
    m_list->horizontalHeader()->setVisible(false);
    m_list->horizontalHeader()->setDefaultSectionSize(175);
    all->addWidget(m_list, 10);

    auto *input = new QGridLayout;
    input->setObjectName(QStringLiteral("Unos"));
    m_userLabel = new QLabel(this);
    m_userLabel->setObjectName(QStringLiteral("label"));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("Korisnik"));
    m_passwordLabel = new QLabel(this);
    m_passwordLabel->setObjectName(QStringLiteral("label_2"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Lozinka"));
    m_password->setEchoMode(QLineEdit::Password);
    input->addWidget(m_userLabel, 0, 0);
    input->addWidget(m_user, 0, 1);
    input->addWidget(m_passwordLabel, 1, 0);
    input->addWidget(m_password, 1, 1);
    all->addLayout(input);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setStyleSheet(QStringLiteral("color: rgb(239, 41, 41);"));
    m_error->setWordWrap(true);
    all->addWidget(m_error);

    auto *buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("Dugmad"));
    m_cancel = new QPushButton(QIcon(QStringLiteral(":/RES/Cancel.png")), QString(), this);
    m_cancel->setObjectName(QStringLiteral("Odustani"));
    m_login = new QPushButton(QIcon(QStringLiteral(":/RES/Key.png")), QString(), this);
    m_login->setObjectName(QStringLiteral("Prijavi"));
    for (QPushButton *button : {m_cancel, m_login}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setFixedHeight(60);
        button->setIconSize(QSize(32, 32));
    }
    // Enter in either field logs in.
    m_login->setDefault(true);
    buttons->addWidget(m_cancel, 0, 0);
    buttons->addWidget(m_login, 0, 1);
    all->addLayout(buttons);

    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_login);
    setTabOrder(m_login, m_cancel);
    setTabOrder(m_cancel, m_list);

    // editingFinished comes on Enter and also when the field loses focus, so leaving the name
    // leads to the password.
    connect(m_user, &QLineEdit::editingFinished, m_password, [this] { m_password->setFocus(); });
    // After a refused login the old password is selected, so typing replaces it. Selecting does
    // not change the text, so the error message stays until the user types.
    connect(m_password, &QLineEdit::returnPressed, m_password, &QLineEdit::selectAll);
    connect(m_list, &QAbstractItemView::clicked, this, &Prijava::focusPassword);
    connect(m_user, &QLineEdit::textChanged, m_error, &QLabel::clear);
    connect(m_password, &QLineEdit::textChanged, m_error, &QLabel::clear);
    retranslate();
}

void Prijava::retranslate()
{
    setWindowTitle(tr("Prijava"));
    m_userLabel->setText(tr("Korisnik"));
    m_passwordLabel->setText(tr("Lozinka"));
    m_cancel->setText(tr("Odustani"));
    m_login->setText(tr("Prijavi"));
    // The message is not kept anywhere to be set again, so it is dropped.
    m_error->clear();
}

void Prijava::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void Prijava::focusPassword()
{
    m_password->setFocus();
    m_password->selectAll();
}

void Prijava::setCancelText(const QString &text)
{
    m_cancel->setText(text);
}

// An empty name leaves the focus where it was, in the name field after construction.
void Prijava::suggestUser(const QString &username)
{
    m_user->setText(username);
    if (!username.isEmpty())
        m_password->setFocus();
}

// Ties the login to one user. Disabling the name field alone would not do, because a click in the
// list writes into it by code; the list is therefore disabled too. A null user leaves the name
// empty and still locked.
void Prijava::setForcedUser(User *u)
{
    m_user->setText(u ? u->username() : QString());
    m_user->setEnabled(false);
    m_list->setEnabled(false);
    m_password->setFocus();
}

void Prijava::on_TVidljivi_clicked(QModelIndex index)
{
    m_user->setText(m_users->index(index.row(), 0).data().toString());
}

void Prijava::on_TVidljivi_doubleClicked(QModelIndex index)
{
    on_TVidljivi_clicked(index);
    // Goes through the button, so a double click takes the same path as a normal login, with
    // whatever password is in the field.
    m_login->click();
}

void Prijava::on_Odustani_clicked()
{
    // Callers judge by userId, so an id left from an earlier login with this dialog must not
    // survive a cancel.
    userId = 0;
    close();
}

// Name, password hash and active flag are matched together, so a wrong name, a wrong password and
// an inactive user all get the same answer. The visible flag is not asked: a user missing from the
// list for that reason can still log in by typing the name.
void Prijava::on_Prijavi_clicked()
{
    QString message;
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.prepare(QStringLiteral("SELECT id, `username`, `flags`, `password_hash` FROM user  where `username` = ? "
                                 "AND `password_hash` = ? AND active != 0"));
    query.addBindValue(m_user->text());
    query.addBindValue(User::hashPassword(m_password->text()));
    if (!execQuery(query)) {
        message = QStringLiteral("Greska pretrage korisnika ") + query.lastError().text();
    } else if (!query.next()) {
        message = QStringLiteral("Pogresno korisnicko ime/lozinka: ") + m_user->text();
        qCritical().noquote() << objectName() << message;
    } else {
        // Stored before accept(), which ends the modal run after which the caller reads it.
        userId = query.value(0).toInt();
        qInfo().noquote() << QStringLiteral("Prijavljen korisnik: ") + query.value(1).toString();
        accept();
    }
    // Runs on every outcome; on success the message is empty and clears an earlier error.
    m_error->setText(message);
}
