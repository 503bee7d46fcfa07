/*
 * Shows log messages live in a text view, with a panel of level boxes floating over it. The
 * constructor connects newMessage() to a message handler; each message is tested against the
 * boxes, given a time and colour and added at the end. The panel is faint until the mouse enters
 * it, which eventFilter() watches for, and resizeEvent() keeps the layout in step with the window.
 */
#include "MessageLoggerForm.h"
#include "ui_MessageLoggerForm.h"

#include "CoreMessageHandler.h"
#include "Object.h"
#include "TimeSource.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QTextBlock>
#include <QTextCursor>

MessageLoggerForm::MessageLoggerForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MessageLoggerForm)
{
    // Connected before setupUi(), so a name given there reaches the title too.
    connect(this, &QObject::objectNameChanged, this, &QWidget::setWindowTitle);
    ui->setupUi(this);
    ui->textEdit->move(0, 0);
    // The oldest blocks go first. A message with line feeds in it takes several blocks of the
    // 1000.
    ui->textEdit->document()->setMaximumBlockCount(1000);
    placeActions();

    m_opacity = new QGraphicsOpacityEffect(ui->actions);
    m_opacity->setOpacity(0.25);
    ui->actions->setGraphicsEffect(m_opacity);
    ui->actions->installEventFilter(this);

    // Looked up once: a handler created after this form is not followed.
    const QList<QObject *> handlers = Object::objectsOfClass(QStringLiteral("CoreMessageHandler"));
    if (!handlers.isEmpty()) {
        if (auto *handler = qobject_cast<CoreMessageHandler *>(handlers.last()))
            connect(handler, &CoreMessageHandler::messageReceived, this, &MessageLoggerForm::newMessage);
    }

    auto *clearAction = new QAction(this);
    clearAction->setShortcut(QKeySequence(Qt::Key_F5));
    connect(clearAction, &QAction::triggered, ui->textEdit, &QTextEdit::clear);
    // The shortcut works only once the action belongs to a widget.
    addAction(clearAction);
}

MessageLoggerForm::~MessageLoggerForm()
{
    delete ui;
}

void MessageLoggerForm::placeActions()
{
    ui->actions->move(width() - ui->actions->width() - 20, 20);
    ui->textEdit->resize(width(), height());
    ui->actions->adjustSize();
}

void MessageLoggerForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeActions();
}

bool MessageLoggerForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->actions) {
        if (event->type() == QEvent::Enter)
            m_opacity->setOpacity(1.0);
        else if (event->type() == QEvent::Leave)
            m_opacity->setOpacity(0.25);
    }
    // The panel's events are only watched and still go on to it.
    return QWidget::eventFilter(watched, event);
}

// The boxes are read as each message arrives, so ticking one later does not bring back what was
// left out.
void MessageLoggerForm::newMessage(QtMsgType type, QString message)
{
    QColor colour;
    switch (type) {
    case QtDebugMsg:
        if (!ui->debug->isChecked())
            return;
        colour = Qt::darkGray;
        break;
    case QtWarningMsg:
        if (!ui->window->isChecked())
            return;
        colour = Qt::black;
        break;
    case QtCriticalMsg:
    case QtFatalMsg:
        if (!ui->popup->isChecked())
            return;
        colour = Qt::red;
        break;
    case QtInfoMsg:
        // Information shares its box with warnings.
        if (!ui->window->isChecked())
            return;
        colour = Qt::darkGreen;
        break;
    default:
        colour = Qt::magenta;
        break;
    }
    const QString time = TimeSource::now().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('\t');

    // Messages carry outside text (peers, devices, files): it goes in as
    // plain text, never as markup.
    QTextDocument *document = ui->textEdit->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // The break goes in before a message, not after it, so the view never ends in an empty line
    // and the first message uses the block an empty document already has.
    if (!document->isEmpty())
        cursor.insertBlock();
    QTextCharFormat format;
    format.setForeground(colour);
    cursor.insertText(time + message, format);
    ui->textEdit->setTextColor(colour);
    ui->textEdit->moveCursor(QTextCursor::End);
}
