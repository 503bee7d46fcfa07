/*
 * Shows the chunks passing through a device and lets the user inject typed bytes in either
 * direction. attachDevice() wires four signal-slot pairs: the device's signals end in showChunk(),
 * and the form's own signals drive the device's read() and write() slots. Typed text goes through
 * applyMode(), and on the write line through replaceEscapes() before that. showChunk() remembers
 * the last direction to decide where a new stamped line starts.
 */
#include "IODeviceMonitorForm.h"
#include "ui_IODeviceMonitorForm.h"

#include "Object.h"
#include "TimeSource.h"
#include "TrafficFormat.h"

#include <QDebug>
#include <QKeyEvent>
#include <QTextCursor>

IODeviceMonitorForm::IODeviceMonitorForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::IODeviceMonitorForm)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Both input lines report their key presses to eventFilter(), which gives the Up key its
    // recall function.
    ui->write->installEventFilter(this);
    ui->read->installEventFilter(this);
}

IODeviceMonitorForm::~IODeviceMonitorForm()
{
    delete ui;
}

void IODeviceMonitorForm::attachDevice(QObject *device)
{
    if (!device)
        return;
    m_device = device;
    setWindowTitle(device->objectName());
    if (QString::fromLatin1(device->metaObject()->className()).toLower().contains(QLatin1String("tcp")))
        setWindowIcon(QIcon(QStringLiteral(":/RES/rj45.png")));
    // UniqueConnection keeps a second attach of the same device from doubling the connections,
    // which would show each chunk twice.
    const auto type = Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection);
    // The string form of connect() resolves names at run time, so any QObject with these signals
    // and slots can be attached without a common base class.
    connect(device, SIGNAL(received(QByteArray)), this, SLOT(read(QByteArray)), type);
    connect(device, SIGNAL(sent(QByteArray)), this, SLOT(write(QByteArray)), type);
    connect(this, SIGNAL(received(QByteArray)), device, SLOT(read(QByteArray)), type);
    connect(this, SIGNAL(sent(QByteArray)), device, SLOT(write(QByteArray)), type);
}

void IODeviceMonitorForm::setIODevice(QString path)
{
    QObject *device = Object::findObject(path);
    if (!device) {
        qCritical() << objectName() << " Ne mogu da pronadjem uredjaj " << path;
        return;
    }
    attachDevice(device);
}

void IODeviceMonitorForm::read(const QByteArray &data)
{
    showChunk(data, true);
}

// Displaying cannot fall short, so the full size is returned.
qint64 IODeviceMonitorForm::write(const QByteArray &data)
{
    showChunk(data, false);
    return data.size();
}

void IODeviceMonitorForm::showChunk(const QByteArray &data, bool received)
{
    const QDateTime now = TimeSource::now();
    QString text = TrafficFormat::render(data, ui->logMode->currentIndex(), received);
    QDateTime &previous = received ? m_lastReadTime : lastWriteTime;
    // A received chunk that follows a sent one starts a new line even if it comes 5 ms later,
    // because the direction alone is enough.
    const bool directionChanged = received ? m_lastWasSent : !m_lastWasSent;
    const bool newLine = TrafficFormat::gapExceeded(previous, now, lineGapMs) || directionChanged;
    if (newLine) {
        text.prepend(now.time().toString(received ? QStringLiteral("\r\nHH:mm:ss.zzz <- ")
                                                   : QStringLiteral("\r\nHH:mm:ss.zzz -> ")));
    }
    previous = now;
    // The check boxes gate only the logData signal; the view below shows both directions
    // regardless.
    if ((received ? ui->readLog : ui->writeLog)->isChecked())
        emit logData(text);

    // Device bytes go in as plain text: markup in them must not be rendered.
    QString shown = text;
    shown.remove(QLatin1Char('\r'));
    // A separate cursor appends at the end of the document, wherever the user has put the caret.
    QTextCursor cursor(ui->log->document());
    cursor.movePosition(QTextCursor::End);
    if (newLine)
        cursor.insertBlock();
    cursor.insertText(shown);
    m_lastWasSent = !received;
}

QByteArray IODeviceMonitorForm::replaceEscapes(const QByteArray &text)
{
    QByteArray bytes(text);
    bytes.replace("\\\\", "\\");
    bytes.replace("\\r", "\r");
    bytes.replace("\\n", "\n");
    bytes.replace("\\t", "\t");
    // One pass from left to right: a byte a "\x" produced is never read as
    // the start of another escape, so the scan is linear in the line.
    QByteArray out;
    out.reserve(bytes.size());
    for (int i = 0; i < bytes.size();) {
        if (bytes.at(i) == '\\' && i + 1 < bytes.size() && bytes.at(i + 1) == 'x') {
            // For \x41B the two digits give the byte A and i moves on by 4 to B. At the end of the
            // text mid() returns what is left, and the step past the end stops the loop.
            out.append(QByteArray::fromHex(bytes.mid(i + 2, 2)));
            i += 4;
        } else {
            out.append(bytes.at(i++));
        }
    }
    return out;
}

// In mode 3 the text "02 41 03" becomes three bytes. Mode 4 and any other value outside 0 to 3
// fall through the switch and return the bytes unchanged.
QByteArray IODeviceMonitorForm::applyMode(const QByteArray &bytes, int mode)
{
    switch (mode) {
    case 0: return bytes + "\r\n";
    case 1: return bytes + "\r";
    case 2: return bytes + "\n";
    case 3: {
        QByteArray hex(bytes);
        hex.replace(' ', QByteArray());
        return QByteArray::fromHex(hex);
    }
    }
    return bytes;
}

void IODeviceMonitorForm::on_write_returnPressed()
{
    // Kept as typed, before escapes and line end are applied, so that Up brings back editable
    // text.
    m_lastWriteText = ui->write->text();
    const QByteArray bytes = applyMode(replaceEscapes(m_lastWriteText.toUtf8()), ui->writeMode->currentIndex());
    ui->write->clear();
    emit sent(bytes);
}

// Unlike the write line, this one does not expand escapes; arbitrary bytes are entered through the
// HEX mode.
void IODeviceMonitorForm::on_read_returnPressed()
{
    m_lastReadText = ui->read->text();
    const QByteArray bytes = applyMode(m_lastReadText.toUtf8(), ui->readMode->currentIndex());
    ui->read->clear();
    emit received(bytes);
}

bool IODeviceMonitorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Up) {
        if (watched == ui->read) {
            ui->read->setText(m_lastReadText);
            // Returning true consumes the key, so the line edit does not see it.
            return true;
        }
        if (watched == ui->write) {
            ui->write->setText(m_lastWriteText);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
