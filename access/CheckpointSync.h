#pragma once

#include "Object.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class JSONArrayModel;
class Port;

// The terminal side of a checkpoint's JSON link, on a station at a gate
// with a card reader and a camera. It keeps the checkpoint's option list
// (and the option in force), stored so that the next start has it; turns
// each presented card into an event name under which the camera stores the
// picture; uploads each event with its picture and deletes the picture
// once the checkpoint confirmed it; uploads what is left over one at a time
// whenever the checkpoint answers; and reports the checkpoint's decision.
//
// Event pictures are stored by the camera side in the working folder,
// named seconds.mifare.code.option.jpg with the card code percent-encoded,
// so a code never adds a part or leaves the folder. Only files of that
// pattern in the working folder are sent and, once confirmed, deleted;
// every other file there is left alone.
class CheckpointSync : public Object
{
    Q_OBJECT
    Q_PROPERTY(JSONArrayModel *options READ options NOTIFY optionsChanged)
    Q_PROPERTY(int optionIndex READ optionIndex WRITE setOptionIndex NOTIFY optionIndexChanged)
    Q_PROPERTY(int optionId READ optionId WRITE setOptionId NOTIFY optionIdChanged)

public:
    Q_INVOKABLE explicit CheckpointSync(QObject *parent = nullptr);
    ~CheckpointSync() override;

    JSONArrayModel *options() const { return m_options; }
    int optionIndex() const { return m_optionIndex; }
    int optionId() const { return m_optionId; }
    bool optionSynced() const { return m_optionSynced; }
    Port *port() const { return m_port; }

    // The parts of an event file's name, card code decoded; empty when the
    // name is no event file.
    static QStringList eventParts(const QString &fileName);
    // Longest card code taken into an event name.
    static constexpr int maxCodeLength = 128;

signals:
    void accessGranted();
    void accessDenied();
    void sent(QJsonObject request);
    void optionsChanged();
    void accessRequested(QString eventName);
    void optionIndexChanged(int optionIndex);
    void optionIdChanged(int optionId);

public slots:
    void captureEvent(QString filename);
    void postEvent(QString filename, bool offline = false);
    void getOptions();
    void loadOptions();
    void onCardRequest(QString code);
    int idFromIndex();
    void read(QJsonObject response);
    void syncNext();
    void sendOption(int id);
    void setOptionIndex(int optionIndex);
    void setOptionId(int optionId);

private:
    void setList(const QJsonArray &array);
    // True when the path names an event file in the working folder.
    bool isOwnEvent(const QString &path) const;

    JSONArrayModel *m_options = nullptr;
    Port *m_port = nullptr;
    int m_optionIndex = -1;
    int m_optionId = 0;
    bool m_optionSynced = false;
    // Names handed out lately: a second card in the same second with the
    // same code and option still gets a name of its own.
    QStringList m_recent;
};
