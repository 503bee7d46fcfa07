#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class Document;
class OpenDocumentModel;

// Stands in for the point-of-sale core: its open documents, the document
// printer by path, the documents handed to fiscalization, and the fiscal
// period's deposits and withdrawals (refused with `refusal` when set, told
// of with `notice`).
class FakeCore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString printer MEMBER printer)
    Q_PROPERTY(QString lastError MEMBER refusal)
    Q_PROPERTY(QString periodNotice MEMBER notice)

public:
    FakeCore();
    ~FakeCore() override;

    OpenDocumentModel *open = nullptr;
    QString printer;
    QList<int> fiscalized;
    // The last document handed to fiscalization, to see who releases it.
    QPointer<Document> handed;
    QList<double> deposits;
    QList<double> withdrawals;
    QString refusal;
    // Told with a recorded deposit or withdrawal (registered only when the
    // device was asked again).
    QString notice;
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
