#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class FiscalPrinter;

// The device status values a driver keeps in its printer, as a two-column
// table: the value (as a check box, with its text unless it is a yes/no)
// and its name. Rows follow the status indexes in ascending order.
class FiscalPrinterStateModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit FiscalPrinterStateModel(FiscalPrinter *printer, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    void notifyStatusChanged();

private:
    QPointer<FiscalPrinter> m_printer;
};
