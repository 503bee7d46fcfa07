#pragma once

#include <QDialog>
#include <QPointer>

class GraphicsItem;

namespace Ui {
class GraphicsItemForm;
}

// Edits the name, shape, size and picture of one floor-plan item; fill()
// writes the entered values into the item once the dialog is accepted.
class GraphicsItemForm : public QDialog
{
    Q_OBJECT

public:
    explicit GraphicsItemForm(QWidget *parent = nullptr);
    ~GraphicsItemForm() override;

    // The picture path chosen in the dialog ("" when none).
    QString imagePath() const { return m_imagePath; }

public slots:
    void setGraphicsItem(GraphicsItem *gi);
    GraphicsItem *graphicsItem();
    void fill();

private slots:
    void on_imgButton_clicked();

private:
    void showImage(const QString &path);

    Ui::GraphicsItemForm *ui;
    QPointer<GraphicsItem> m_item;
    QString m_imagePath;
};
