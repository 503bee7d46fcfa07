#pragma once

#include <QDateTime>
#include <QFrame>
#include <QPointer>

class CPort;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// Monitor window of a packet port, opened from its status frame: the
// port's settings, state, last traffic times and modem lines, a traffic
// log, a line to send bytes through the port and one to inject bytes as if
// the port had received them. All settings live in the port; the window
// deletes itself when closed.
class PortW : public QFrame
{
    Q_OBJECT

public:
    explicit PortW(QWidget *parent = nullptr);

    CPort *port() const { return m_port; }
    void setPort(CPort *port);

    // The traffic log keeps this many lines; older ones go.
    static constexpr int maxLogLines = 5000;
    static constexpr int runOnMs = 100;

signals:
    void simPaket(QByteArray paket);

public slots:
    void Prikazi();

private slots:
    void on_Otvori_clicked();
    void on_Zatvori_clicked();
    void on_opis_textChanged(const QString &text);
    void on_adresa_textChanged(const QString &text);
    void on_vrsta_textChanged(const QString &text);
    void on_port_textChanged(const QString &text);
    void on_baud_textChanged(const QString &text);
    void on_logRX_toggled(bool on);
    void on_logTX_toggled(bool on);
    void on_ehoRX_clicked(bool on);
    void on_ehoTX_clicked(bool on);
    void on_dtr_clicked(bool on);
    void on_rts_clicked(bool on);
    void on_toolButton_clicked();
    void on_Predaja_returnPressed();
    void on_Predaja_editingFinished() {}
    void on_Prijem_returnPressed();
    void StigaoPaket(QByteArray pkt);
    void PoslatPaket(QByteArray pkt);

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildForm();
    void retranslate();
    // The log text of a packet by `logMode`: text up to its first NUL, or hex pairs.
    QString render(const QByteArray &pkt, bool utf8) const;

    QPointer<CPort> m_port;
    QDateTime m_lastRx;
    bool m_lastWasSent = false;

    QToolButton *m_otvori, *m_zatvori, *m_status;
    QLineEdit *m_opis, *m_vrsta, *m_adresa, *m_portEdit, *m_baud;
    QLabel *m_otvoren, *m_aktivan, *m_dtPrijem, *m_dtPredaja;
    QLabel *m_opisLabel, *m_vrstaLabel, *m_adresaLabel, *m_portLabel, *m_baudLabel;
    QLabel *m_otvorenLabel, *m_aktivanLabel, *m_dtPrijemLabel, *m_dtPredajaLabel;
    QCheckBox *m_rts, *m_dtr, *m_cts, *m_dsr, *m_dcd, *m_rng;
    QCheckBox *m_logTX, *m_ehoTX, *m_logRX, *m_ehoRX;
    QLineEdit *m_predaja, *m_prijem;
    QComboBox *m_txMode, *m_rxMode, *m_logMode;
    QPlainTextEdit *m_log;
};
