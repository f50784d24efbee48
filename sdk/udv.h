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

#ifdef __cplusplus
}
#endif

#endif /* UDV_H */
