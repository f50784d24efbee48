#pragma once

#include "ui/piImageDlg.h"

#include <QMutex>
#include <QPixmap>
#include <QString>
#include <QTimer>

class MyResizeProgressThread;
class QLabel;
class SdkText;
class QProgressBar;
class piImageButton;
class piImageSlider;
class piPwdEdit;

// Chooses how the drive's capacity splits between the public and the secure partition and
// repartitions it: the password comes off, a worker resizes while the bar advances, then the
// password and hint go back, NTFS is offered and the program is copied onto the new drives.
// Run SetCapacity() before exec(). exec() gives 1 when the device changed (resize done, or a
// reset after a wrong password), 0 when the user cancelled. While the worker runs the dialog
// ignores close requests and Escape, so it is never destroyed with the worker alive.
class MyConfigSizeDlg : public piImageDlg {
    Q_OBJECT
public:
    explicit MyConfigSizeDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~MyConfigSizeDlg() override;

    // The device's total and public size and the smallest size either partition may have.
    void SetCapacity(int totalMB, int publicMB, int miniCap);
    // The steps after a successful resize; 0 when all succeeded, 1 after a failure's message.
    int _OnAfterResize();

    int _totalMB;
    int _publicMB;   // the chosen public size; the secure size is the rest
    int _miniCap;
    QLabel* _publicSizeLabel;
    QLabel* _secureSizeLabel;
    piImageSlider* _slider;
    piPwdEdit* _pwdEdit;
    QProgressBar* _progressBar;
    QLabel* _driveLabel;
    QPixmap _imgBlue;
    QPixmap _imgBlack;
    piImageButton* _okBtn;
    piImageButton* _cancelBtn;
    MyResizeProgressThread* _thread;   // the running worker, or null
    QMutex _mutex;                     // guards changes of the bar's value
    QTimer _timer;                     // advances the bar while the worker runs
    QString _hint;                     // the device's hint, read before the resize
    bool _convertNTFS;

public slots:
    void _OnBtnActive(bool active);
    void _OnOK();
    void _OnValueChanged(int value);
    void _OnSetProgress(int p);
    void _OnThreadFinished();
    void _OnTimerSetProgress();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Shows the chosen sizes and the split picture.
    void ShowSplit(int secureMB, int publicMB);
    // Password, OK and Cancel usable again after a failed step; the slider stays off.
    void EnableRetry();
    // The completion by device mode, after the common start of _OnAfterResize.
    int AfterResizeTwoLun(const SdkText& password, const SdkText& hint);
    int AfterResizeShared(const SdkText& password, const SdkText& hint);
    // Puts the password and the hint back on the device after the resize removed them.
    int RestorePassword(const SdkText& password, const SdkText& hint);
};
