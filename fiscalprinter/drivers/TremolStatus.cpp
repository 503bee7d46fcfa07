/*
 * Fixed tables that turn status bits and error codes into text. entries() pairs each known status
 * bit with its text, and the two error functions use the code itself as the index into their
 * array. The texts are string literals, so the returned pointers stay valid for the whole run and
 * must not be freed.
 */
#include "TremolStatus.h"

namespace TremolStatus {

// Key 17 is byte 2, bit 1, as 8 x 2 + 1. Keys 7, 15, 23, 34, 35, 38 and 39 have no entry, so list
// positions drift from the keys (position 7 holds key 8): search by key, never by index.
// DateTimeNotSet in the header must match the key used here.
QList<QPair<int, const char *>> entries()
{
    return {
        {0, "FM Read only ( ST3.0 or ST3.1 or ST3.2 )"},
        {1, "Power down in opened fiscal receipt"},
        {2, "Printer not ready - overheat"},
        {3, "Date&time not set"},
        {4, "Date&time wrong"},
        {5, "RAM reset"},
        {6, "Date&time - hardware error"},
        {8, "Printer not ready - no paper"},
        {9, "Reports registers Overflow"},
        {10, "24 hours blocking"},
        {11, "Daily report is not zero"},
        {12, "Article report is not zero"},
        {13, "Operator report is not zero"},
        {14, "Duplicate printed"},
        {16, "Opened Non-fiscal Receipt"},
        {17, "Opened Fiscal Receipt"},
        {18, "fiscal receipt type 1"},
        {19, "fiscal receipt type 2"},
        {20, "fiscal receipt type 3"},
        {21, "SD card near full"},
        {22, "SD card full"},
        {24, "No FM module"},
        {25, "FM error"},
        {26, "FM full"},
        {27, "FM near full"},
        {28, "Decimal point (1=fract, 0=whole)"},
        {29, "FM fiscalized"},
        {30, "FM produced"},
        {31, "1ST4"},
        {32, "Printer: automatic cutting"},
        {33, "External display: transparent display"},
        {36, "Drawer: automatic opening"},
        {37, "Customer logo included in the receipt"},
    };
}

// The order of the texts is the lookup: 16 entries for codes 0 to 15, with an empty text for 0.
const char *printerErrorText(int code)
{
    static const char *const texts[] = {
        "",
        "FPR error: Out of paper, printer failure",
        "FPR error: Registers overflow",
        "FPR error: Clock failure or incorrect date&time",
        "FPR error: Opened fiscal receipt",
        "FPR error: Payment residue account",
        "FPR error: Opened non-fiscal receipt",
        "FPR error: Registered payment but receipt is not closed",
        "FPR error: Fiscal memory failure",
        "FPR error: Incorrect password",
        "FPR error: Missing external display",
        "FPR error: 24hours block \u2013 missing Z report",
        "FPR error: Overheated printer thermal head.",
        "FPR error: Interrupt power supply in fiscal receipt (one time until status is read)",
        "FPR error: Overflow EJ",
        "FPR error: Insufficient conditions",
    };
    // The limit follows the array's length. TremolFrameReader can deliver more than 15: the
    // character "A" (0x41) XOR 0x30 gives 113, which ends in the fallback text.
    if (code >= 0 && code < int(sizeof(texts) / sizeof(texts[0])))
        return texts[code];
    return "FPR error: ?";
}

// Only codes 0 to 8 have a text here. Callers pass the texts through tr(), so changing the wording
// also changes the key a translation is found by.
const char *commandErrorText(int code)
{
    static const char *const texts[] = {
        "",
        "CMD error: Invalid command",
        "CMD error: Illegal command",
        "CMD error: Z daily report is not zero",
        "CMD error: Syntax error",
        "CMD error: Input registers overflow",
        "CMD error: Zero input registers",
        "CMD error: Unavailable transaction for correnction",
        "CMD error: Insufficient amount on hand",
    };
    if (code >= 0 && code < int(sizeof(texts) / sizeof(texts[0])))
        return texts[code];
    // The device's own table answers unknown command errors this way.
    return "FPR error: ?";
}

} // namespace TremolStatus
