/* A C program against the public header and the shared library. */
#include <stddef.h>
#include <stdio.h>

#include "udv.h"

/* The layouts are checked at compile time, so a C compiler reading the header must reach these
   exact packed sizes and this offset; any difference in padding stops the build. */
_Static_assert(sizeof(UDV_TokenListEntry) == 19, "token list entry is 19 bytes");
_Static_assert(sizeof(UDV_DeviceInfo) == 299, "device information record is 299 bytes");
_Static_assert(offsetof(UDV_DeviceInfo, deviceCode) == 297, "device code at 297");

int main(void)
{
    uint32_t version = 0;
    /* The order matters: closing before any init must answer UDV_ERR_ALREADY_CLOSED, and only then
       must init succeed and report UDV_SDK_VERSION through its out parameter. */
    if (UDV_CloseAPI() != UDV_ERR_ALREADY_CLOSED || UDV_InitAPI(&version) != UDV_OK || version != UDV_SDK_VERSION) {
        fprintf(stderr, "lifecycle answered wrongly\n");
        return 1;
    }
    /* The exit code is 0 only if closing the API that was just opened succeeds. */
    return UDV_CloseAPI() == UDV_OK ? 0 : 1;
}
