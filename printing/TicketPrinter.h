#pragma once

#include "Object.h"
#include "PortInterface.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QSqlRecord>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

class PrinterBackend;
class QTextCodec;

// One ESC/POS ticket or receipt printer. The `cmd…` slots each build one
// command and send nothing; a caller concatenates them in printing order
// and hands the whole ticket to `write`. The text builders also keep a
// rich-text mirror of the ticket for previews. Output goes to the port
// wired to `sent`, or, while `localPrinter` names a queue, to that queue as
// one raw job per write.
class TicketPrinter : public Object, public PortInterface
{
    Q_OBJECT
    Q_INTERFACES(PortInterface)
    Q_PROPERTY(QByteArray ticketData READ getTicketData WRITE setTicketData NOTIFY ticketDataChanged)
    // Our own `busy`, which shadows Object's (and keeps it in step).
    Q_PROPERTY(bool busy READ getBusy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString localPrinter READ localPrinter WRITE setLocalPrinter NOTIFY localPrinterChanged)
    Q_PROPERTY(QString textEncoding READ textEncoding WRITE setTextEncoding NOTIFY textEncodingChanged)
    Q_PROPERTY(bool fontB READ fontB WRITE setFontB NOTIFY fontBChanged)
    Q_PROPERTY(int paperWidth READ paperWidth WRITE setPaperWidth NOTIFY paperWidthChanged)
    Q_PROPERTY(int textWidth READ textWidth WRITE setTextWidth NOTIFY textWidthChanged)
    Q_PROPERTY(int pixelWidth READ pixelWidth WRITE setPixelWidth NOTIFY pixelWidthChanged)
    Q_PROPERTY(int qrSize READ qrSize WRITE setQrSize NOTIFY qrSizeChanged)
    Q_PROPERTY(int qrMode READ qrMode WRITE setQrMode NOTIFY qrModeChanged)
    Q_PROPERTY(int qrCorrection READ qrCorrection WRITE setQrCorrection NOTIFY qrCorrectionChanged)
    Q_PROPERTY(int drawerPin READ drawerPin WRITE setDrawerPin NOTIFY drawerPinChanged)
    Q_PROPERTY(int codePage READ codePage WRITE setCodePage NOTIFY codePageChanged)
    Q_PROPERTY(int imageMode READ imageMode WRITE setImageMode NOTIFY imageModeChanged)
    Q_PROPERTY(int dpi READ dpi WRITE setDpi NOTIFY dpiChanged)
    Q_PROPERTY(int printMode READ printMode WRITE setPrintMode NOTIFY printModeChanged)

public:
    Q_INVOKABLE explicit TicketPrinter(QObject *parent = nullptr);
    ~TicketPrinter() override;

    // The first printer constructed in the process while it lives.
    static TicketPrinter *instance();

    // Printed as a QR code on the test ticket.
    static QString productLink() { return QStringLiteral("https://pelkari.me"); }

    // Template bytes of the parking ticket every printer starts with.
    static QByteArray builtInTemplate();

    // ---- settings
    bool isEnabled() const { return m_enabled; }
    QString localPrinter() const { return m_localPrinter; }
    QString textEncoding() const { return m_textEncoding; }
    bool fontB() const { return m_fontB; }
    int paperWidth() const { return m_paperWidth; }
    int textWidth() const { return m_textWidth; }
    int pixelWidth() const { return m_pixelWidth; }
    int qrSize() const { return m_qrSize; }
    int qrMode() const { return m_qrMode; }
    int qrCorrection() const { return m_qrCorrection; }
    int drawerPin() const { return m_drawerPin; }
    int codePage() const { return m_codePage; }
    int imageMode() const { return m_imageMode; }
    int dpi() const { return m_dpi; }
    void setDpi(int dpi);
    int printMode() const { return m_printMode; }
    void setPrintMode(int printMode);

    // ---- the mirror of the ticket being built, and the text codec
    QTextDocument *mirrorDocument() { return &m_mirrorDocument; }
    QTextCursor &mirrorCursor() { return m_mirrorCursor; }
    QTextCodec *textCodec() const { return m_textCodec; }

