#pragma once

#include <QComboBox>

// A combo box whose value is the numeric id in column 0 of the chosen row.
class ModelComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(int currentId READ currentId WRITE setCurrentId NOTIFY currentIdChanged)

public:
    explicit ModelComboBox(QWidget *parent = nullptr);
    int currentId() const;

signals:
    void currentIdChanged(int currentId);

public slots:
    void setCurrentId(int currentId);
    void notifyCurrentId();
};
