/*
 * Forwards the toggles of two check boxes as signals. The setters go through the same boxes, so a
 * change made in code is announced like a click, and setting the present state is silent.
 */
#include "CheckBox2.h"

#include "ui_CheckBox2.h"

CheckBox2::CheckBox2(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CheckBox2)
{
    ui->setupUi(this);
    connect(ui->wanted, &QCheckBox::toggled, this, &CheckBox2::wantedChanged);
    connect(ui->remote, &QCheckBox::toggled, this, &CheckBox2::valueChanged);
}

CheckBox2::~CheckBox2()
{
    delete ui;
}

void CheckBox2::setText(QString text)
{
    // The label is set before the comparison: m_text starts empty, so a first setText("") still
    // replaces the text from the form.
    ui->wanted->setText(text);
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged(text);
}

void CheckBox2::setWanted(bool ch)
{
    ui->wanted->setChecked(ch);
}

void CheckBox2::setValue(bool ch)
{
    ui->remote->setChecked(ch);
}
