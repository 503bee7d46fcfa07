/*
 * Builds and sends the registration of the cash register and of cash put in or taken out. Each
 * sending opens with the frame's begin(), then fills the request, then calls exchange() with the
 * response and the element that carries the code. Deposits and withdrawals differ in their
 * operation text and meet in one callback method, which the waiting forms wrap. The request
 * methods can also be called alone, and then nothing is sent.
 */
#include "EFIRequests.h"

#include "AwaitAnswer.h"
#include "EFIService.h"
#include "EFISoapFrame.h"
#include "TimeSource.h"

#include <QDomElement>

EFIRequests::EFIRequests(EFISoapFrame &frame)
    : m_frame(frame)
{
}

// The register's code is what the answer brings, so the request names the register by TCRIntID and
// leaves settings.device out.
void EFIRequests::tcrRequest(const EFISettings &settings)
{
    m_frame.setOperationName(QByteArrayLiteral("registerTCR"));
    QDomElement request = m_frame.createRequest(QStringLiteral("RegisterTCRRequest"));
    QDomElement tcr = m_frame.requestWriter().createElement(QStringLiteral("TCR"));
    tcr.setAttribute(QStringLiteral("BusinUnitCode"), settings.store);
    tcr.setAttribute(QStringLiteral("IssuerTIN"), settings.company);
    tcr.setAttribute(QStringLiteral("MaintainerCode"), settings.maintainerCode);
    tcr.setAttribute(QStringLiteral("SoftCode"), settings.software);
    tcr.setAttribute(QStringLiteral("TCRIntID"), settings.tcrIntId);
    tcr.setAttribute(QStringLiteral("Type"), QStringLiteral("REGULAR"));
    request.appendChild(tcr);
}

void EFIRequests::transactionRequest(const EFISettings &settings, const QString &operation, double amount,
                                     const QDateTime &time, const QString &subsequent)
{
    // An invalid time is replaced by the present one. It is read once, so the header and
    // ChangeDateTime speak of the same moment.
    const QDateTime when = time.isValid() ? time : TimeSource::now();
    m_dateTimeText = EFIService::dtString(when);
    m_cashAmount = amount;
    m_frame.setOperationName(QByteArrayLiteral("registerCashDeposit"));
    QDomElement request = m_frame.createRequest(QStringLiteral("RegisterCashDepositRequest"));
    m_frame.appendHeader(when, subsequent);
    QDomElement deposit = m_frame.requestWriter().createElement(QStringLiteral("CashDeposit"));
    deposit.setAttribute(QStringLiteral("CashAmt"), EFIService::amountText(amount, 2));
    deposit.setAttribute(QStringLiteral("ChangeDateTime"), m_dateTimeText);
    deposit.setAttribute(QStringLiteral("IssuerTIN"), settings.company);
    deposit.setAttribute(QStringLiteral("Operation"), operation);
    deposit.setAttribute(QStringLiteral("TCRCode"), settings.device);
    request.appendChild(deposit);
}

QString EFIRequests::registerTCR(const EFISettings &settings)
{
    // A refusal by begin() ends here with an empty code, before anything is built.
    if (!m_frame.begin())
        return QString();
    tcrRequest(settings);
    return m_frame.exchange(QStringLiteral("RegisterTCRResponse"), QStringLiteral("TCRCode"));
}

QString EFIRequests::registerDeposit(const EFISettings &settings, double amount, const QDateTime &time,
                                     const QString &subsequent)
{
    return registerCash(settings, QStringLiteral("INITIAL"), amount, time, subsequent);
}

QString EFIRequests::registerWithdraw(const EFISettings &settings, double amount, const QDateTime &time,
                                      const QString &subsequent)
{
    return registerCash(settings, QStringLiteral("WITHDRAW"), amount, time, subsequent);
}

QString EFIRequests::registerCash(const EFISettings &settings, const QString &operation, double amount,
                                  const QDateTime &time, const QString &subsequent)
{
    // Waits for the callback form below and returns the text it hands to done, which is empty on
    // failure.
    return awaitAnswer<QString>([&](QObject *context, const std::function<void(QString)> &done) {
        registerCash(settings, operation, amount, time, subsequent, context, done);
    });
}

void EFIRequests::registerCash(const EFISettings &settings, const QString &operation, double amount,
                               const QDateTime &time, const QString &subsequent, QObject *context,
                               const std::function<void(QString)> &done)
{
    // done has to be called on this way out too, or a caller waiting for the answer would not get
    // one.
    if (!m_frame.begin()) {
        done(QString());
        return;
    }
    transactionRequest(settings, operation, amount, time, subsequent);
    // Comes after the build, because exchange() sends what the frame holds. The FCDC it finds goes
    // to done.
    m_frame.exchange(QStringLiteral("RegisterCashDepositResponse"), QStringLiteral("FCDC"), context, done);
}
