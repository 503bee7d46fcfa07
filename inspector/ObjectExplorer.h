#pragma once

#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace Ui {
class ObjectExplorer;
}
class GenericWidget;
class QStringListModel;

// Developer's window onto the running installation: a filterable list of
// the registered objects and an inspector for the one picked.
class ObjectExplorer : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit ObjectExplorer(QWidget *parent = nullptr);
    ~ObjectExplorer() override;

    // Administrators only: refuses to show without the right.
    void setVisible(bool visible) override;

private slots:
    void onObjekatChanged(QModelIndex index);
    void on_filter_textChanged(QString filter);
    void on_toolButton_clicked();

private:
    Ui::ObjectExplorer *form;
    QPointer<GenericWidget> inspector;
    QStringListModel *listModel;
    QList<int> positions;
    QStringList texts;
    // The registry as it was when the list was filled: positions refer to
    // it, so objects registered or destroyed since cannot shift a pick onto
    // another object.
    QList<QPointer<QObject>> listed;
};
