/*
 * Exchanges JSON objects with a checkpoint: requests leave through the sent signal and replies
 * enter through read(). A card code becomes a unique event name, announced by accessRequested, and
 * postEvent() later reads the picture file of that name and sends both as an access object. A
 * reply that carries an id and the file name lets read() delete the picture and go on to the next
 * one with syncNext(). Selecting an option row sets the option id directly until a reply has
 * carried an option; from then on it only sends a request, and the id follows the reply.
 */
#include "CheckpointSync.h"

#include "JSONArrayModel.h"
#include "Port.h"
#include "TimeSource.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QUrl>

namespace {

const QString optionsKey = QStringLiteral("checkpoint/options");
// Bounds m_recent, so the list of names cannot grow for as long as the station runs.
constexpr int recentNames = 64;

// A whole number of the JSON value, or 0.
int wholeNumber(const QJsonValue &value)
{
    // So 7 gives 7, while 7.5, the text "7" and a missing key all give 0, which read() takes as no
    // id or no grant.
    const double number = value.toDouble(0);
    return value.isDouble() && number == double(qint64(number)) ? int(number) : 0;
}

} // namespace

CheckpointSync::CheckpointSync(QObject *parent)
    : Object(parent)
    , m_options(new JSONArrayModel)
    , m_port(new Port(this))
{
    m_port->setObjectName(QStringLiteral("Port"));
    setInterface(QStringLiteral("Port"), m_port);
    // Each new connection asks for the options again. A reply with the list also calls syncNext(),
    // so stored events resume after a break in the link.
    connect(m_port, &Port::connected, this, &CheckpointSync::getOptions);
}

CheckpointSync::~CheckpointSync()
{
    // The model was created without a parent, so it has to be freed here.
    delete m_options;
}

// ------------------------------------------------------------ options

void CheckpointSync::getOptions()
{
    qDebug() << objectName() << "Get options";
    emit sent(QJsonObject{{QStringLiteral("options"), true}, {QStringLiteral("option"), 0}});
}

void CheckpointSync::sendOption(int id)
{
    qDebug() << objectName() << "Send option";
    emit sent(QJsonObject{{QStringLiteral("option"), id}});
}

// An empty list leaves m_optionIndex as it was; idFromIndex() then finds the row out of range and
// gives 0.
void CheckpointSync::setList(const QJsonArray &array)
{
    m_options->setJsonData(array);
    if (!array.isEmpty())
        setOptionIndex(0);
}

void CheckpointSync::loadOptions()
{
    // With nothing stored, the default is an empty array that parses without error, so a first
    // start is not reported as a failure. Text that does not parse leaves the present list
    // untouched.
    const QByteArray text = QSettings().value(optionsKey, QStringLiteral("[]")).toString().toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        setLastError(QStringLiteral("JsonParseError ") + error.errorString());
        qCritical() << objectName() << "JsonParseError " << error.errorString();
        return;
    }
    setList(document.array());
}

int CheckpointSync::idFromIndex()
{
    // Covers both -1 for no selection and a row that a shorter list no longer has.
    if (m_optionIndex < 0 || m_optionIndex >= m_options->rowCount())
        return 0;
    return m_options->data(m_options->index(m_optionIndex, 0), Qt::UserRole).toInt();
}

void CheckpointSync::setOptionIndex(int optionIndex)
{
    if (optionIndex == m_optionIndex)
        return;
    qDebug() << objectName() << "selected option row" << optionIndex;
    // A row out of range counts as no selection: it becomes -1, for which idFromIndex() gives 0.
    if (optionIndex < 0 || optionIndex >= m_options->rowCount()) {
        qWarning() << objectName() << "Greska izbora opcija citaca";
        optionIndex = -1;
    } else {
        const QModelIndex row = m_options->index(optionIndex, 0);
        qDebug() << objectName() << "Korisnik odabrao id " << m_options->data(row, Qt::UserRole).toInt()
                 << m_options->data(row, Qt::UserRole + 1).toString();
    }
    // An invalid row asked for while none was selected changes nothing more.
    if (optionIndex != m_optionIndex) {
        m_optionIndex = optionIndex;
        emit optionIndexChanged(optionIndex);
    }
    // Once a reply has named the option in force, the checkpoint decides: the selection goes out
    // as a request and m_optionId changes only when read() gets the answer. Before that, the
    // selected row's id applies at once.
    if (m_optionSynced) {
        sendOption(idFromIndex());
        return;
    }
    setOptionId(idFromIndex());
}

void CheckpointSync::setOptionId(int optionId)
{
    if (optionId == m_optionId)
        return;
    m_optionId = optionId;
    emit optionIdChanged(optionId);
}

// ------------------------------------------------------------ events

QStringList CheckpointSync::eventParts(const QString &fileName)
{
    // For example, 1700000000.mifare.A%2E1.3.jpg splits into five parts and gives the code A.1.
    // Decoding must come after the split, or the dot inside the code would make a sixth part.
    QStringList parts = QFileInfo(fileName).fileName().split(QLatin1Char('.'));
    if (parts.size() != 5 || parts.at(4).compare(QLatin1String("jpg"), Qt::CaseInsensitive) != 0)
        return QStringList();
    parts[2] = QUrl::fromPercentEncoding(parts.at(2).toLatin1());
    return parts;
}

bool CheckpointSync::isOwnEvent(const QString &path) const
{
    const QFileInfo file(path);
    // Canonical paths make relative names and symbolic links compare equal to the real folder. A
    // folder that does not exist has an empty canonical path, so the test for empty keeps two
    // missing folders from counting as the same one.
    const QString folder = QDir::current().canonicalPath();
    return !eventParts(path).isEmpty() && !folder.isEmpty() && file.absoluteDir().canonicalPath() == folder;
}

