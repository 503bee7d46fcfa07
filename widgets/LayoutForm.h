/*
 * Declares a form that is both a widget and a Layout, so code holding the Layout interface can add
 * components to it.
 */
#pragma once

#include "Layout.h"

#include <QWidget>

class QHBoxLayout;

// A row of columns: "add(/form,column,stretch)" rows fill it.
class LayoutForm : public QWidget, public Layout
{
    Q_OBJECT
    Q_INTERFACES(Layout)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY iconChanged)

public:
    Q_INVOKABLE explicit LayoutForm(QWidget *parent = nullptr);
    QString icon() const { return m_icon; }

signals:
    void iconChanged(QString icon);

public slots:
    void add(QString object, int location = 0, int stretch = 0) override;
    void setIcon(QString icon);

private:
    // The widget's own layout; item n is the vertical layout of column n.
    QHBoxLayout *m_row;
    QString m_icon;
};
