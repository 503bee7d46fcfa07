#pragma once

#include <QWidget>

class QDataWidgetMapper;
class QSqlRelationalTableModel;

// Steps through the rows of table document one at a time, showing the
// customer and the supplier by name. It writes nothing back.
class DocumentForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit DocumentForm(QWidget *parent = nullptr);
    ~DocumentForm() override;

    QDataWidgetMapper *mapper() const { return m_mapper; }

private slots:
    void on_print_clicked();

private:
    QSqlRelationalTableModel *m_model = nullptr;
    QDataWidgetMapper *m_mapper = nullptr;
};
