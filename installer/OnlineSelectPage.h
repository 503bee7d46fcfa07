#pragma once

#include <QJsonObject>
#include <QWizardPage>

class JSONArrayTableModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// Online installation: the company, store and device (till) this
// installation is set up for, out of what the central server offered at
// the login. A new device can be created at the server for the store.
class OnlineSelectPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit OnlineSelectPage(QWidget *parent = nullptr);

    void initializePage() override;
    bool validatePage() override;
    int nextId() const override;

    // Shown for an object without a fiscal code.
    static QString codeText(const QJsonObject &o);

    QJsonObject selectedUser;
    QJsonObject selectedCompany;
    QJsonObject selectedStore;
    QJsonObject selectedDevice;

    JSONArrayTableModel *companyModel;
    JSONArrayTableModel *storeModel;
    JSONArrayTableModel *deviceModel;

    QLabel *userName;
    QComboBox *companies;
    QComboBox *stores;
    QComboBox *devices;
    QRadioButton *existingDevice;
    QRadioButton *newDevice;
    QLineEdit *newDeviceName;
    QLabel *userCode;
    QLabel *companyCode;
    QLabel *storeCode;
    QLabel *deviceCode;
    QLabel *status;

public slots:
    void setUser(QJsonObject u);
    void setCompany(QJsonObject c);
    void setStore(QJsonObject s);
    void setDevice(QJsonObject d);
    void onCompanyChanged(int row);
    void onStoreChanged(int row);
    void onDeviceChanged(int row);

private:
    // Asks the central server for a new device of the selected store and
    // makes it the selected one; false (with the reason shown) otherwise.
    bool createDevice();
};
