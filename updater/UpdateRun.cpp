/*
 * Carries one update check from the request to the restart question. run posts the device
 * description, parses the answer and asks the user before it works through the items. Database
 * patches and method calls take effect while the items are handled, whereas files are only fetched
 * then and noted in m_downloads; installDownloads moves them into place after the last item. A
 * failed item raises m_failures and the next one still gets its turn, and the total decides the
 * final icon and job state. Updater::update makes a new object for a check, so the counter and the
 * map start empty.
 */
#include "UpdateRun.h"

#include "ActiveIcon.h"
#include "DeferredExit.h"
#include "Job.h"
#include "Object.h"
#include "Updater.h"
#include "WebReader.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMessageBox>
#include <QNetworkReply>
#include <QToolButton>
#include <QUrl>

namespace {

bool widgetsApplication()
{
    // The cast gives null for a console program and also when no application object exists.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// The status icon paints pictures, which needs a GUI application.
void showState(Updater *updater, void (ActiveIcon::*state)())
{
    if (widgetsApplication())
        (updater->statusIcon()->*state)();
}

// A missing key and a value that is not a string both come back as empty text, so callers that
// must tell them apart ask contains() first.
QString member(const QJsonObject &item, const char *member)
{
    return item.value(QLatin1String(member)).toString();
}

} // namespace

// The folders for download and backup are fixed here, from the current directory at the time of
// construction.
UpdateRun::UpdateRun(Updater *updater)
    : m_updater(updater)
    , m_files(QDir::currentPath())
{
}

UpdateRun::~UpdateRun()
{
    // The reader is created in run and used again by handleFile, so it lives as long as this
    // object. Without a run it is still null, and deleting null does nothing.
    delete m_reader;
}

QByteArray UpdateRun::requestBody(const QJsonObject &description)
{
    // Form-encoded as the content type says: "&", "+" or "=" inside the
    // description reach the server as they are.
    return QByteArrayLiteral("data=") + QUrl::toPercentEncoding(QString::fromUtf8(QJsonDocument(description).toJson(QJsonDocument::Indented)));
}

// An early return has to set the error count and the icon and finish m_job itself, as the closing
// lines at the end are then not reached. m_itemsJob exists only once the user has agreed, so code
// before that point must not touch it.
void UpdateRun::run()
{
    const QString name = m_updater->objectName();
    // The description sent below contains the database version, which is the last key of this map,
    // so the map is read afresh from the database first.
    m_updater->loadMigrations();
    showState(m_updater, &ActiveIcon::clock);
    // The check runs on its own (at start-up, by a timer): a failure goes to
    // the status area, not into a window in front of the cashier.
    // The job's name is what the status bar shows when the check fails.
    m_job = Job::create(QCoreApplication::translate("UpdateRun", "Application update"), Job::Background);
    m_job->setTotal(1);

    m_reader = new WebReader;
    QByteArray body;
    QString networkError;
    const QString url = m_updater->url();
    if (QNetworkReply *reply = m_reader->postSync(url, requestBody(m_updater->jsonObjectInit()))) {
        // A network error is only noted here. The body is still parsed, and an error reply that
        // carries valid JSON is treated as an answer; the note serves to word the message when
        // parsing fails.
        if (reply->error() != QNetworkReply::NoError)
            networkError = reply->errorString();
        body = reply->readAll();
        // The body has been copied out by now; deleteLater leaves the deletion to the event loop,
        // as Qt advises for replies.
        reply->deleteLater();
    } else {
        networkError = QStringLiteral("nema odgovora");
    }
    qDebug().noquote() << name << "Update json" << QString::fromUtf8(body);
    showState(m_updater, &ActiveIcon::busy);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Say what failed: the server could not be reached, or it answered
        // with something that is no JSON.
        const QString error = networkError.isEmpty()
            ? QStringLiteral("Odgovor servera za nove verzije (%1) nije JSON: %2").arg(url, parseError.errorString())
            : QStringLiteral("Server za nove verzije (%1) nije dostupan: %2").arg(url, networkError);
        qCritical().noquote() << name << "json error" << error;
        m_job->setErrorCount(1);
        m_job->setLastError(error);
        showState(m_updater, &ActiveIcon::error);
        m_job->finish();
        return;
    }
    // Valid JSON may still be an array at the top level, which has no "update" member to look up.
    if (!document.isObject()) {
        m_job->setLastError(QStringLiteral(" Error parsing json object: odgovor servera za nove verzije (%1) nije JSON objekat").arg(url));
        qDebug() << name << m_job->lastError() << document;
        m_job->setErrorCount(1);
        showState(m_updater, &ActiveIcon::error);
        m_job->finish();
        return;
    }
    if (!QDir(m_files.downloadDir()).exists()) {
        qInfo() << name << "creating download folder";
        QDir().mkdir(m_files.downloadDir());
    }
    const QJsonObject answer = document.object();
    // toArray gives an empty array when "update" is missing or of another type, so such an answer
    // also ends as "up to date".
    const QJsonArray items = answer.value(QStringLiteral("update")).toArray();
    if (items.isEmpty()) {
        qInfo() << name << "Verzija aplikacije je ažurna";
        m_job->setErrorCount(0);
        showState(m_updater, &ActiveIcon::success);
        m_job->finish();
        return;
    }
    qDebug().noquote() << name << QString::fromUtf8(body);
    // Up to here nothing but the download folder has been created. A refusal is the user's choice
    // and not a failure, so the run ends with no errors and the success icon.
    if (ask(QStringLiteral("UpdateBox"), QStringLiteral("Ažuriranje aplikacije "),
            QStringLiteral("\r\nPostoji nova verzija aplikacije\r\nda li želite da izvršite ažuriranje?"), QStringLiteral("Odustani"),
            QStringLiteral("://RES/Cancel.png"), QStringLiteral("Ažuriraj"), QStringLiteral("://RES/Apply.png"))
        == Refused) {
        qWarning() << name << "Korisnik odbio ažuriranje aplikacije";
        m_job->setErrorCount(0);
        showState(m_updater, &ActiveIcon::success);
        m_job->finish();
        return;
    }

