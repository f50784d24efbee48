/*
 * Maps an SDK result code to the message shown to a user, falling back to a hex form for codes the
 * table does not list.
 */
#include "tools/udvctl/ResultText.h"

#include <cstdio>
#include <map>

std::string ResultText(int code)
{
    // Built once on first use; a function-local static is initialised thread-safely. Codes not
    // listed fall through to the hex text below.
    static const std::map<int, const char*> texts = {
        {0, "Success"},
        {1, "The system version could not be read"},
        {2, "The hint could not be read"},
        {19, "Drive Letter not found"},
        {20, "Input parameter error"},
        {21, "Get drive info error"},
        {22, "Get drive info error: the drive's sizes do not add up"},
        {23, "Get Capacity error"},
        {34, "Device Error"},
        {49, "Password was existed"},
        {50, "The device had been used by another program"},
        {51, "Logout error"},
        {52, "Set password error"},
        {53, "Password was not existed"},
        {54, "Partition is already login"},
        {55, "Partition is already logout"},
        {56, "Wrong password"},
        {57, "Exceeded max NOA(Number of Attempts)"},
        {58, "Login error"},
        {59, "Change Password error"},
        {75, "SDK had not been initiated yet"},
        {76, "SDK had been initiated already"},
        {77, "SDK had been closed"},
        {78, "set device partition error"},
        {81, "Erase partition data error"},
        {84, "The partition is write-protected"},
        {85, "Hardware problem during the operation (the status of accessed page is unknown)"},
        {93, "The device is not ready"},
        {101, "The drive has no file system yet"},
    };
    auto it = texts.find(code);
    if (it != texts.end())
        return it->second;
    char text[48];
    // The unsigned cast prints negative codes as hex too; with a 32-bit int, -1 gives "Unknown
    // error ffffffff", well inside 48 bytes.
    std::snprintf(text, sizeof text, "Unknown error %x", static_cast<unsigned>(code));
    return text;
}
