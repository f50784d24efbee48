/* Corvane Lock device SDK: the flat UDV_ interface.
 *
 * Every operation returns an int result code, 0 on success. Usable from C and C++.
 * Operations are synchronous and not reentrant: do not run two at the same time. */
#ifndef UDV_H
#define UDV_H

#include <stdint.h>

#if defined(UDV_BUILDING_SDK)
#define UDV_API __attribute__((visibility("default")))
#else
#define UDV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Version number handed out by UDV_InitAPI. */
#define UDV_SDK_VERSION 0x20161129u

/* Result codes. */
enum {
    UDV_OK = 0,
    UDV_ERR_VERSION_PROBE = 1,      /* the system version could not be read */
    UDV_ERR_HINT_READ = 2,          /* the hint could not be read */
    UDV_ERR_DRIVE_NOT_FOUND = 19,   /* no device, or no HID path for it */
    UDV_ERR_PARAMETER = 20,         /* an argument is out of range */
    UDV_ERR_DRIVE_INFO = 21,        /* a page, the status, the capacity or the header could not be read */
    UDV_ERR_SIZES = 22,             /* the device's pages give sizes that do not add up */
    UDV_ERR_CAPACITY = 23,          /* the sector total could not be read */
    UDV_ERR_DEVICE = 34,            /* unknown letter, unsupported device or missing LUN */
    UDV_ERR_PASSWORD_EXISTS = 49,
    UDV_ERR_DEVICE_IN_USE = 50,     /* a volume could not be opened, locked or dismounted */
    UDV_ERR_LOGOUT = 51,
    UDV_ERR_SET_PASSWORD = 52,
    UDV_ERR_NO_PASSWORD = 53,
    UDV_ERR_ALREADY_LOGGED_IN = 54,
    UDV_ERR_ALREADY_LOGGED_OUT = 55,
    UDV_ERR_WRONG_PASSWORD = 56,
    UDV_ERR_ATTEMPTS_EXHAUSTED = 57,
    UDV_ERR_LOGIN = 58,
    UDV_ERR_CHANGE_PASSWORD = 59,
    UDV_ERR_NOT_INITIALISED = 75,
    UDV_ERR_ALREADY_INITIALISED = 76,
    UDV_ERR_ALREADY_CLOSED = 77,
    UDV_ERR_SET_PARTITION = 78,
    UDV_ERR_ERASE_PARTITION = 81,
    UDV_ERR_WRITE_PROTECTED = 84,
    UDV_ERR_HARDWARE = 85,
    UDV_ERR_DEVICE_UNREADY = 93,
    UDV_ERR_NOT_MOUNTED = 101
};


#pragma pack(push, 1)

/* One listed device, as UDV_ListTokens hands it out. The caller sets size to 19 and zeroes
 * the rest of every entry it supplies. */
typedef struct UDV_TokenListEntry {
    uint32_t size;           /* must be 19 */
    char driveLetters[8];    /* by LUN index; only the first count are written */
    uint32_t count;          /* number of LUNs */
    char publicLetter;       /* written only when the device has a public LUN */
    char apLetter;           /* written only when the device has an AP LUN */
    char secureLetter;       /* written only when the device has a secure LUN */
} UDV_TokenListEntry;

/* What UDV_GetDeviceInfo reports. The caller zeroes it and sets size to 299; sizes are in
 * 512-byte sectors. Fields named spare* are never written. */
typedef struct UDV_DeviceInfo {
    uint32_t size;              /* must be 299 */
    char vendorId[5];           /* "%02X%02X" */
    char productId[5];          /* "%02X%02X" */
    char serialNumber[129];
    char manufacturer[24];
    uint8_t spare167;
    char product[24];
    uint8_t spare192;
    uint32_t identity176;
    uint32_t identity180;
    uint8_t spare201;
    uint8_t identity156[16];
    uint8_t spare218;
    uint8_t identity184[4];
    uint8_t spare223;
    char firmwareVersion[8];    /* "%02X.%02X.%02X", no terminator */
    uint8_t spare232;
    uint32_t publicSectors;
    uint32_t apSectors;
    uint32_t secureSectors;
    uint32_t reservedSectors;
    uint32_t zero249;
    uint32_t deviceType;        /* the device mode: 7 two LUNs, 8 one shared LUN, ... */
    uint32_t controllerCode;
    uint32_t passwordSet;       /* 1 when a password is set */
    uint32_t loggedIn;          /* 1 when the secure area is open */
    uint32_t maxAttempts;       /* always 6 */
    uint32_t attempts;          /* wrong passwords so far, when a password is set */
    uint32_t zero277;
    uint8_t spare281[4];
    uint32_t zero285;
    uint32_t zero289;
    uint32_t zero293;
    uint16_t deviceCode;
} UDV_DeviceInfo;

