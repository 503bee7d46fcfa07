#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class TableGraphAdministrationForm;
}

// The layers of a companion "_graph" table and the tree that the edges of
// the chosen layer form. Shows the tree only; writes nothing.
class TableGraphAdministrationForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString tableName READ tableName WRITE setTableName NOTIFY tableNameChanged)
    Q_PROPERTY(QString layer READ layer WRITE setLayer NOTIFY layerChanged)

public:
    explicit TableGraphAdministrationForm(QWidget *parent = nullptr);
    ~TableGraphAdministrationForm() override;

signals:
    void tableNameChanged(QString tableName);
    void layerChanged(QString layer);

public slots:
    QString tableName();
    QString layer();
    void loadRelationLayer(QString layer);
    void setTableName(QString tableName);
    void setLayer(QString layer);

private:
    Ui::TableGraphAdministrationForm *ui;
    QString m_tableName;
    QString m_layer;
};
