#pragma once

#include <QTabWidget>

class TabWidget : public QTabWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TabWidget(QWidget *parent = nullptr);

public slots:
    // Brings forward the tab page that owns the sender of the signal.
    void setSenderParentCurrentWidget();
};
