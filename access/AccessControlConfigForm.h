#pragma once

#include <QWidget>

// The access-control configuration window; it has no content yet.
class AccessControlConfigForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit AccessControlConfigForm(QWidget *parent = nullptr);
};
