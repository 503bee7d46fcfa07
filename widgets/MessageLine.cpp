#include "MessageLine.h"

MessageLine::MessageLine(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("message"));
    // The colour of the sales screen's error line.
    setStyleSheet(QStringLiteral("color: rgb(239, 41, 41);"));
    setWordWrap(true);
    hide();
}

void MessageLine::tell(const QString &text)
{
    setText(text);
    setVisible(!text.isEmpty());
}