#pragma pack(pop)

/* Maximum number of wrong passwords before the device must be reset. */
#define UDV_MAX_ATTEMPTS 6

/* UDV_ListTokens lists at most this many devices: entries enough for all of them never
 * answer UDV_ERR_PARAMETER for want of room. */
#define UDV_MAX_DEVICES 32

/* Lifecycle. UDV_InitAPI writes UDV_SDK_VERSION to *version. */
UDV_API int UDV_InitAPI(uint32_t *version);
UDV_API int UDV_CloseAPI(void);

/* Listing and information. */
UDV_API int UDV_ListTokens(UDV_TokenListEntry *entries, uint32_t *count, const uint32_t *vendorIds,
                           const uint32_t *productIds, uint32_t n);
UDV_API int UDV_GetDeviceInfo(char drive, UDV_DeviceInfo *info);
UDV_API int UDV_GetUnitSize(char drive, uint32_t *unitSectors);
UDV_API int UDV_GetWriteProtect(char drive, uint8_t *flag);
UDV_API int UDV_isHID(uint32_t *flag);
UDV_API int UDV_isReady_HIDmode(uint32_t *flag);

/* Password operations. Passwords are 1 to 16 bytes from 0x21 to 0x7E, hints at most 32 bytes;
 * texts are passed with their byte length and no terminator. */
UDV_API int UDV_Login(char drive, const char *password, uint32_t length);
UDV_API int UDV_Logout(char drive, const char *password, uint32_t length, uint32_t keepVolume);
UDV_API int UDV_Support_Logout_NonPW(char drive, uint8_t *flag);
UDV_API int UDV_SetPassword_Hint(char drive, const char *password, uint32_t length, const char *hint,
                                 uint32_t hintLength, uint32_t erase, const char *volumeLabel, uint32_t format);
UDV_API int UDV_ChangePassword_Hint(char drive, const char *oldPassword, uint32_t oldLength,
                                    const char *newPassword, uint32_t newLength, const char *hint,
                                    uint32_t hintLength);
UDV_API int UDV_DisablePassword(char drive, const char *password, uint32_t length);
UDV_API int UDV_GetPassword_Hint(char drive, char *buffer, uint32_t length);
UDV_API int UDV_GetStatus(char drive, uint8_t *state, uint32_t *attempts, uint32_t *maximum);

/* Partition resize (device modes 7 and 8; the device must have no password; both partitions
 * are wiped and, with format 1, formatted with the labels) and device reset (erases the
 * password; mode 1 also formats the secure partition with the label). Both take many seconds. */
UDV_API int UDV_ResizePublicPartition(char drive, uint32_t publicSectors, const char *publicLabel,
                                      const char *secureLabel, uint32_t format);
UDV_API int UDV_ResetPassword(char drive, const char *volumeLabel, uint32_t mode);

/* The SDK's trace (what it does, step by step; never a password or a hint): where it goes.
 * Standard output by default, with the system log for the application's own trace. The
 * callback gets each piece of text as written (no newline added) and the context it was
 * given; it may be called from any thread that calls the SDK. Needs no UDV_InitAPI.
 * 0, or UDV_ERR_PARAMETER for an unknown route or the callback route without a callback. */
enum {
    UDV_TRACE_STDOUT = 0,
    UDV_TRACE_STDERR = 1,
    UDV_TRACE_CALLBACK = 2,
    UDV_TRACE_OFF = 3
};
typedef void (*UDV_TraceCallback)(const char *text, void *context);
UDV_API int UDV_SetTrace(uint32_t route, UDV_TraceCallback callback, void *context);

/* Whether the drive carries a mounted file system; writes where it can be reached to path.
 * 0, or UDV_ERR_NOT_MOUNTED. Needs no UDV_InitAPI. */
UDV_API int CheckMountPath(char drive, char *path, uint32_t pathSize);

#ifdef __cplusplus
}
#endif

#endif /* UDV_H */
