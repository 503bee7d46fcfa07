#pragma once

#include <QLabel>
#include <QString>

// A form's own line for why the last action did nothing: red, wrapped,
// shown while it holds a text and hidden when it is emptied.
class MessageLine : public QLabel
{
    Q_OBJECT

public:
    explicit MessageLine(QWidget *parent = nullptr);

public slots:
    void tell(const QString &text);
};
