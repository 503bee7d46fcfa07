#pragma once

#include <QDialog>
#include <QMap>
#include <QVariant>

class QFormLayout;

// Asks for several named values at once; optional ones have a check box.
class MultiInputDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MultiInputDialog(QWidget *parent = nullptr);

    void addInput(const QString &name, const QString &label, bool optional, const QVariant &initial,
                  const QString &toolTip, int type);
    // Invalid when the name is unknown or the input is switched off.
    QVariant value(const QString &name) const;

public slots:
    void addInputWidget(QString name, QWidget *label, QWidget *widget);

private:
    QMap<QString, QWidget *> m_inputs;
    QFormLayout *m_form;
};
