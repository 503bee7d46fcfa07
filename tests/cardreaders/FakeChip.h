#pragma once

#include "PN532Interface.h"

#include <QByteArray>
#include <QList>

// A PN532 transport that records the packets the controller sends and
// hands back scripted answers. Each answer is a result: its data when
// `result` is 0 or more (-4 when the data does not fit the room given),
// else the error itself.
class FakeChip : public PN532Interface
{
public:
    struct Answer
    {
        int result = 0;
        QByteArray data;
    };

    void initialize() override { ++initialized; }
    void wakeUp() override { ++wokenUp; }
    int8_t transmitCommand(const uint8_t *header, uint8_t headerLength, const uint8_t *body,
                           uint8_t bodyLength) override;
    int16_t receiveResponse(uint8_t *buffer, uint8_t length, uint16_t timeoutMs) override;

    // Queues an answer with data.
    void answer(const QByteArray &data) { answers.append({0, data}); }
    void fail(int result) { answers.append({result, QByteArray()}); }

    QList<QByteArray> packets;
    QList<QByteArray> bodies;
    QList<int> transmitResults;
    QList<Answer> answers;
    QList<int> rooms;
    QList<int> timeouts;
    int initialized = 0;
    int wokenUp = 0;
};
