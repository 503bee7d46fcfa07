#pragma once

#include <QList>
#include <QObject>

class Document;
class OpenDocumentModel;

// Stands in for the point-of-sale core: its open documents, the document
// printer by path, and the documents handed to fiscalization.
class FakeCore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString printer MEMBER printer)

public:
    FakeCore();
    ~FakeCore() override;

    OpenDocumentModel *open = nullptr;
    QString printer;
    QList<int> fiscalized;
    QList<double> deposits;
    QList<double> withdrawals;

signals:
    void busyChanged(bool busy);
    void fiscalReceiptCompleted();

public slots:
    void fiscalizeDocument(Document *d);
    void startFiscalPeriod(double deposit);
    void stopFiscalPeriod(double withdraw);
};
