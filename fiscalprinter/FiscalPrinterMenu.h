#pragma once

#include "ActiveIcon.h"
#include "Interfaces.h"

#include <QMenu>
#include <QPointer>

class FiscalPrinter;

// The operator's menu for the fiscal device of a point of sale: fiscal
// period start and end, drawer and tax mapping always; reports, receipt
// copy, the device's drawer, control form and journal once a fiscal
// printer is bound. Also lends the main window a tool bar with the same
// actions.
class FiscalPrinterMenu : public QMenu, public ToolBarInterface
{
    Q_OBJECT
    Q_INTERFACES(ToolBarInterface)
    Q_PROPERTY(QString printer READ printer WRITE setPrinter NOTIFY printerChanged)

public:
    Q_INVOKABLE explicit FiscalPrinterMenu(QWidget *parent);
    Q_INVOKABLE FiscalPrinterMenu();

    QString printer() const { return m_printerPath; }
    FiscalPrinter *boundPrinter() const;
    QToolBar *createToolBar() override;

signals:
    void printerChanged(QString printer);

public slots:
    void setPrinter(QString path);
    void zReportShowDialog();
    void showInfoForm();
    void showKlenForm();
    void openDrawer();
    void showDayForm();
    void showSignatureForm();
    void mapTaxes();

private:
    void build();
    QAction *addMenuAction(const QString &text, const QString &tip, const QIcon &icon);
    QWidget *createRegisteredWidget(const QString &className);

    QString m_printerPath;
    QPointer<FiscalPrinter> m_printer;
    ActiveIcon m_statusIcon;
};
