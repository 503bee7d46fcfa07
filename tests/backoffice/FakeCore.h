#pragma once

#include <QList>
#include <QObject>

#include <functional>

class Document;
class OpenDocumentModel;

// Stands in for the point-of-sale core: its open documents, the document
// printer by path, the documents handed to fiscalization, and the fiscal
// period's deposits and withdrawals (refused with `refusal` when set).
class FakeCore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString printer MEMBER printer)
    Q_PROPERTY(QString lastError MEMBER refusal)

public:
    FakeCore();
    ~FakeCore() override;

    OpenDocumentModel *open = nullptr;
    QString printer;
    QList<int> fiscalized;
    QList<double> deposits;
    QList<double> withdrawals;
    QString refusal;
    // Runs as a deposit or withdrawal reaches the core (what the caller
    // shows while it waits).
    std::function<void()> whilePeriodChanges;

signals:
    void busyChanged(bool busy);
    void fiscalReceiptCompleted();

public slots:
    void fiscalizeDocument(Document *d);
    bool startFiscalPeriod(double deposit);
    bool stopFiscalPeriod(double withdraw);
};
