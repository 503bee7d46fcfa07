/*
 * Turns typed text into a chosen subject. Each change of the input re-runs the search model's
 * query and moves to its first row; the id of that row is looked up in the process-wide
 * SubjectModel and the result is kept in currentSubject for the caller. Confirming closes the
 * dialog only with a subject, removing accepts with null, and cancelling rejects with null. Adding
 * a subject repeats the edit form until the subject is stored or abandoned, then searches for its
 * name.
 */
#include "SubjectSearchForm.h"
#include "ui_SubjectSearchForm.h"

#include "ActiveIcon.h"
#include "DisplayNames.h"
#include "MasterDataResources.h"
#include "Subject.h"
#include "SubjectEditForm.h"
#include "SubjectModel.h"
#include "SubjectSearchModel.h"
#include "SubjectStore.h"
#include "WidgetKitResources.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScroller>
#include <QSqlRecord>

SubjectSearchForm::SubjectSearchForm(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SubjectSearchForm)
    , m_model(new SubjectSearchModel(this))
    , m_icon(new ActiveIcon(this))
{
    MasterDataResources::ensure();
    WidgetKitResources::ensure();
    ui->setupUi(this);
    // Up and Down pressed in the input go through eventFilter() to the table, so the user can move
    // between rows without leaving the line.
    ui->input->installEventFilter(this);

    ui->tableView->setModel(m_model);
    const QSqlRecord columns = m_model->record();
    // The subjects' columns under their display names ("Subjekat", "Šifra").
    DisplayNames::labelColumns(m_model, QStringLiteral("subject"), columns);
    for (const char *hidden : {"version", "remote_id", "pid", "path"}) {
        const int column = columns.indexOf(QLatin1String(hidden));
        if (column >= 0)
            ui->tableView->hideColumn(column);
    }

    connect(ui->input, &QLineEdit::textChanged, this, &SubjectSearchForm::filter);
    connect(ui->filter, &QToolButton::clicked, this, &SubjectSearchForm::filter);
    connect(m_icon, &ActiveIcon::iconChanged, ui->insert, &QToolButton::setIcon);
    m_icon->setIcon(QIcon(QStringLiteral(":/RES/Add.png")));
    // Connected after setModel(), which gives the view a new selection model; a connection made
    // earlier would stay on the old one.
    connect(ui->tableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &SubjectSearchForm::displayCurrentSubject, Qt::UniqueConnection);

    setWindowFlags(Qt::WindowStaysOnTopHint);
    if (ResponsiveWidget::responsiveMode())
        responsive();
    QScroller::grabGesture(ui->tableView->viewport(), QScroller::LeftMouseButtonGesture);
}

SubjectSearchForm::~SubjectSearchForm()
{
    delete ui;
}

void SubjectSearchForm::sendKey(int key)
{
    // sendEvent() delivers at once, so on return the table has already moved its current row and
    // displayCurrentSubject() has run for it. The table needs no focus for this, and the event can
    // live on the stack.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(ui->tableView, &press);
}

void SubjectSearchForm::prev()
{
    sendKey(Qt::Key_Up);
}

void SubjectSearchForm::next()
{
    sendKey(Qt::Key_Down);
}

void SubjectSearchForm::filter()
{
    qDebug().noquote() << objectName() << "Pretraga subjekata  " << ui->input->text();
    m_model->setSearchText(ui->input->text());
    // setSort() only stores the order for the statement that select() builds, so it has to come
    // first.
    m_model->setSort(0, Qt::DescendingOrder);
    m_model->select();
    // A fresh selection has no current row: Down makes the first (newest)
    // subject current.
    next();
    // An empty result gives Down nowhere to go, and a model reset emits no currentRowChanged, so
    // the subject of the previous search is cleared here.
    if (!ui->tableView->selectionModel()->currentIndex().isValid())
        displayCurrentSubject();
    if (ResponsiveWidget::responsiveMode())
        responsive();
    QHeaderView *header = ui->tableView->horizontalHeader();
    // This call sets every section, so the name column gets its stretch after it.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    const int name = m_model->fieldIndex(QStringLiteral("name"));
    if (name >= 0)
        header->setSectionResizeMode(name, QHeaderView::Stretch);
    ui->input->setFocus();
}

