/*
 * Turns a numeric result code into a message for the user. A fixed table pairs each known code
 * with an English catalog key, and ResultText scans it and returns that key translated through the
 * installed translators. Codes the table lacks, including the holes in its numbering, become a
 * translated "Unknown error" followed by the code in hexadecimal.
 */
#include "app/MyAppUtil.h"

#include <QObject>

namespace {

// Every text is a catalog key: it goes through QObject::tr so the loaded catalog can
// translate it. QT_TRANSLATE_NOOP keeps the keys in one table.
struct Row {
    // Matched exactly against the caller's code. Each code appears at most once, so row order
    // never decides which text is returned.
    int code;
    // The untranslated English key, a string literal with static storage. It is both what lupdate
    // extracts and what tr looks up, so an edited key no longer matches existing catalog entries
    // and shows in English until the catalogs are updated.
    const char* text;
};

// Codes ascend from 19 to 93, with holes at 48, 63 to 69 and 79; codes 21 and 22 share one text.
// Being constexpr, the table needs no construction at start-up.
constexpr Row kRows[] = {
    {19, QT_TRANSLATE_NOOP("QObject", "Drive Letter not found")},
    {20, QT_TRANSLATE_NOOP("QObject", "Input parameter error")},
    {21, QT_TRANSLATE_NOOP("QObject", "Get drive info error")},
    {22, QT_TRANSLATE_NOOP("QObject", "Get drive info error")},
    {23, QT_TRANSLATE_NOOP("QObject", "Get Capacity error")},
    {24, QT_TRANSLATE_NOOP("QObject", "No hidden area")},
    {25, QT_TRANSLATE_NOOP("QObject", "Index is out of compass")},
    {26, QT_TRANSLATE_NOOP("QObject", "Out of compass Count")},
    {27, QT_TRANSLATE_NOOP("QObject", "Accessing is out of compass")},
    {28, QT_TRANSLATE_NOOP("QObject", "Error in reading hidden area")},
    {29, QT_TRANSLATE_NOOP("QObject", "Error in writing data to the buf")},
    {30, QT_TRANSLATE_NOOP("QObject", "Incorrect hidden area password")},
    {31, QT_TRANSLATE_NOOP("QObject", "Current NOA is equal to Max NOA")},
    {32, QT_TRANSLATE_NOOP("QObject", "Error in writing hidden area")},
    {33, QT_TRANSLATE_NOOP("QObject", "Error in reading data from the buf")},
    {34, QT_TRANSLATE_NOOP("QObject", "Device Error")},
    {35, QT_TRANSLATE_NOOP("QObject", "CD is already locked.")},
    {36, QT_TRANSLATE_NOOP("QObject", "CD lock error.")},
    {37, QT_TRANSLATE_NOOP("QObject", "Verify CD key error.")},
    // The apostrophe is the Big5 pair A1 A6, a right single quotation mark.
    {38, QT_TRANSLATE_NOOP("QObject", "CD Owner\u2019s Security Session is not opened.")},
    {39, QT_TRANSLATE_NOOP("QObject", "CD unlock error.")},
    {40, QT_TRANSLATE_NOOP("QObject", "Open secure session error.")},
    {41, QT_TRANSLATE_NOOP("QObject", "CD is not locked yet.")},
    {42, QT_TRANSLATE_NOOP("QObject", "Error Terminate Secure Session")},
    {43, QT_TRANSLATE_NOOP("QObject", "Out of compass for access CD")},
    {44, QT_TRANSLATE_NOOP("QObject", "Write CD buffer error")},
    {45, QT_TRANSLATE_NOOP("QObject", "Read CD buffer error")},
    {46, QT_TRANSLATE_NOOP("QObject", "Read buffer error")},
    {47, QT_TRANSLATE_NOOP("QObject", "Write buffer error")},
    {49, QT_TRANSLATE_NOOP("QObject", "Password was existed")},
    {50, QT_TRANSLATE_NOOP("QObject", "The device had been used by another program")},
    {51, QT_TRANSLATE_NOOP("QObject", "Logout error")},
    {52, QT_TRANSLATE_NOOP("QObject", "Set password error")},
    {53, QT_TRANSLATE_NOOP("QObject", "Password was not existed")},
    {54, QT_TRANSLATE_NOOP("QObject", "Partition is already login")},
    {55, QT_TRANSLATE_NOOP("QObject", "Partition is already logout")},
    {56, QT_TRANSLATE_NOOP("QObject", "Wrong password")},
    {57, QT_TRANSLATE_NOOP("QObject", "Exceeded max NOA(Number of Attempts)")},
    {58, QT_TRANSLATE_NOOP("QObject", "Login error")},
    {59, QT_TRANSLATE_NOOP("QObject", "Change Password error")},
    {60, QT_TRANSLATE_NOOP("QObject", "Unblock Password error")},
    {61, QT_TRANSLATE_NOOP("QObject", "Encrypt buffer error")},
    {62, QT_TRANSLATE_NOOP("QObject", "Decrypt buffer error")},
    {70, QT_TRANSLATE_NOOP("QObject", "Login device secure mechanism error")},
    {71, QT_TRANSLATE_NOOP("QObject", "Logout device secure mechanism error")},
    {72, QT_TRANSLATE_NOOP("QObject", "Password was not existed for device secure mechanism")},
    {73, QT_TRANSLATE_NOOP("QObject", "Wrong password for device secure mechanism")},
    {74, QT_TRANSLATE_NOOP("QObject", "veer secure session type error")},
    {75, QT_TRANSLATE_NOOP("QObject", "SDK had not been initiated yet")},
    {76, QT_TRANSLATE_NOOP("QObject", "SDK had been initiated already")},
    {77, QT_TRANSLATE_NOOP("QObject", "SDK had been closed")},
    {78, QT_TRANSLATE_NOOP("QObject", "set device partition error")},
    {80, QT_TRANSLATE_NOOP("QObject", "Host's Public Key does not match the CD Owner's Public Key")},
    {81, QT_TRANSLATE_NOOP("QObject", "Erase partition data error")},
    {82, QT_TRANSLATE_NOOP("QObject", "Receive key from smart card error")},
    {83, QT_TRANSLATE_NOOP("QObject", "set device information error")},
    {84, QT_TRANSLATE_NOOP("QObject", "The partition is write-protected")},
    {85, QT_TRANSLATE_NOOP("QObject", "Hardware problem during the operation \n(the status of accessed page is unknown)")},
    {86, QT_TRANSLATE_NOOP("QObject", "CD_ROM imag had been existed in CDROM Disk")},
    {87, QT_TRANSLATE_NOOP("QObject", "Open file error")},
    {88, QT_TRANSLATE_NOOP("QObject", "Invalid file size")},
    {89, QT_TRANSLATE_NOOP("QObject", "Read file error")},
    {90, QT_TRANSLATE_NOOP("QObject", "Write file error")},
    {91, QT_TRANSLATE_NOOP("QObject", "No MBR in partition")},
    {92, QT_TRANSLATE_NOOP("QObject", "No FAT in partition")},
    {93, QT_TRANSLATE_NOOP("QObject", "The device is unready")},
};

}  // namespace

// A linear search over the table; a miss falls through to the fallback text. Example: 48 is absent
// and yields "Unknown error 30". A negative code such as -1 is cast to unsigned and prints as
// ffffffff.
QString ResultText(int code)
{
    for (const Row& row : kRows) {
        if (row.code == code) {
            // Translation happens on each call, so a catalog installed after start-up still
            // applies. The "QObject" context given to QT_TRANSLATE_NOOP is the context QObject::tr
            // searches, so the two must stay equal. When a key has no catalog entry, tr hands back
            // the English key.
            return QObject::tr(row.text);
        }
    }
    // Unknown codes: the text, a blank and the code in lower-case hexadecimal.
    return QObject::tr("Unknown error") + QLatin1Char(' ') + QString::number(static_cast<unsigned>(code), 16);
}
