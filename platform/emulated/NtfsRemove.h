#pragma once
// Deleting a file from an NTFS image. ntfs-3g ships no command-line tool that deletes a
// file (ntfscp writes, ntfscat reads, nothing removes), so this one step goes through its
// library, libntfs-3g, which the same package's tools are built on.

#ifdef __cplusplus
extern "C" {
#endif

// Removes the file `name` from the root folder of the NTFS volume in the image file. 0,
// ENOENT when there is no such file, ENOSYS when this build has no libntfs-3g, or another
// errno value. Call it in a child process (see HostDriveFiles): the library is not made for
// untrusted volumes inside a long-running program.
int udv_ntfs_remove(const char* image, const char* name);

#ifdef __cplusplus
}
#endif
