#pragma once

#include "PrinterConnection.h"

#include <QList>
#include <QStringList>
#include <QWizardPage>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

// Online installation: the till's thermal (ESC/POS) receipt printer, its
// model and how it is connected.
class PrinterConfigPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit PrinterConfigPage(QWidget *parent = nullptr);

    bool validatePage() override;
    int nextId() const override;

    QCheckBox *enabled;
    QFrame *frame;
    QComboBox *model;
    QComboBox *connection;
    QLineEdit *address;
    QLabel *status;

public slots:
    void onPortChanged(int index);

private:
    // One list per printer setting, indexed by the model box.
    struct Column {
        const char *label;
        QStringList values;
    };
    QList<Column> m_columns;
    QList<PrinterConnection::Kind> m_kinds;
};
