/*
 * Deletes a named file from an NTFS image through libntfs-3g. It mounts the image exclusively,
 * looks the name up from the root directory, refuses directories, deletes the file and unmounts,
 * turning each failure into an errno value. Builds without the library get a stub that returns
 * ENOSYS.
 */
#include "platform/emulated/NtfsRemove.h"

#include <errno.h>
#include <stdlib.h>

#ifdef UDV_HAVE_LIBNTFS3G
/* What the library's headers expect its own build to have found (glibc on Linux). */
#define HAVE_STDINT_H 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_STDARG_H 1
#define HAVE_STDDEF_H 1
#define HAVE_STDIO_H 1
#define HAVE_TIME_H 1
#define HAVE_SYS_STAT_H 1
#define HAVE_SYS_PARAM_H 1
#define HAVE_ENDIAN_H 1
#define HAVE_BYTESWAP_H 1
#define HAVE_CLOCK_GETTIME 1
#include <stdarg.h>
#include <sys/stat.h>
#include <time.h>
#include <ntfs-3g/types.h>
#include <ntfs-3g/volume.h>
#include <ntfs-3g/inode.h>
#include <ntfs-3g/dir.h>
#include <ntfs-3g/logging.h>
#include <ntfs-3g/unistr.h>

int udv_ntfs_remove(const char* image, const char* name)
{
    /* Silences the library's log output, so failures show up only as errno values. */
    ntfs_log_set_handler(ntfs_log_handler_null);
    ntfs_volume* volume = ntfs_mount(image, NTFS_MNT_EXCLUSIVE);
    if (!volume)
        return errno ? errno : EIO;
    int result = 0;
    ntfschar* unicode = NULL;
    const int length = ntfs_mbstoucs(name, &unicode);
    ntfs_inode* root = ntfs_inode_open(volume, FILE_root);
    /* Cleared so that a lookup failing without setting errno reads as ENOENT, not as a stale
       value. */
    errno = 0;
    ntfs_inode* file = root && length > 0 ? ntfs_pathname_to_inode(volume, root, name) : NULL;
    /* The UTF-16 length must fit the u8 passed to ntfs_delete. A file opened even though its name
       is rejected is closed below. */
    if (length <= 0 || length > 255 || !root) {
        result = EINVAL;
    } else if (!file) {
        result = errno == ENOENT || errno == 0 ? ENOENT : errno;
    } else if (file->mrec->flags & MFT_RECORD_IS_DIRECTORY) {
        result = EISDIR;
    } else if (ntfs_delete(volume, name, file, root, unicode, (u8)length) != 0) {
        /* ntfs_delete closes both inodes, whatever it returns. */
        result = errno ? errno : EIO;
        root = NULL;
        file = NULL;
    } else {
        root = NULL;
        file = NULL;
    }
    if (file)
        ntfs_inode_close(file);
    if (root)
        ntfs_inode_close(root);
    free(unicode);
    /* An unmount failure is reported only when nothing failed earlier. */
    if (ntfs_umount(volume, FALSE) != 0 && result == 0)
        result = errno ? errno : EIO;
    return result;
}

#else

int udv_ntfs_remove(const char* image, const char* name)
{
    (void)image;
    (void)name;
    return ENOSYS;
}

#endif