void CheckpointSync::onCardRequest(QString code)
{
    if (code.isEmpty() || code.size() > maxCodeLength) {
        setLastError(QStringLiteral("Kod kartice nije prihvacen (duzina %1)").arg(code.size()));
        qWarning() << objectName() << lastError();
        return;
    }
    // Percent-encoded, so that dots, slashes and the like stay inside the
    // code's own part of the name; the upload decodes it again.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(code, QByteArray(), ".~"));
    qint64 seconds = TimeSource::now().toSecsSinceEpoch();
    QString name;
    // A name is taken if it was handed out lately, even if its picture is not written yet, or if
    // its picture exists. The same code and option twice in second 1700000000 give 1700000000 and
    // then 1700000001, so the time in a name can run slightly ahead of the clock.
    for (;; ++seconds) {
        name = QString::number(seconds) + QStringLiteral(".mifare.") + encoded + QLatin1Char('.')
               + QString::number(m_optionId);
        if (!m_recent.contains(name) && !QFile::exists(name + QStringLiteral(".jpg")))
            break;
    }
    m_recent.append(name);
    while (m_recent.size() > recentNames)
        m_recent.removeFirst();
    qDebug() << objectName() << "Event code " << name;
    emit accessRequested(name);
}

void CheckpointSync::captureEvent(QString filename)
{
    // A live event is marked as not offline, unlike the leftovers that syncNext() sends.
    postEvent(filename, false);
}

void CheckpointSync::postEvent(QString filename, bool offline)
{
    const QStringList parts = eventParts(filename);
    if (parts.isEmpty()) {
        // Not ours to judge: a file that is no event is neither sent nor deleted.
        setLastError(QStringLiteral(" fajl nije dogadjaj, nije poslat ") + filename);
        qWarning() << objectName() << " fajl nije dogadjaj, nije poslat " << filename;
        return;
    }
    QFile file(filename);
    // A picture that is empty or cannot be opened does not stop the event: it is sent without the
    // image key.
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const qint64 seconds = parts.at(0).toLongLong();
    // The file name travels along because read() deletes the picture by the name that comes back
    // in the reply.
    QJsonObject access{{QStringLiteral("id"), parts.at(0).toInt()},
                       {QStringLiteral("offline"), offline},
                       {QStringLiteral("access_time"),
                        QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).toString(Qt::ISODateWithMs)},
                       {QStringLiteral("card_type"), parts.at(1)},
                       {QStringLiteral("card_code"), parts.at(2)},
                       {QStringLiteral("choice_id"), parts.at(3).toInt()},
                       {QStringLiteral("filename"), filename}};
    if (!content.isEmpty())
        access.insert(QStringLiteral("image"), QString::fromLatin1(content.toBase64()));
    qDebug() << "Upload event " << QJsonDocument(access).toJson(QJsonDocument::Compact).left(2000);
    emit sent(QJsonObject{{QStringLiteral("access"), access}});
}

void CheckpointSync::syncNext()
{
    const QDir folder(QDir::currentPath());
    // The first event file as the working folder lists it; anything else
    // there is left alone.
    for (const QString &name : folder.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files,
                                                QDir::Unsorted)) {
        if (eventParts(name).isEmpty())
            continue;
        qDebug() << "SyncNext" << name;
        postEvent(name, true);
        // One file for each call: the next upload waits until a reply makes read() call this
        // again.
        return;
    }
}

// ------------------------------------------------------------ replies

void CheckpointSync::read(QJsonObject response)
{
    if (response.contains(QStringLiteral("option"))) {
        // Handled before the list, so that a row selected by setList() below is already sent as a
        // request instead of setting the id locally.
        m_optionSynced = true;
        setOptionId(wholeNumber(response.value(QStringLiteral("option"))));
    }
    if (response.contains(QStringLiteral("options"))) {
        const QJsonArray array = response.value(QStringLiteral("options")).toArray();
        setList(array);
        // Stored as JSON text under the same key that loadOptions() reads.
        QSettings().setValue(optionsKey, QString::fromUtf8(QJsonDocument(array).toJson()));
        syncNext();
    }
    if (!response.contains(QStringLiteral("access")))
        return;
    const QJsonObject access = response.value(QStringLiteral("access")).toObject();
    // An id of 0, or none, means the event was not confirmed, so its picture stays for a later
    // syncNext().
    if (wholeNumber(access.value(QStringLiteral("id"))) != 0) {
        if (!access.contains(QStringLiteral("filename"))) {
            qCritical() << "Odgovor bez naziva fajla " << access;
        } else {
            // The name comes from the reply, so isOwnEvent() must accept it before anything is
            // deleted.
            const QString path = access.value(QStringLiteral("filename")).toString();
            if (!isOwnEvent(path))
                qCritical() << objectName() <<  " Sinhronizovan, ali fajl nije dogadjaj iz radnog foldera, nije obrisan " << path;
            else if (QFile::remove(path))
                qInfo() << objectName() << " Sinhronizovan i obrisan " << path;
            else
                qCritical() << objectName() << " Sinhronizovan ali, greska brisanja " << path;
        }
    }
    if (access.contains(QStringLiteral("granted"))) {
        const QJsonValue value = access.value(QStringLiteral("granted"));
        // True or a whole number other than 0 grants access; false, 0, null or a text denies it.
        // Without the key neither signal is sent.
        const bool granted = value.toBool(false) || wholeNumber(value) != 0;
        if (granted)
            emit accessGranted();
        else
            emit accessDenied();
    }
    // Must come after the deletion above, or the picture just confirmed could be found and sent
    // again.
    syncNext();
}
