/*
 * Declares a vertical layout whose separator and icon are Qt properties with change signals; the
 * class only stores both values.
 */
#pragma once

#include <QIcon>
#include <QVBoxLayout>

// A vertical box the configuration can place; see HBoxLayout for the icon.
class VBoxLayout : public QVBoxLayout
{
    Q_OBJECT
    Q_PROPERTY(int separator READ separator WRITE setSeparator NOTIFY separatorChanged)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY iconChanged)

public:
    Q_INVOKABLE explicit VBoxLayout(QWidget *parent = nullptr);
    int separator() const { return m_separator; }
    QString icon() const { return m_icon; }

signals:
    void separatorChanged(int arg);
    void iconChanged(QString icon);
    // Follows iconChanged and carries the icon built from the same string.
    void windowIconChanged(QIcon);

public slots:
    void setSeparator(int arg);
    void setIcon(QString icon);

private:
    int m_separator = 0;
    QString m_icon;
};
