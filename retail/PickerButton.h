#pragma once

#include <QLabel>

// One large touch button of the item picker: a label with an image, a name
// and, for items, the price. It answers on the press, so a touch counts at
// once, and shows that it was touched by blue text on the release.
class PickerButton : public QLabel
{
    Q_OBJECT

public:
    explicit PickerButton(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
