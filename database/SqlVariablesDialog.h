#pragma once

#include "SqlScript.h"

#include <QDialog>
#include <QList>
#include <QMap>

class QLineEdit;

// Asks for the script variables the installer did not supply: one field
// per label, pre-filled with its default; a "*" label is a hidden field.
class SqlVariablesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SqlVariablesDialog(const QList<SqlScript::Variable> &variables, QWidget *parent = nullptr);

    // Field text by label (the label as written in the script).
    QMap<QString, QString> values() const;

private:
    QList<QPair<QString, QLineEdit *>> m_fields;
};
