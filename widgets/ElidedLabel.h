#pragma once

#include <QLabel>
#include <QString>

// A one-line label on a strip of fixed width, such as the status bar: a
// text longer than the label shows its beginning and "…", so the reader
// sees that more follows instead of a word cut at the edge. text() and a
// tooltip set by the owner keep the whole of it.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // What the label shows at its present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textArea() const;
};
