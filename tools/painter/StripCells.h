#pragma once

// Where the normal, hover and pressed looks of each button strip lie: the cell rectangles
// (x, y, width, height) that the dialogs cut the looks from.
struct StripCells {
    const char* path;    // under the resource root, e.g. "images/OK.xpm"
    int xNormal;
    int y;
    int width;
    int height;
    int xHover;
    int xPressed;
};

namespace Cells {
inline constexpr StripCells kOk{"images/OK.xpm", 0, 0, 46, 38, 46, 94};
inline constexpr StripCells kCancel{"images/X.xpm", 0, 0, 44, 38, 44, 88};
inline constexpr StripCells kClose{"images/Close.bmp", 0, 0, 33, 31, 33, 66};
inline constexpr StripCells kSetPassword{"images/Set_Password.bmp", 0, 0, 113, 93, 113, 226};
inline constexpr StripCells kDisablePassword{"images/Disable_Password.bmp", 0, 0, 113, 93, 116, 232};
inline constexpr StripCells kConfigureSize{"images/Setting_Dimension.bmp", 0, 0, 113, 93, 116, 232};
inline constexpr StripCells kLogin{"images/Lock_Unlock.bmp", 0, 0, 154, 72, 154, 308};
inline constexpr StripCells kLogout{"images/Unlock_Lock.bmp", 0, 0, 154, 72, 154, 308};
inline constexpr StripCells kSetting{"images/Note.bmp", 0, 0, 56, 61, 57, 113};
inline constexpr StripCells kHint{"images/Hint.bmp", 0, 0, 56, 61, 57, 113};
inline constexpr StripCells kExit{"images/Exit.bmp", 0, 0, 56, 61, 57, 113};
inline constexpr StripCells kVersion{"images/Version.png", 0, 0, 49, 50, 0, 0};

inline constexpr StripCells kAll[] = {kOk,    kCancel, kClose,   kSetPassword, kDisablePassword, kConfigureSize,
                                      kLogin, kLogout, kSetting, kHint,        kExit,            kVersion};
}  // namespace Cells
