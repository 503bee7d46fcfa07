#pragma once

#include <QTableView>

class QVariant;

// Table view that hides columns without values and exports its model to
// an .xlsx workbook.
class TableView : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(QString saveName READ saveName WRITE setSaveName NOTIFY saveNameChanged)

public:
    explicit TableView(QWidget *parent = nullptr);

    QString saveName() const { return m_saveName; }

    // True when the export writes this value as a number cell.
    static bool isNumeric(const QVariant &value);

signals:
    void saveNameChanged(QString saveName);

public slots:
    void setSaveName(QString saveName);
    void addExportAction();
    void hideEmptyColumns();
    virtual void exportData();

private:
    bool writeWorkbook(const QString &fileName);

    QString m_saveName = QStringLiteral("export");
};
