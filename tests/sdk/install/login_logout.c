/* A program of an SDK user: lists the drives, then logs in to the secure partition of the
 * first one and out again. The password is read from standard input. */
#include <stdio.h>
#include <string.h>

#include <udv.h>

int main(void)
{
    char password[64] = {0};
    if (!fgets(password, sizeof password, stdin))
        return 2;
    password[strcspn(password, "\r\n")] = 0;
    const uint32_t length = (uint32_t)strlen(password);

    uint32_t version = 0;
    if (UDV_InitAPI(&version) != UDV_OK)
        return 3;
    UDV_TokenListEntry entries[4];
    memset(entries, 0, sizeof entries);
    for (int i = 0; i < 4; ++i)
        entries[i].size = sizeof(UDV_TokenListEntry);
    uint32_t count = 4;
    int result = UDV_ListTokens(entries, &count, NULL, NULL, 0);
    printf("list %d count %u\n", result, count);
    if (result != UDV_OK || count == 0)
        return 4;
    const char drive = entries[0].secureLetter;
    printf("secure %c public %c\n", drive, entries[0].publicLetter);
    printf("login %d\n", UDV_Login(drive, password, length));
    uint8_t state = 0;
    uint32_t attempts = 0, maximum = 0;
    int status = UDV_GetStatus(drive, &state, &attempts, &maximum);
    printf("status %d state %u\n", status, state);
    printf("logout %d\n", UDV_Logout(drive, password, length, 0));
    status = UDV_GetStatus(drive, &state, &attempts, &maximum);
    printf("status %d state %u\n", status, state);
    memset(password, 0, sizeof password);
    return UDV_CloseAPI() == UDV_OK ? 0 : 5;
}
