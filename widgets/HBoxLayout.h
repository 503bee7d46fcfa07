#pragma once

#include <QHBoxLayout>
#include <QIcon>

// A horizontal box the configuration can place; its icon climbs to the page
// widget the main window wraps it in.
class HBoxLayout : public QHBoxLayout
{
    Q_OBJECT
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY iconChanged)

public:
    Q_INVOKABLE explicit HBoxLayout(QWidget *parent = nullptr);
    QString icon() const { return m_icon; }

signals:
    void windowIconChanged(QIcon);
    void iconChanged(QString icon);

public slots:
    void setIcon(QString icon);

private:
    QString m_icon;
};
