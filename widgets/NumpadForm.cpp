/*
 * Turns key clicks into edits of one line edit, which acting() picks at each click: the one given
 * to setLineEdit(), else the keypad's own display. Digit and sign keys go through paste(), which
 * rewrites the whole text. Enter copies the text to value, then either accepts the dialog or, with
 * an outside edit, leaves it open and emits that edit's returnPressed.
 */
#include "NumpadForm.h"

#include "WidgetKitResources.h"
#include "ui_NumpadForm.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopWidget>
#include <QGridLayout>

// The comma expression runs ensure() before the Ui object is created, and so before setupUi().
NumpadForm::NumpadForm(QWidget *parent)
    : QDialog(parent)
    , ui((WidgetKitResources::ensure(), new Ui::NumpadForm))
{
    ui->setupUi(this);
    const QRect desktop = QApplication::desktop()->geometry();
    move(placement(QCursor::pos(), size(), desktop.size()));
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint);
}

NumpadForm::~NumpadForm()
{
    delete ui;
}

// Centres the keypad on the cursor, then pushes it back onto the desktop. The checks against 0
// come last, so a keypad larger than the desktop starts at 0 and overflows to the right or below.
// With cursor x 1900, width 300 and desktop width 1920, x starts at 1750, would end at 2050, and
// becomes 1620.
QPoint NumpadForm::placement(const QPoint &cursor, const QSize &size, const QSize &desktop)
{
    int x = cursor.x() - size.width() / 2;
    int y = cursor.y() - size.height() / 2;
    if (x + size.width() > desktop.width())
        x = desktop.width() - size.width();
    if (x < 0)
        x = 0;
    if (y + size.height() > desktop.height())
        y = desktop.height() - size.height();
    if (y < 0)
        y = 0;
    return QPoint(x, y);
}

// The edit is not owned and must outlive its use here; null gives the keys back to the keypad's
// display.
void NumpadForm::setLineEdit(QLineEdit *lineEdit)
{
    m_lineEdit = lineEdit;
}

QLineEdit *NumpadForm::acting() const
{
    return m_lineEdit ? m_lineEdit : ui->number;
}

void NumpadForm::setNumber(QString number)
{
    QLineEdit *edit = acting();
    edit->setText(number);
    // With everything selected, the first key pressed replaces the number instead of extending it.
    edit->selectAll();
}

// Inserts at the end, wherever the cursor is, unless text is selected, which str then replaces:
// "125" with "2" selected and key 7 gives "175".
void NumpadForm::paste(QString str)
{
    QLineEdit *edit = acting();
    QString text = edit->text();
    int at = text.size();
    if (edit->hasSelectedText()) {
        at = edit->selectionStart();
        text.remove(at, edit->selectedText().size());
    }
    text.insert(at, str);
    edit->setText(text);
}

void NumpadForm::on_enter_clicked()
{
    QLineEdit *edit = acting();
    // text() returns a copy, so value gets the decimal point while the edit keeps its comma.
    value = edit->text().replace(QLatin1Char(','), QLatin1Char('.'));
    if (m_lineEdit)
        emit m_lineEdit->returnPressed();
    else
        accept();
}

void NumpadForm::on_backspace_clicked()
{
    QLineEdit *edit = acting();
    QString text = edit->text();
    text.chop(1);
    edit->setText(text);
}

// The first press empties the text; a press on an empty field closes the dialog, unless the keys
// act on an outside edit.
void NumpadForm::on_cancel_clicked()
{
    QLineEdit *edit = acting();
    if (!edit->text().isEmpty())
        edit->clear();
    else if (!m_lineEdit)
        reject();
}

void NumpadForm::on_comma_clicked() { paste(QStringLiteral(".")); }
void NumpadForm::on_digit0_clicked() { paste(QStringLiteral("0")); }
void NumpadForm::on_digit1_clicked() { paste(QStringLiteral("1")); }
void NumpadForm::on_digit2_clicked() { paste(QStringLiteral("2")); }
void NumpadForm::on_digit3_clicked() { paste(QStringLiteral("3")); }
void NumpadForm::on_digit4_clicked() { paste(QStringLiteral("4")); }
void NumpadForm::on_digit5_clicked() { paste(QStringLiteral("5")); }
void NumpadForm::on_digit6_clicked() { paste(QStringLiteral("6")); }
void NumpadForm::on_digit7_clicked() { paste(QStringLiteral("7")); }
void NumpadForm::on_digit8_clicked() { paste(QStringLiteral("8")); }
void NumpadForm::on_digit9_clicked() { paste(QStringLiteral("9")); }
void NumpadForm::on_slash_clicked() { paste(QStringLiteral("/")); }
void NumpadForm::on_asterisk_clicked() { paste(QStringLiteral("*")); }
void NumpadForm::on_minus_clicked() { paste(QStringLiteral("-")); }
void NumpadForm::on_plus_clicked() { paste(QStringLiteral("+")); }

// With the display hidden, typing shows only in an edit given to setLineEdit(). The slash,
// asterisk, minus and plus keys are not put into the two rows.
void NumpadForm::responsive()
{
    ui->title->hide();
    ui->number->hide();
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const QList<QWidget *> first = {ui->digit1, ui->digit2, ui->digit3, ui->digit4, ui->digit5, ui->cancel, ui->backspace};
    const QList<QWidget *> second = {ui->digit6, ui->digit7, ui->digit8, ui->digit9, ui->digit0, ui->comma, ui->enter};
    for (int i = 0; i < first.size(); ++i)
        grid->addWidget(first.at(i), 0, i);
    for (int i = 0; i < second.size(); ++i)
        grid->addWidget(second.at(i), 1, i);
    ui->verticalLayout->addLayout(grid);
    ui->verticalLayout->setSpacing(0);
}
