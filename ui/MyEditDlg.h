#pragma once

#include "ui/piImageDlg.h"

#include <QPixmap>

class QLabel;

// The settings window: the drive split into its secure and public parts with their sizes,
// and the actions set or change password, disable password and configure size. Callers run
// UpdateCapacity() once before exec(); exec() gives 1 when an action changed the device
// (g_app._deviceChanged set), 0 when the user closed it.
class MyEditDlg : public piImageDlg {
    Q_OBJECT
public:
    explicit MyEditDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Size texts and drive picture from g_app._deviceInfo.
    void UpdateCapacity();

    QLabel* _publicSizeLabel;
    QLabel* _secureSizeLabel;
    QLabel* _driveLabel;
    QPixmap _imgBlue;    // the drive in the public colour
    QPixmap _imgBlack;   // the drive in the secure colour

public slots:
    void _OnBtnActive(bool active);
    void _OnEditPwd();
    void _OnConfigSize();
    void _OnDisablePwd();
};
