/*
 * Drives a PN532 NFC chip through a transport object: chip settings, MIFARE and Ultralight cards,
 * FeliCa cards, and the chip acting as a target itself. Most methods build a request in the shared
 * buffer m_packet, and the answer overwrites it there, so results must be copied out before the
 * next exchange. Finding a card comes first: listPassiveTarget and felicaPoll store the target
 * number that later exchanges use, and felicaPoll also stores the IDm that the FeliCa requests
 * carry. The FeliCa requests go through felicaExchange, which adds and strips the length byte and
 * checks the status. Failures come back as false, zero or a negative number, depending on the
 * method.
 */
#include "PN532Controller.h"

#include <cstdio>
#include <cstring>

namespace {

// Sector 0 as a MIFARE Application Directory announcing NDEF in every sector.
const uint8_t madBlock1[16] = {0x14, 0x01, 0x03, 0xE1, 0x03, 0xE1, 0x03, 0xE1,
                               0x03, 0xE1, 0x03, 0xE1, 0x03, 0xE1, 0x03, 0xE1};
const uint8_t madBlock2[16] = {0x03, 0xE1, 0x03, 0xE1, 0x03, 0xE1, 0x03, 0xE1,
                               0x03, 0xE1, 0x03, 0xE1, 0x03, 0xE1, 0x03, 0xE1};
// MAD public key A, access bytes, general purpose byte, transport key B.
const uint8_t madTrailer[16] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0x78, 0x77,
                                0x88, 0xC1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// NFC Forum public key A for NDEF sectors, access bytes, general purpose
// byte, transport key B.
const uint8_t ndefTrailer[16] = {0xD3, 0xF7, 0xD3, 0xF7, 0xD3, 0xF7, 0x7F, 0x07,
                                 0x88, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// TgInitAsTarget as a passive MIFARE/FeliCa target and an NFCIP-1 peer.
const uint8_t targetPacket[44] = {
    0x8C, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x40,                               // MIFARE: SENS_RES, NFCID1t, SEL_RES
    0x01, 0xFE, 0x0F, 0xBB, 0xBA, 0xA6, 0xC9, 0x89,                   // FeliCa: NFCID2t
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                   // PAD
    0xFF, 0xFF,                                                       // system code
    0x01, 0xFE, 0x0F, 0xBB, 0xBA, 0xA6, 0xC9, 0x89, 0x00, 0x00,       // NFCID3t
    0x06, 0x46, 0x66, 0x6D, 0x01, 0x01, 0x10,                         // general bytes
    0x00};                                                            // historical bytes

// Nine bytes precede the text and one terminator follows: 9 + 38 + 1 fills the 48 data bytes of a
// sector exactly.
constexpr int maxUrl = 38;
constexpr int maxNodes = 32;
constexpr int maxServices = 16;
// A full read reply takes 12 + 16 * 12 = 204 bytes, so its size still fits the uint8_t lengths
// used here.
constexpr int maxReadBlocks = 12;
// The largest write command is 11 + 32 + 20 + 160 = 223 bytes, which fits uint8_t and stays below
// the 0xFF that felicaExchange refuses.
constexpr int maxWriteBlocks = 10;

} // namespace

PN532Controller::PN532Controller(PN532Interface *interface)
    : m_interface(interface)
{
}

// Sends the first length bytes of m_packet and receives the answer into the same buffer, at most
// room bytes. The result is the number of answer bytes, with the answer's data starting at
// m_packet[0]; callers check that count before they read, because older bytes remain behind a
// short answer.
int16_t PN532Controller::command(uint8_t length, uint16_t timeoutMs, uint8_t room)
{
    if (m_interface->transmitCommand(m_packet, length, nullptr, 0) != 0)
        return transmitFailed;
    return m_interface->receiveResponse(m_packet, room, timeoutMs);
}

void PN532Controller::powerUp()
{
    m_interface->initialize();
    m_interface->wakeUp();
}

uint32_t PN532Controller::firmwareVersion()
{
    m_packet[0] = GetFirmwareVersion;
    if (command(1) < 4)
        return 0;
    // The first answer byte lands on top: 32 01 06 07 becomes 0x32010607. A result of 0 therefore
    // means that no full answer came.
    return uint32_t(m_packet[0]) << 24 | uint32_t(m_packet[1]) << 16 | uint32_t(m_packet[2]) << 8 | m_packet[3];
}

uint8_t PN532Controller::readRegister(uint16_t address)
{
    m_packet[0] = ReadRegister;
    m_packet[1] = uint8_t(address >> 8);
    m_packet[2] = uint8_t(address & 0xFF);
    // A failed read and a register holding 0 give the same result, so the caller cannot tell them
    // apart.
    if (command(3) < 1)
        return 0;
    return m_packet[0];
}

bool PN532Controller::writeRegister(uint16_t address, uint8_t value)
{
    m_packet[0] = WriteRegister;
    m_packet[1] = uint8_t(address >> 8);
    m_packet[2] = uint8_t(address & 0xFF);
    m_packet[3] = value;
    // An empty answer is enough for success here, as a write has no data to return.
    return command(4) >= 0;
}

bool PN532Controller::readGpio(uint8_t *pins)
{
    m_packet[0] = ReadGPIO;
    // Without an answer byte the buffer holds whatever the last exchange left.
    if (command(1) < 1)
        return false;
    *pins = m_packet[0];
    return true;
}

bool PN532Controller::writeGpio(uint8_t pins)
{
    m_packet[0] = WriteGPIO;
    // Bits 7, 4 and 2 are set whatever the caller asks: 0x01 goes out as 0x95.
    m_packet[1] = uint8_t(pins | 0x94);
    m_packet[2] = 0x00;
    return command(3) >= 0;
}

bool PN532Controller::configureSam()
{
    // Normal mode, time-out 20 x 50 ms, IRQ used.
    const uint8_t packet[4] = {SAMConfiguration, 0x01, 0x14, 0x01};
    std::memcpy(m_packet, packet, sizeof packet);
    return command(4) >= 0;
}

// With maxRetries at 0xFF the chip goes on looking without a limit of its own, so a later search
// ends only by a card or by the caller's timeout.
bool PN532Controller::setActivationRetries(uint8_t maxRetries)
{
    // Item 5: ATR retries 0xFF, PSL retries 0x01, passive activation retries.
    const uint8_t packet[5] = {RFConfiguration, 0x05, 0xFF, 0x01, maxRetries};
    std::memcpy(m_packet, packet, sizeof packet);
    return command(5) >= 0;
}

bool PN532Controller::switchRfField(uint8_t autoRfca, uint8_t rfOn)
{
    m_packet[0] = RFConfiguration;
    m_packet[1] = 0x01;
    // Both arguments are combined as given, so they have to be bits already in place: 0x02 for
    // autoRfca and 0x01 for rfOn make 0x03.
    m_packet[2] = uint8_t(autoRfca | rfOn);
    return command(3) >= 0;
}

// uidLength works both ways: on entry the room in uid, on success the length found. Neither output
// is touched on failure.
bool PN532Controller::readTargetId(uint8_t baudRate, uint8_t *uid, uint8_t *uidLength, uint16_t timeoutMs)
{
    m_packet[0] = InListPassiveTarget;
    m_packet[1] = 0x01;
    m_packet[2] = baudRate;
    const int16_t n = command(3, timeoutMs);
    // Number of targets, target, SENS_RES (2), SEL_RES, UID length, UID.
    if (n < 6 || m_packet[0] != 1)
        return false;
    const uint8_t length = m_packet[5];
    // The length comes from the answer, so it is held against the caller's room and against the
    // bytes received: a 7-byte UID needs room for 7 and an answer of at least 13 bytes.
    if (length > *uidLength || n < 6 + length)
        return false;
    std::memcpy(uid, m_packet + 6, length);
    *uidLength = length;
    return true;
}

bool PN532Controller::listPassiveTarget()
{
    m_packet[0] = InListPassiveTarget;
    m_packet[1] = 0x01;
    m_packet[2] = 0x00;
    // Waits up to 30 seconds for a card, so the caller can be held that long.
    const int16_t n = command(3, 30000);
    if (n < 2 || m_packet[0] != 1)
        return false;
    // exchangeData and felicaExchange address this target; felicaPoll overwrites the same field.
    m_listedTarget = m_packet[1];
    return true;
}

// Sends data to the listed target and returns the card's answer without the status byte. On entry
// *responseLength is the room in response and must include that status byte: a 16-byte answer
// needs 17. The answer is received straight into response, so its contents may change even when
// the result is false.
bool PN532Controller::exchangeData(const uint8_t *send, uint8_t sendLength, uint8_t *response, uint8_t *responseLength)
{
    const uint8_t header[2] = {InDataExchange, m_listedTarget};
    if (m_interface->transmitCommand(header, 2, send, sendLength) != 0)
        return false;
    const int16_t n = m_interface->receiveResponse(response, *responseLength, defaultTimeout);
    // The low six bits hold the error code; the upper two are flags and do not count as failure.
    if (n < 1 || (response[0] & 0x3F) != 0)
        return false;
    // The status byte goes; the card's answer moves to the front.
    std::memmove(response, response + 1, size_t(n - 1));
    if (n - 1 < *responseLength)
        *responseLength = uint8_t(n - 1);
    return true;
}

int PN532Controller::releaseTarget(uint8_t target)
{
    m_packet[0] = InRelease;
    m_packet[1] = target;
    const int16_t n = command(2);
    // 0 stands for a request that could not be sent. Other values are the receive result as it
    // came; the chip's status byte is not part of it.
    return n == transmitFailed ? 0 : n;
}

bool PN532Controller::isFirstBlock(uint32_t block)
{
    // Blocks below 128 form sectors of 4, those above sectors of 16: 124 and 128 are first blocks,
    // 127 and 143 trailers.
    return block < 128 ? block % 4 == 0 : block % 16 == 0;
}

bool PN532Controller::isTrailerBlock(uint32_t block)
{
    return block < 128 ? (block + 1) % 4 == 0 : (block + 1) % 16 == 0;
}

// Logs in to the sector that holds block, which a MIFARE Classic card requires before its blocks
// can be read or written. Any nonzero keyNumber selects key B. The key and UID are also kept in
// members.
bool PN532Controller::mifareAuthenticate(const uint8_t *uid, uint8_t uidLength, uint32_t block, uint8_t keyNumber,
                                         const uint8_t *key)
{
    // Checked before the copies, since a longer UID would run past m_uid.
    if (uidLength > sizeof m_uid)
        return false;
    std::memcpy(m_key, key, sizeof m_key);
    std::memcpy(m_uid, uid, uidLength);
    m_uidLength = uidLength;
    m_packet[0] = InDataExchange;
    m_packet[1] = 0x01;
    m_packet[2] = keyNumber ? MifareAuthB : MifareAuthA;
    m_packet[3] = uint8_t(block & 0xFF);
    // The key fills bytes 4 to 9 and the UID follows from 10, so a 4-byte UID makes a 14-byte
    // command.
    std::memcpy(m_packet + 4, m_key, sizeof m_key);
    std::memcpy(m_packet + 10, m_uid, m_uidLength);
    if (command(uint8_t(10 + m_uidLength)) < 1)
        return false;
    return m_packet[0] == 0;
}

int16_t PN532Controller::cardCommand(uint8_t cardCode, uint8_t address, const uint8_t *data, uint8_t dataLength)
{
    m_packet[0] = InDataExchange;
    // Target 1 is fixed here, which suits the searches above: they ask for one card at most.
    m_packet[1] = 0x01;
    m_packet[2] = cardCode;
    m_packet[3] = address;
    if (dataLength)
        std::memcpy(m_packet + 4, data, dataLength);
    return command(uint8_t(4 + dataLength));
}

bool PN532Controller::readCard(uint8_t address, uint8_t *out, uint8_t count)
{
    // A status byte, then the block or page whole: fewer bytes are no read.
    if (cardCommand(MifareRead, address) < 1 + count || m_packet[0] != 0)
        return false;
    // An Ultralight read answers with four pages at once; a count of 4 keeps just the page asked
    // for, while a MIFARE block takes all 16 bytes.
    std::memcpy(out, m_packet + 1, count);
    return true;
}

bool PN532Controller::mifareReadBlock(uint8_t block, uint8_t *data16)
{
    return readCard(block, data16, 16);
}

bool PN532Controller::mifareWriteBlock(uint8_t block, const uint8_t *data16)
{
    return cardCommand(MifareWrite, block, data16, 16) > 0;
}

bool PN532Controller::mifareFormatNdef()
{
    // Sector 0 must be authenticated first. The chain stops at the first failed write, and the
    // trailer goes last so that the keys change only after the directory blocks are written.
    return mifareWriteBlock(1, madBlock1) && mifareWriteBlock(2, madBlock2) && mifareWriteBlock(3, madTrailer);
}

bool PN532Controller::mifareWriteNdefUri(uint8_t sector, uint8_t uriIdentifier, const char *url)
{
    // Sector 0 holds the directory and is refused; the upper bound keeps to the 16 sectors of a 1K
    // card.
    if (sector < 1 || sector > 15 || !url)
        return false;
    int length = 0;
    // Counting stops one past the limit, so an overlong string is recognised without being scanned
    // to its end.
    while (length <= maxUrl && url[length])
        ++length;
    if (length < 1 || length > maxUrl)
        return false;
    // The sector's three data blocks as one area: NDEF message TLV holding
    // one short well-known URI record, then the terminator TLV.
    uint8_t area[48] = {};
    // For "a.com", five characters, the message length is 10, the payload length 6 (identifier
    // plus text) and the terminator falls on area[14]. With 38 characters it falls on area[47],
    // the last byte.
    area[2] = 0x03;
    area[3] = uint8_t(length + 5);
    area[4] = 0xD1;
    area[5] = 0x01;
    area[6] = uint8_t(length + 1);
    area[7] = 0x55;
    area[8] = uriIdentifier;
    std::memcpy(area + 9, url, size_t(length));
    area[9 + length] = 0xFE;
    // Sector 1 starts at block 4 and has its trailer in block 7. The trailer is written last
    // because it replaces the keys under which the sector was opened.
    const uint8_t first = uint8_t(sector * 4);
    return mifareWriteBlock(first, area) && mifareWriteBlock(uint8_t(first + 1), area + 16)
           && mifareWriteBlock(uint8_t(first + 2), area + 32) && mifareWriteBlock(uint8_t(first + 3), ndefTrailer);
}

bool PN532Controller::ultralightReadPage(uint8_t page, uint8_t *data4)
{
    // Pages above 63 are refused before anything is sent.
    return page <= 63 && readCard(page, data4, 4);
}

bool PN532Controller::ultralightWritePage(uint8_t page, const uint8_t *data4)
{
    return cardCommand(UltralightWrite, page, data4, 4) > 0;
}

// Returns 1 when an initiator has activated the chip, 0 when receiveResponse gave -2, -1 when the
// request could not be sent and -2 for any other outcome, an empty answer included. The -2
// returned here is thus not the -2 of the transport. The parameter hides the command method, so
// the transport is called directly.
int PN532Controller::initAsTarget(const uint8_t *command, uint8_t length, uint16_t timeoutMs)
{
    if (m_interface->transmitCommand(command, length, nullptr, 0) != 0)
        return -1;
    const int16_t n = m_interface->receiveResponse(m_packet, bufferSize, timeoutMs);
    if (n > 0)
        return 1;
    return n == -2 ? 0 : -2;
}

int PN532Controller::initAsTarget(uint16_t timeoutMs)
{
    return initAsTarget(targetPacket, sizeof targetPacket, timeoutMs);
}

// The caller's buffer carries the request, then the status and data, so length must be one more
// than the longest data expected. A status byte and 10 data bytes return 10, with the data moved
// to the front. Zero or negative receive results are passed through, and -5 marks a bad status.
int PN532Controller::targetGetData(uint8_t *buffer, uint8_t length)
{
    if (length < 1)
        return -1;
    buffer[0] = TgGetData;
    if (m_interface->transmitCommand(buffer, 1, nullptr, 0) != 0)
        return -1;
    const int16_t n = m_interface->receiveResponse(buffer, length, 3000);
    if (n <= 0)
        return n;
    if (buffer[0] != 0)
        return -5;
    std::memmove(buffer, buffer + 1, size_t(n - 1));
    return n - 1;
}

bool PN532Controller::targetSetData(const uint8_t *header, uint8_t headerLength, const uint8_t *body,
                                    uint8_t bodyLength)
{
    // One byte of the buffer is taken by the command code, so a header of up to bufferSize - 1
    // bytes fits beside it and the body slot stays free for body.
    if (headerLength <= bufferSize - 1) {
        m_packet[0] = TgSetData;
        std::memcpy(m_packet + 1, header, headerLength);
        if (m_interface->transmitCommand(m_packet, uint8_t(headerLength + 1), body, bodyLength) != 0)
            return false;
    } else {
        // Too long for the buffer: the header goes out as the body.
        if ((body && bodyLength) || header == m_packet)
            return false;
        // This store would overwrite the first header byte if header were m_packet, which is why
        // that case is turned away above.
        m_packet[0] = TgSetData;
        if (m_interface->transmitCommand(m_packet, 1, header, headerLength) != 0)
            return false;
    }
    const int16_t n = m_interface->receiveResponse(m_packet, bufferSize, 3000);
    return n >= 1 && m_packet[0] == 0;
}

// Searches for one FeliCa card and returns 1 when found, 0 when the chip reports none and a
// negative number on failure. Success stores the target number and IDm that every other FeliCa
// request depends on, so a poll has to come before them.
int PN532Controller::felicaPoll(uint16_t systemCode, uint8_t requestCode, uint8_t *idm, uint8_t *pmm,
                                uint16_t *systemCodeResponse, uint16_t timeoutMs)
{
    const uint8_t packet[8] = {InListPassiveTarget, 0x01, 0x01, 0x00, uint8_t(systemCode >> 8),
                               uint8_t(systemCode & 0xFF), requestCode, 0x00};
    std::memcpy(m_packet, packet, sizeof packet);
    // Room for the longest valid answer: target count, target number and a 20-byte card reply make
    // 22.
    const int16_t n = command(sizeof packet, timeoutMs, 22);
    if (n == transmitFailed)
        return -1;
    if (n < 0)
        return -2;
    if (n < 1)
        return -3;
    if (m_packet[0] == 0)
        return 0;
    if (m_packet[0] != 1)
        return -3;
    if (n < 3)
        return -4;
    m_listedTarget = m_packet[1];
    // Length byte, response code, IDm, PMm and, with 20, the system code.
    const uint8_t length = m_packet[2];
    // The length byte counts itself: 1 + 1 + 8 + 8 = 18, or 20 with a system code. With 20 the
    // answer must have at least 22 bytes, so the copies below stay inside what was received.
    if ((length != 18 && length != 20) || n < 2 + length)
        return -4;
    std::memcpy(m_felicaIdm, m_packet + 4, 8);
    std::memcpy(m_felicaPmm, m_packet + 12, 8);
    std::memcpy(idm, m_felicaIdm, 8);
    std::memcpy(pmm, m_felicaPmm, 8);
    // High byte first. With the short reply *systemCodeResponse keeps the caller's value.
    if (length == 20)
        *systemCodeResponse = uint16_t(m_packet[20] << 8 | m_packet[21]);
    return 1;
}

// Wraps a FeliCa command in its length byte, sends it to the polled target and unwraps the reply.
// *responseLength is the room on entry and the size without the length byte on success. The reply
// is checked in m_packet first, so the caller's array stays unchanged on failure.
int PN532Controller::felicaExchange(const uint8_t *command, uint8_t commandLength, uint8_t *response,
                                    uint8_t *responseLength)
{
    // The length byte sent is one more than commandLength and would wrap to 0 at 0xFF.
    if (commandLength == 0xFF)
        return -1;
    const uint8_t header[3] = {InDataExchange, m_listedTarget, uint8_t(commandLength + 1)};
    if (m_interface->transmitCommand(header, 3, command, commandLength) != 0)
        return -2;
    const int16_t n = m_interface->receiveResponse(m_packet, bufferSize, 200);
    if (n < 1)
        return -3;
    if ((m_packet[0] & 0x3F) != 0)
        return -4;
    if (n < 2)
        return -5;
    // The FeliCa length byte counts itself.
    const uint8_t length = uint8_t(m_packet[1] - 1);
    // Status and length byte are not part of the reply proper: with n = 12 the length byte must be
    // 11, leaving 10 bytes. A mismatch means a cut or padded reply.
    if (n - 2 != length)
        return -5;
    if (length > *responseLength)
        return -6;
    std::memcpy(response, m_packet + 2, length);
    *responseLength = length;
    return 1;
}

// Asks for the key version of each node. The first 10 bytes of both command and reply are the
// code, the IDm and the node count; two bytes per node follow, so 3 nodes need exactly 16 bytes
// each way.
int PN532Controller::felicaRequestService(uint8_t nodeCount, const uint16_t *nodeCodes, uint16_t *keyVersions)
{
    if (nodeCount > maxNodes)
        return -1;
    uint8_t cmd[10 + 2 * maxNodes];
    cmd[0] = FelicaRequestService;
    std::memcpy(cmd + 1, m_felicaIdm, 8);
    cmd[9] = nodeCount;
    for (int i = 0; i < nodeCount; ++i) {
        // Node codes travel low byte first: 0x100B is sent as 0B 10. The key versions come back in
        // the same order.
        cmd[10 + 2 * i] = uint8_t(nodeCodes[i] & 0xFF);
        cmd[11 + 2 * i] = uint8_t(nodeCodes[i] >> 8);
    }
    uint8_t response[10 + 2 * maxNodes];
    uint8_t length = sizeof response;
    if (felicaExchange(cmd, uint8_t(10 + 2 * nodeCount), response, &length) != 1)
        return -2;
    if (length != 10 + 2 * nodeCount)
        return -3;
    for (int i = 0; i < nodeCount; ++i)
        keyVersions[i] = uint16_t(response[10 + 2 * i] | response[11 + 2 * i] << 8);
    return 1;
}

int PN532Controller::felicaRequestResponse(uint8_t *mode)
{
    uint8_t cmd[9];
    cmd[0] = FelicaRequestResponse;
    std::memcpy(cmd + 1, m_felicaIdm, 8);
    uint8_t response[10];
    uint8_t length = sizeof response;
    if (felicaExchange(cmd, sizeof cmd, response, &length) != 1)
        return -1;
    // Code and IDm take 9 bytes, which leaves the mode as the tenth and last.
    if (length != 10)
        return -2;
    *mode = response[9];
    return 1;
}

// Writes the part shared by the read and write commands and returns its size, 11 + 2 *
// serviceCount + 2 * blockCount: one service and one block give 15. It checks no bounds, so
// callers limit both counts before they pass in an array.
int PN532Controller::felicaBlockCommand(uint8_t *cmd, uint8_t code, uint8_t serviceCount,
                                        const uint16_t *serviceCodes, uint8_t blockCount, const uint16_t *blockList)
{
    int at = 0;
    cmd[at++] = code;
    std::memcpy(cmd + at, m_felicaIdm, 8);
    at += 8;
    cmd[at++] = serviceCount;
    for (int i = 0; i < serviceCount; ++i) {
        cmd[at++] = uint8_t(serviceCodes[i] & 0xFF);
        cmd[at++] = uint8_t(serviceCodes[i] >> 8);
    }
    cmd[at++] = blockCount;
    for (int i = 0; i < blockCount; ++i) {
        // Block list elements go high byte first, unlike the service codes above: 0x8001 is sent
        // as 80 01.
        cmd[at++] = uint8_t(blockList[i] >> 8);
        cmd[at++] = uint8_t(blockList[i] & 0xFF);
    }
    return at;
}

int PN532Controller::felicaReadWithoutEncryption(uint8_t serviceCount, const uint16_t *serviceCodes,
                                                 uint8_t blockCount, const uint16_t *blockList,
                                                 uint8_t blockData[][16])
{
    if (serviceCount > maxServices)
        return -1;
    if (blockCount > maxReadBlocks)
        return -2;
    uint8_t cmd[11 + 2 * maxServices + 2 * maxReadBlocks];
    const int at = felicaBlockCommand(cmd, FelicaReadWithoutEncryption, serviceCount, serviceCodes, blockCount, blockList);
    uint8_t response[12 + 16 * maxReadBlocks];
    uint8_t length = sizeof response;
    if (felicaExchange(cmd, uint8_t(at), response, &length) != 1)
        return -3;
    // Code, IDm, two status bytes and a block count come to 12 bytes, then 16 per block: one block
    // needs exactly 28. Checking this first keeps the copies within the reply.
    if (length != 12 + 16 * blockCount)
        return -4;
    if (response[9] != 0 || response[10] != 0)
        return -5;
    for (int i = 0; i < blockCount; ++i)
        std::memcpy(blockData[i], response + 12 + 16 * i, 16);
    return 1;
}

int PN532Controller::felicaWriteWithoutEncryption(uint8_t serviceCount, const uint16_t *serviceCodes,
                                                  uint8_t blockCount, const uint16_t *blockList,
                                                  const uint8_t blockData[][16])
{
    if (serviceCount > maxServices)
        return -1;
    if (blockCount > maxWriteBlocks)
        return -2;
    uint8_t cmd[11 + 2 * maxServices + 2 * maxWriteBlocks + 16 * maxWriteBlocks];
    int at = felicaBlockCommand(cmd, FelicaWriteWithoutEncryption, serviceCount, serviceCodes, blockCount, blockList);
    // The data follows the block list in the same order, so blockData[i] belongs to blockList[i].
    for (int i = 0; i < blockCount; ++i) {
        std::memcpy(cmd + at, blockData[i], 16);
        at += 16;
    }
    uint8_t response[11];
    uint8_t length = sizeof response;
    if (felicaExchange(cmd, uint8_t(at), response, &length) != 1)
        return -3;
    // A write reply carries no data: code, IDm and the two status bytes make 11, and both status
    // bytes must be 0.
    if (length != 11)
        return -4;
    if (response[9] != 0 || response[10] != 0)
        return -5;
    return 1;
}

// *count is the room in systemCodes on entry and the number of codes on success.
int PN532Controller::felicaRequestSystemCode(uint8_t *count, uint16_t *systemCodes)
{
    uint8_t cmd[9];
    cmd[0] = FelicaRequestSystemCode;
    std::memcpy(cmd + 1, m_felicaIdm, 8);
    uint8_t response[bufferSize];
    uint8_t length = sizeof response;
    if (felicaExchange(cmd, sizeof cmd, response, &length) != 1)
        return -1;
    // Saved now, because *count is replaced by the card's number before the two are compared.
    const uint8_t room = *count;
    if (length < 10)
        return -2;
    *count = response[9];
    // Two codes need a reply of at least 14 bytes. When the reply is too short or the codes too
    // many, *count has already changed but systemCodes is untouched.
    if (length < 10 + 2 * *count || *count > room)
        return -2;
    // System codes arrive high byte first, the reverse of the node codes.
    for (int i = 0; i < *count; ++i)
        systemCodes[i] = uint16_t(response[10 + 2 * i] << 8 | response[11 + 2 * i]);
    return 1;
}

int PN532Controller::felicaRelease()
{
    m_packet[0] = InRelease;
    // Target number 0 releases all targets. The stored target and IDm are not cleared, so a new
    // poll is needed before the next FeliCa request.
    m_packet[1] = 0x00;
    const int16_t n = command(2);
    if (n == transmitFailed)
        return -1;
    if (n < 0)
        return -2;
    return n >= 1 && (m_packet[0] & 0x3F) == 0 ? 1 : -3;
}

void PN532Controller::printHex(const uint8_t *data, uint32_t length)
{
    // The width pads with a space, not a zero: 0x0A appears as " A" after the separating space.
    for (uint32_t i = 0; i < length; ++i)
        std::printf(" %2X", data[i]);
    std::printf("\n");
}

void PN532Controller::printHexAndChars(const uint8_t *data, uint32_t length)
{
    for (uint32_t i = 0; i < length; ++i)
        std::printf(" %2X", data[i]);
    std::printf("    ");
    for (uint32_t i = 0; i < length; ++i)
        std::printf("%c", data[i] >= 0x20 && data[i] <= 0x7F ? char(data[i]) : '.');
    std::printf("\n");
}
