#pragma once

#include "Fiscalizer.h"

#include <QList>
#include <QString>

class Document;

// A fiscalizer that answers at once: on success it signs the document's
// fiscal row (and gives it a fiscal id), on failure it leaves only its
// lastError. It takes over as the current fiscalizer while it lives.
class TestFiscalizer : public Fiscalizer
{
    Q_OBJECT

public:
    explicit TestFiscalizer(QObject *parent = nullptr);
    ~TestFiscalizer() override;

    // Empty: fiscalize succeeds; otherwise the error every call leaves.
    QString failWith;
    QList<int> fiscalized;

public slots:
    void fiscalize(Document *document) override;
    void deposit(double) override {}
    void withdraw(double) override {}
    void openDrawer() override {}
    void sumReport(QDateTime, QDateTime) override {}
};
