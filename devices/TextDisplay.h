#pragma once

#include "Object.h"

#include <QByteArray>
#include <QString>

class Port;
class QTextCodec;

// A character display (customer pole display, line display) on a serial or
// network line. Text goes out as the display's byte stream: cursor home,
// line feeds down to the wanted line, the text filled with blanks to whole
// display lines, encoded in the display's code page. Every byte goes to the
// display's own port (interface "Port"), which an installation joins to the
// real line by an agent or a connection row.
class TextDisplay : public Object
{
    Q_OBJECT
    Q_PROPERTY(int textWidth READ textWidth WRITE setTextWidth NOTIFY textWidthChanged)
    Q_PROPERTY(int textHeight READ textHeight WRITE setTextHeight NOTIFY textHeightChanged)
    Q_PROPERTY(QString textEncoding READ textEncoding WRITE setTextEncoding NOTIFY textEncodingChanged)

public:
    Q_INVOKABLE explicit TextDisplay(QObject *parent = nullptr);

    // Display control bytes.
    static constexpr char cursorHome = 0x0B;
    static constexpr char lineFeed = 0x0A;
    static constexpr char clearScreen = 0x0C;

    int textWidth() const { return m_textWidth; }
    int textHeight() const { return m_textHeight; }
    QString textEncoding() const { return m_textEncoding; }
    Port *port() const { return m_port; }

signals:
    void textWidthChanged(int textWidth);
    void textHeightChanged(int textHeight);
    void textEncodingChanged(QString textEncoding);

public slots:
    virtual void displayText(QString text, int line = 0);
    virtual void clearDisplay();
    void loadTextCodec();
    // Below 1 is refused: lines are filled to whole multiples of the width.
    void setTextWidth(int textWidth);
    void setTextHeight(int textHeight);
    void setTextEncoding(QString textEncoding);

private:
    void reportUnknownEncoding();

    int m_textWidth = 20;
    int m_textHeight = 2;
    QString m_textEncoding = QStringLiteral("IBM852");
    QTextCodec *m_codec = nullptr;
    Port *m_port;
};
