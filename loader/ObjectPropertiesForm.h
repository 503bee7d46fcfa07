#pragma once

#include <QWidget>

namespace Ui {
class ObjectPropertiesForm;
}

// "Parametri": the property rows of every component, editable in place.
class ObjectPropertiesForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit ObjectPropertiesForm(QWidget *parent = nullptr);
    ~ObjectPropertiesForm() override;

private:
    Ui::ObjectPropertiesForm *ui;
};