void SubjectSearchForm::clear()
{
    currentSubject = nullptr;
    accept();
}

void SubjectSearchForm::displayCurrentSubject()
{
    currentSubject = nullptr;
    const QModelIndexList selected = ui->tableView->selectionModel()->selectedIndexes();
    if (!selected.isEmpty()) {
        // A row the database found may be missing from SubjectModel; the lookup then gives null,
        // the fields go blank and confirming is refused.
        const int id = m_model->record(selected.first().row()).value(QStringLiteral("id")).toInt();
        currentSubject = static_cast<Subject *>(SubjectModel::instance()->rowsById.value(id, nullptr));
    }
    ui->code->setText(currentSubject ? currentSubject->code() : QString());
    ui->name->setText(currentSubject ? currentSubject->name() : QString());
    ui->address->setText(currentSubject ? currentSubject->address() : QString());
}

void SubjectSearchForm::on_cancel_clicked()
{
    currentSubject = nullptr;
    reject();
}

void SubjectSearchForm::on_confirm_clicked()
{
    displayCurrentSubject();
    if (currentSubject) {
        accept();
        return;
    }
    qCritical().noquote() << objectName() << "Nije odabran subjekat iz liste";
}

void SubjectSearchForm::on_tableView_doubleClicked(QModelIndex index)
{
    Q_UNUSED(index)
    on_confirm_clicked();
}

void SubjectSearchForm::on_remove_clicked()
{
    clear();
}

void SubjectSearchForm::on_insert_clicked()
{
    // Held by this method until something else observes it; observerCount() decides at both exits
    // whether it must be deleted here.
    auto *subject = new Subject;
    m_icon->clock();
    SubjectEditForm form;
    form.showSyncFields();
    form.setWindowTitle(QStringLiteral("Izmjena/Dodavanje subjekta"));
    form.setSubject(subject);
    // Until the subject is stored or the user gives up: a refused subject
    // (a code another subject has) comes back with the user's entries.
    for (;;) {
        if (form.exec() != QDialog::Accepted) {
            qDebug().noquote() << objectName() << "Korisnik otkazao dodavanje subjekta";
            m_icon->clear();
            if (subject->observerCount() == 0)
                delete subject;
            return;
        }
        qDebug().noquote() << objectName() << "Korisnik potvrdio dodavanje subjekta";
        // New in each round, so a refusal without a reason does not show the one before.
        QString reason;
        if (SubjectStore::insert(subject, &reason))
            break;
        // The form comes back with the entries; first the user reads why
        // nothing was stored.
        m_icon->error();
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("Subjekat nije sačuvan")
                            + (reason.isEmpty() ? QString() : QStringLiteral(":\n") + reason),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("subjectNotStored"));
        box.exec();
    }
    m_icon->success();
    // Copied before the subject may be deleted, because the search below needs it.
    const QString name = subject->name();
    // A core that hands the subject to the central server keeps no row of
    // it here; nobody else holds it then.
    if (subject->observerCount() == 0)
        delete subject;
    ui->input->setText(name);
    // setText() emits textChanged only when the text differs; the direct call also covers a name
    // already in the input, where the list must still pick up the new row.
    filter();
}

bool SubjectSearchForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->input && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down) {
            next();
            // True stops the key here, so the line edit does not see it.
            return true;
        }
        if (key == Qt::Key_Up) {
            prev();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SubjectSearchForm::responsive()
{
    for (QToolButton *button : {ui->filter, ui->insert, ui->cancel, ui->remove, ui->confirm})
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ui->code->hide();
    ui->address->hide();
    ui->tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
