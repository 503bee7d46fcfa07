#pragma once

#include "PN532Interface.h"

#include <cstdint>

// Drives an NXP PN532 NFC controller by the chip's command set: firmware,
// registers and GPIO, SAM and RF configuration, ISO/IEC 14443 type A
// targets, MIFARE Classic and Ultralight blocks (NDEF URI included),
// FeliCa and target mode. It builds command packets and reads the answers'
// data; the transport behind PN532Interface adds and checks the frames.
// One packet buffer, no heap: not reentrant. Copies out of an answer are
// bounded both by the room the caller gives and by the bytes received.
class PN532Controller
{
public:
    // Chip commands.
    enum : uint8_t {
        GetFirmwareVersion = 0x02,
        ReadRegister = 0x06,
        WriteRegister = 0x08,
        ReadGPIO = 0x0C,
        WriteGPIO = 0x0E,
        SAMConfiguration = 0x14,
        RFConfiguration = 0x32,
        InDataExchange = 0x40,
        InListPassiveTarget = 0x4A,
        InRelease = 0x52,
        TgGetData = 0x86,
        TgInitAsTarget = 0x8C,
        TgSetData = 0x8E
    };
    // Card commands carried in InDataExchange.
    enum : uint8_t {
        MifareAuthA = 0x60,
        MifareAuthB = 0x61,
        MifareRead = 0x30,
        MifareWrite = 0xA0,
        UltralightWrite = 0xA2,
        FelicaRequestService = 0x02,
        FelicaRequestResponse = 0x04,
        FelicaReadWithoutEncryption = 0x06,
        FelicaWriteWithoutEncryption = 0x08,
        FelicaRequestSystemCode = 0x0C
    };
    static constexpr int bufferSize = 64;
    static constexpr uint16_t defaultTimeout = 1000;

    explicit PN532Controller(PN532Interface *interface);

    // --- general
    void powerUp();
    // IC, version, revision and support, most significant first; 0 on failure.
    uint32_t firmwareVersion();
    uint8_t readRegister(uint16_t address);
    bool writeRegister(uint16_t address, uint8_t value);
    // The P3 port byte into *pins; false (and *pins untouched) when the
    // chip gave no byte.
    bool readGpio(uint8_t *pins);
    bool writeGpio(uint8_t pins);
    bool configureSam();
    bool setActivationRetries(uint8_t maxRetries);
    bool switchRfField(uint8_t autoRfca, uint8_t rfOn);

    // --- initiator (ISO/IEC 14443 type A)
    // *uidLength gives the room of uid and receives the UID's length; a UID
    // that does not fit, or that the answer does not hold whole, fails.
    bool readTargetId(uint8_t baudRate, uint8_t *uid, uint8_t *uidLength, uint16_t timeoutMs = defaultTimeout);
    bool listPassiveTarget();
    // *responseLength gives the room of response and receives the length.
    bool exchangeData(const uint8_t *send, uint8_t sendLength, uint8_t *response, uint8_t *responseLength);
    int releaseTarget(uint8_t target);

    // --- MIFARE Classic and Ultralight
    static bool isFirstBlock(uint32_t block);
    static bool isTrailerBlock(uint32_t block);
    bool mifareAuthenticate(const uint8_t *uid, uint8_t uidLength, uint32_t block, uint8_t keyNumber,
                            const uint8_t *key);
    bool mifareReadBlock(uint8_t block, uint8_t *data16);
    bool mifareWriteBlock(uint8_t block, const uint8_t *data16);
    bool mifareFormatNdef();
    bool mifareWriteNdefUri(uint8_t sector, uint8_t uriIdentifier, const char *url);
    bool ultralightReadPage(uint8_t page, uint8_t *data4);
    bool ultralightWritePage(uint8_t page, const uint8_t *data4);

    // --- target (card emulation and peer)
    int initAsTarget(const uint8_t *command, uint8_t length, uint16_t timeoutMs);
    int initAsTarget(uint16_t timeoutMs = 0);
    int targetGetData(uint8_t *buffer, uint8_t length);
    bool targetSetData(const uint8_t *header, uint8_t headerLength, const uint8_t *body = nullptr,
                       uint8_t bodyLength = 0);

    // --- FeliCa (212 kbps)
    int felicaPoll(uint16_t systemCode, uint8_t requestCode, uint8_t *idm, uint8_t *pmm,
                   uint16_t *systemCodeResponse, uint16_t timeoutMs = defaultTimeout);
    // *responseLength gives the room of response and receives the length.
    int felicaExchange(const uint8_t *command, uint8_t commandLength, uint8_t *response, uint8_t *responseLength);
    int felicaRequestService(uint8_t nodeCount, const uint16_t *nodeCodes, uint16_t *keyVersions);
    int felicaRequestResponse(uint8_t *mode);
    int felicaReadWithoutEncryption(uint8_t serviceCount, const uint16_t *serviceCodes, uint8_t blockCount,
                                    const uint16_t *blockList, uint8_t blockData[][16]);
    int felicaWriteWithoutEncryption(uint8_t serviceCount, const uint16_t *serviceCodes, uint8_t blockCount,
                                     const uint16_t *blockList, const uint8_t blockData[][16]);
    // *count gives the room of systemCodes and receives the number of codes.
    int felicaRequestSystemCode(uint8_t *count, uint16_t *systemCodes);
    int felicaRelease();

    // --- debugging output on standard output
    static void printHex(const uint8_t *data, uint32_t length);
    static void printHexAndChars(const uint8_t *data, uint32_t length);

    // What the last operations left behind.
    uint8_t listedTarget() const { return m_listedTarget; }
    const uint8_t *felicaIdm() const { return m_felicaIdm; }
    const uint8_t *felicaPmm() const { return m_felicaPmm; }

private:
    // What command() returns when the chip did not take the packet.
    static constexpr int16_t transmitFailed = -100;
    // Sends the first `length` bytes of the packet buffer and reads the
    // answer's data into it (room `room`): the data length, a receive error
    // (-2 .. -4), or transmitFailed.
    int16_t command(uint8_t length, uint16_t timeoutMs = defaultTimeout, uint8_t room = bufferSize);
    // A MIFARE or Ultralight command to target 1 through InDataExchange.
    int16_t cardCommand(uint8_t cardCode, uint8_t address, const uint8_t *data = nullptr, uint8_t dataLength = 0);
    // Reads a block or page of `count` bytes into out.
    bool readCard(uint8_t address, uint8_t *out, uint8_t count);
    // The head of a FeliCa block command: code, IDm, service codes (low
    // byte first) and block list (high byte first); its length.
    int felicaBlockCommand(uint8_t *cmd, uint8_t code, uint8_t serviceCount, const uint16_t *serviceCodes,
                           uint8_t blockCount, const uint16_t *blockList);

    uint8_t m_uid[7] = {};
    uint8_t m_uidLength = 0;
    uint8_t m_key[6] = {};
    uint8_t m_listedTarget = 0;
    uint8_t m_felicaIdm[8] = {};
    uint8_t m_felicaPmm[8] = {};
    uint8_t m_packet[bufferSize] = {};
    PN532Interface *m_interface;
};