    // Takes ownership; the queue behind `localPrinter` (CUPS by default).
    void setSpoolerBackend(PrinterBackend *backend);

signals:
    void ticketDataChanged(QByteArray data);
    void ticketCompleted();
    void ticketFailed();
    void busyChanged(bool busy);
    void enabledChanged(bool arg);
    void enabled();
    void disabled();
    void received(const QByteArray &data) override;
    void sent(const QByteArray &data) override;
    void localPrinterChanged(QString arg);
    void qrSizeChanged(int qrSize);
    void qrCorrectionChanged(int qrCorrection);
    void textWidthChanged(int textSize);
    void pixelWidthChanged(int pixelWidth);
    void paperWidthChanged(int paperWidth);
    void drawerPinChanged(int drawerPin);
    void textEncodingChanged(QString textEncoding);
    void codePageChanged(int codePage);
    void imageModeChanged(int imageMode);
    void qrModeChanged(int qrMode);
    void fontBChanged(bool fontB);
    void dpiChanged();
    void printModeChanged();

public slots:
    // ---- templates and ticket printing
    void setTicketData(QByteArray data, QString type);
    void setTicketData(QByteArray data);
    QByteArray getTicketData(QString type);
    QByteArray getTicketData();
    bool getBusy() { return m_busy; }
    void testTicket(QString type);
    void testTicket();
    void createAndPrintTicket();
    void printTicket(QSqlRecord record, QString type);
    void printTicket(QSqlRecord record);
    void printTicket(QJsonObject row, QString type);
    void printTicket(QJsonObject row);

    // ---- state
    void setBusy(bool busy);
    void setEnabled(bool arg);
    void setDisabled(bool arg);
    void enable();
    void disable();
    void openDrawer();
    void setLocalPrinter(QString arg);
    void rawPrint(QByteArray data);

    // ---- byte stream
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;

    // ---- command builders and their settings
    QByteArray translate(QString in);
    void setQrSize(int qrSize);
    QByteArray cmdQRCode(QString text);
    void setQrCorrection(int qrCorrection);
    void setTextWidth(int textSize);
    QByteArray cmdImage(QImage image);
    void applyLogo(QImage *image);
    void setPixelWidth(int pixelWidth);
    void setPaperWidth(int paperWidth);
    QByteArray cmdFontSize(int width, int height);
    QByteArray cmdFontSize(int width);
    QByteArray cmdFontSize();
    QByteArray cmdReset();
    QByteArray cmdBold(bool enable);
    QByteArray cmdBold();
    QByteArray cmdCodePage(int code);
    QByteArray cmdUTF8(int code);
    QByteArray cmdAlign(Qt::Alignment alignment);
    QByteArray cmdFont(int font);
    QByteArray cmdCut(bool partial);
    QByteArray cmdCut();
    QByteArray cmdDrawer();
    QByteArray cmdText(QString text);
    void setDrawerPin(int drawerPin);
    void setTextEncoding(QString textEncoding);
    void setCodePage(int codePage);
    void loadTextCodec();
    QByteArray cmdQRCodeZ91(QString text);
    void setImageMode(int imageMode);
    void setQrMode(int qrMode);
    void setFontB(bool fontB);
    void calibrateFont();

private:
    void printFilled(const QByteArray &ticket);
    // False when the queue took the job only partly or not at all.
    bool spoolRawData(const QString &queue, const QByteArray &data, QString *error);

    QMap<QString, QByteArray> m_templates;
    bool m_busy = false;
    bool m_enabled = true;
    QString m_localPrinter;
    QString m_textEncoding = QStringLiteral("UTF-8");
    bool m_fontB = true;
    int m_paperWidth = 80;
    int m_textWidth = 48;
    int m_pixelWidth = 576;
    int m_qrSize = 4;
    int m_qrMode = 0;
    int m_qrCorrection = 49;
    int m_drawerPin = 2;
    int m_codePage = 18;
    int m_imageMode = 27;
    int m_dpi = 203;
    int m_printMode = 0;

    // Codecs are process-wide; not owned.
    QTextCodec *m_textCodec = nullptr;
    QTextDocument m_mirrorDocument;
    QTextCursor m_mirrorCursor;
    std::unique_ptr<PrinterBackend> m_spooler;
};