    m_itemsJob = Job::create(QStringLiteral("Downloading updates..."));
    m_itemsJob->setTotal(items.size());
    const QString answerVersion = answer.value(QStringLiteral("version")).toString();
    // Items are handled in the order of the answer, so a patch can rely on the ones listed before
    // it. Fetched files are not in place yet while patches and method calls run.
    for (const QJsonValue &item : items)
        handleItem(item.toObject(), answerVersion);

    m_itemsJob->setName(QStringLiteral("Backup files..."));
    // Progress starts again from zero for the second pass, where installDownloads counts up once
    // per file.
    m_itemsJob->setCompleted(0);
    m_itemsJob->setTotal(items.size());
    if (!QDir(m_files.backupDir()).exists()) {
        qInfo() << name << "creating backup folder";
        QDir().mkdir(m_files.backupDir());
    }
    m_itemsJob->setName(QStringLiteral("Copy new files..."));
    installDownloads();

    qDebug() << name << "Update completed";
    if (ask(QStringLiteral("RestartBox"), QStringLiteral("Restart "),
            QStringLiteral("\r\nAplikacija je ažururana \r\npotrebno je ponovo pokrenuti aplikaciju"),
            QStringLiteral("Restartuj kasnije"), QStringLiteral("://RES/Cancel.png"), QStringLiteral("Restartuj sada "),
            QStringLiteral("://RES/revert.png"))
        == Accepted)
        DeferredExit::request(0);

    // m_failures has been gathered by handleItem and handleFile, and both jobs get the same
    // number.
    m_job->setErrorCount(m_failures);
    m_itemsJob->setErrorCount(m_failures);
    if (m_failures) {
        showState(m_updater, &ActiveIcon::error);
        m_job->setLastError(QStringLiteral("Neuspjelih stavki azuriranja: %1").arg(m_failures));
    } else {
        showState(m_updater, &ActiveIcon::success);
    }
    // Finished with the run, so the job centre does not keep it open.
    m_itemsJob->finish();
    m_job->finish();
}

// Accepted is returned only for a click on the accept button; closing the window in another way
// gives Refused.
UpdateRun::Answer UpdateRun::ask(const QString &name, const QString &title, const QString &text, const QString &rejectText,
                                 const QString &rejectIcon, const QString &acceptText, const QString &acceptIcon)
{
    if (!widgetsApplication()) {
        // Nobody can agree in the console: nothing is changed unasked.
        qWarning() << m_updater->objectName() << "Azuriranje trazi potvrdu korisnika, a program radi bez grafickog interfejsa";
        return Refused;
    }
    QMessageBox box;
    box.setObjectName(name);
    box.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setWindowTitle(title);
    box.setText(text);
    auto makeButton = [&box](const QString &caption, const QString &icon) {
        // The box is the parent and deletes the buttons with itself, so they must not be deleted
        // here.
        auto *button = new QToolButton(&box);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setText(caption);
        button->setIcon(QIcon(icon));
        return button;
    };
    QToolButton *reject = makeButton(rejectText, rejectIcon);
    QToolButton *accept = makeButton(acceptText, acceptIcon);
    box.addButton(reject, QMessageBox::RejectRole);
    box.addButton(accept, QMessageBox::AcceptRole);
    box.raise();
    // exec runs a local event loop, so timers and clicks are still served while the question is
    // open; the flag in Updater::update keeps a second run from starting meanwhile.
    box.exec();
    return box.clickedButton() == accept ? Accepted : Refused;
}

