#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;

namespace Ui {
class MessageLoggerForm;
}

// The live view of the log: messages of the chosen levels, coloured, with
// the time of display, at most 1000 lines.
class MessageLoggerForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit MessageLoggerForm(QWidget *parent = nullptr);
    ~MessageLoggerForm() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void newMessage(QtMsgType type, QString message);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeActions();

    Ui::MessageLoggerForm *ui;
    QGraphicsOpacityEffect *m_opacity = nullptr;
};
