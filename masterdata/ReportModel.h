#pragma once

#include "CachedModel.h"
#include "Report.h"

// The report templates of the installation by id (not a view model).
class ReportModel : public CachedModel<Report>
{
    Q_OBJECT

public:
    explicit ReportModel(QObject *parent = nullptr);
    ~ReportModel() override;

    static ReportModel *instance();
    void load();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
