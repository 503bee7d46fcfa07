#pragma once

#include <QWidget>

namespace Ui {
class DocumentSubjectForm;
}

// An empty form kept for the subjects of a document: no widgets of its
// own yet, and no component creates it.
class DocumentSubjectForm : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentSubjectForm(QWidget *parent = nullptr);
    ~DocumentSubjectForm() override;

private:
    Ui::DocumentSubjectForm *ui;
};