void UpdateRun::handleItem(const QJsonObject &item, const QString &answerVersion)
{
    const QString type = member(item, "type");
    if (type == QLatin1String("file")) {
        handleFile(item);
    } else if (type == QLatin1String("query")) {
        // The answer's version stands in only when the item has no "version" key at all; a key
        // with empty text is used as it is. patchDatabase skips a version already recorded, so two
        // queries in one answer need different versions for both to run. With empty "sql" it reads
        // the patch file of that version instead.
        const QString version = item.contains(QStringLiteral("version")) ? member(item, "version") : answerVersion;
        // A patch recorded with failed statements (MariaDB) is a failure of
        // the run all the same: the count shows it.
        if (!m_updater->patchDatabase(version, member(item, "sql"), member(item, "delimiter"))
            || m_updater->lastPatch().failed > 0) {
            countFailure();
            qWarning() << m_updater->objectName() << "Greska izvrsavanja upita " << member(item, "sql");
        }
    } else if (type == QLatin1String("exec")) {
        Object::invoke(member(item, "object"), member(item, "method"));
    } else {
        // An array element that is no object arrives here as an empty one, has no type and is
        // counted too.
        countFailure();
        qWarning() << m_updater->objectName() << "Nepoznat update tip " << item;
    }
}

// The file reaches m_downloads only after its path, its download and, where given, its digest have
// passed. Each earlier return counts one failure and leaves the file out of the installation.
void UpdateRun::handleFile(const QJsonObject &item)
{
    const QString name = m_updater->objectName();
    const QString file = member(item, "file");
    QUrl url(member(item, "url"), QUrl::TolerantMode);
    // A relative address is resolved against the updater's own: with the base path "/upd/check",
    // "f/app.bin" becomes "/upd/f/app.bin".
    if (url.isRelative())
        url = QUrl(m_updater->url(), QUrl::TolerantMode).resolved(url);

    QString error;
    const QString path = m_files.prepareDownload(file, &error);
    if (path.isEmpty()) {
        countFailure();
        qWarning() << name << error;
        return;
    }
    // A file left by an interrupted run would otherwise occupy the path that is about to be
    // written.
    if (QFile::exists(path)) {
        qWarning() << name << "Brišem zaostali fajl kod prethodnog ažuriranja " << path;
        QFile::remove(path);
    }
    showState(m_updater, &ActiveIcon::clock);
    const bool fetched = m_reader->download(url.toString(), path);
    showState(m_updater, &ActiveIcon::busy);
    if (!fetched) {
        countFailure();
        qWarning() << name << "error downloading " << url.toString();
        return;
    }
    // A file the answer vouches for by its digest is installed only as that file.
    if (item.contains(QStringLiteral("sha256")) && !UpdateFiles::hashMatches(path, member(item, "sha256"))) {
        countFailure();
        qWarning() << name << "Preuzeti fajl nema ocekivani sha256, ne instalira se" << file;
        QFile::remove(path);
        return;
    }
    // The bits are set on the downloaded copy, before install moves it to its final name.
    if (UpdateFiles::isTrue(item.value(QStringLiteral("executable")))) {
        UpdateFiles::makeExecutable(path);
        qDebug() << name << "add execute permissions" << path;
    }
    // The key is the relative name that install needs again; a second item with the same name
    // replaces the entry.
    m_downloads.insert(file, path);
}

void UpdateRun::installDownloads()
{
    // QMap iterates by sorted key, so files go in by path, "a/x" before "b/y", and not in the
    // order of the answer.
    for (auto it = m_downloads.cbegin(); it != m_downloads.cend(); ++it) {
        qDebug() << m_updater->objectName() << " upgrading" << it.key();
        m_files.install(it.key(), it.value());
        m_itemsJob->increment();
    }
}
