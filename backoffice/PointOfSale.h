#pragma once

#include "Interfaces.h"
#include "SqlRecord.h"

#include <QObject>
#include <QPointer>

class QMenu;

// Ties a fiscal printer receipt to a fiscal printer, a user and a home
// store, and lends the main window the sales menu: sales per shift, the
// document search, stock by store and the item card of the home store.
class PointOfSale : public QObject, public MenuInterface
{
    Q_OBJECT
    Q_INTERFACES(MenuInterface)
    Q_PROPERTY(QString fiscalPrinterId READ fiscalPrinterId WRITE setFiscalPrinterId NOTIFY fiscalPrinterIdChanged)
    Q_PROPERTY(int userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(int homeId READ homeId WRITE setHomeId NOTIFY homeIdChanged)

public:
    Q_INVOKABLE explicit PointOfSale(QObject *parent = nullptr);
    ~PointOfSale() override;

    QString fiscalPrinterId() const { return m_fiscalPrinterId; }
    int userId() const { return m_userId; }
    int homeId() const { return m_homeId; }
    QObject *fiscalPrinter() const { return m_fiscalPrinter; }
    // The fiscal printer receipt; null when no receipt class is built in.
    QObject *receipt() const { return m_receipt; }
    const SqlRecord &user() const { return m_user; }
    const SqlRecord &home() const { return m_home; }

    QMenu *createMenu() override;

signals:
    void fiscalPrinterIdChanged(QString);
    void userIdChanged(int);
    void homeIdChanged(int);
    void busy(bool);
    void documentChanged();

public slots:
    void setFiscalPrinterId(QString id);
    void setUserId(int id);
    void setHomeId(int id);
    void loadDocument(int id);
    void saveDocument();
    void createDocument();
    void finishDocument();
    void printFiscalReceipt();

private:
    QObject *m_receipt = nullptr;
    QPointer<QObject> m_fiscalPrinter;
    QString m_fiscalPrinterId;
    int m_userId = 0;
    int m_homeId = 0;
    SqlRecord m_user;
    SqlRecord m_home;
};
