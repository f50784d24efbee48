#include "ui/MyConfigSizeDlg.h"

#include "app/MyAppUtil.h"
#include "sdk/core/DebugLog.h"
#include "ui/DeviceHint.h"
#include "ui/DialogParts.h"
#include "ui/DrivePicture.h"
#include "ui/HintBox.h"
#include "ui/MyResizeProgressThread.h"
#include "ui/PartitionSplit.h"
#include "ui/SdkText.h"
#include "ui/WrongPassword.h"
#include "ui/piImageButton.h"
#include "ui/piImageSlider.h"
#include "ui/piPwdEdit.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMutexLocker>
#include <QProgressBar>

namespace {

// The passwords the SDK takes are at most 16 bytes of printable ASCII.
constexpr int kPasswordLength = 16;
// While the worker runs the timer moves the bar one step every half second up to this value.
constexpr int kTimerProgressLimit = 70;
constexpr int kTimerIntervalMs = 500;

QLabel* NewSizeLabel(QPoint at, QWidget* parent)
{
    QLabel* label = NewLabel(QStringLiteral("100MB"), 8, parent);
    label->setFixedWidth(100);
    label->move(at);
    return label;
}

}  // namespace

MyConfigSizeDlg::MyConfigSizeDlg(QWidget* parent, Qt::WindowFlags flags)
    : piImageDlg(QPixmap(QStringLiteral(":/images/UI_Big_bk.png")), parent, flags),
      _totalMB(0),
      _publicMB(4),
      _miniCap(4),
      _imgBlue(QStringLiteral(":/images/PD_blue.bmp")),
      _imgBlack(QStringLiteral(":/images/PD_black.bmp")),
      _thread(nullptr),
      _timer(this),
      _convertNTFS(false)
{
    _okBtn = NewOkButton(this);
    _okBtn->move(156, 346);
    connect(_okBtn, &piImageButton::OnActive, this, &MyConfigSizeDlg::_OnBtnActive);
    connect(_okBtn, &piImageButton::clicked, this, &MyConfigSizeDlg::_OnOK);

    _cancelBtn = NewCancelButton(this);
    _cancelBtn->move(224, 346);
    connect(_cancelBtn, &piImageButton::OnActive, this, &MyConfigSizeDlg::_OnBtnActive);
    connect(_cancelBtn, &piImageButton::clicked, this, &MyConfigSizeDlg::reject);

    _driveLabel = new QLabel(this);
    _driveLabel->setPixmap(_imgBlue);
    _driveLabel->move(92, 130);

    NewLabel(QObject::tr("Secure"), 8, this)->move(28, 103);
    NewLabel(QObject::tr("Public"), 8, this)->move(342, 103);
    _secureSizeLabel = NewSizeLabel({28, 123}, this);
    _publicSizeLabel = NewSizeLabel({342, 123}, this);

    _slider = new piImageSlider(Qt::Horizontal, this);
    _slider->setFixedWidth(172);
    _slider->setRange(0, PartitionSplit::kSliderSteps);
    _slider->setValue(0);
    _slider->move(160, 101);
    connect(_slider, &piImageSlider::OnActive, this, &MyConfigSizeDlg::_OnBtnActive);
    connect(_slider, &piImageSlider::valueChanged, this, &MyConfigSizeDlg::_OnValueChanged);

    // A two-LUN drive without a password has none to take off before the resize.
    const bool asksPassword = !(g_app._deviceMode == 7 && g_app._havePassword != 1);
    QLabel* caption = NewLabel(QObject::tr("Enter Password"), 8, this);
    caption->move(92, 242);
    caption->setVisible(asksPassword);
    _pwdEdit = new piPwdEdit(this);
    _pwdEdit->setFixedWidth(240);
    _pwdEdit->setMaxLength(kPasswordLength);
    _pwdEdit->move(92, 262);
    _pwdEdit->setVisible(asksPassword);

    _progressBar = new QProgressBar(this);
    _progressBar->setFixedWidth(240);
    _progressBar->setRange(0, 100);
    _progressBar->setValue(0);
    _progressBar->move(92, 292);
    _progressBar->hide();

    connect(&_timer, &QTimer::timeout, this, &MyConfigSizeDlg::_OnTimerSetProgress);
}

MyConfigSizeDlg::~MyConfigSizeDlg()
{
    // reject() and closeEvent keep the dialog open while a worker runs; this is the last guard.
    if (_thread != nullptr) {
        _thread->wait();
        delete _thread;
    }
}

void MyConfigSizeDlg::SetCapacity(int totalMB, int publicMB, int miniCap)
{
    _totalMB = totalMB;
    _publicMB = publicMB;
    _miniCap = miniCap;
    DebugLog("_miniCap %d", miniCap);
    // Moving the slider draws the picture of the nearest split in whole units...
    _slider->setValue(PartitionSplit::SliderStepFor(totalMB, publicMB));
    // ...while the sizes shown are the device's own.
    _totalMB = totalMB;
    _publicMB = publicMB;
    _secureSizeLabel->setText(PartitionSplit::SizeText(totalMB - publicMB));
    _publicSizeLabel->setText(PartitionSplit::SizeText(publicMB));
    // Present sizes below the minimum cannot be kept: the user has to choose new ones.
    if (publicMB < miniCap || totalMB - publicMB < miniCap || totalMB <= 0) {
        _okBtn->hide();
    }
}

void MyConfigSizeDlg::_OnBtnActive(bool active)
{
    SetCanMove(!active);
}

void MyConfigSizeDlg::_OnValueChanged(int value)
{
    if (_totalMB <= 0) {
        // A device without capacity has nothing to split.
        ShowSplit(0, 0);
        _okBtn->hide();
        return;
    }
    const PartitionSplit::Sizes sizes = PartitionSplit::AtSliderStep(_totalMB, value, g_app._unitSize, _miniCap);
    _publicMB = sizes.publicMB;
    ShowSplit(sizes.secureMB, sizes.publicMB);
    _okBtn->show();
}

void MyConfigSizeDlg::ShowSplit(int secureMB, int publicMB)
{
    _secureSizeLabel->setText(PartitionSplit::SizeText(secureMB));
    _publicSizeLabel->setText(PartitionSplit::SizeText(publicMB));
    _driveLabel->setPixmap(SplitDrivePicture(_imgBlue, _imgBlack, secureMB, _totalMB));
}

void MyConfigSizeDlg::_OnOK()
{
    if (g_app._havePassword == 1 && _pwdEdit->text().isEmpty()) {
        ShowHintBox(this, QObject::tr("Please enter password!"));
        return;
    }
    _progressBar->show();
    for (QWidget* control : {static_cast<QWidget*>(_pwdEdit), static_cast<QWidget*>(_okBtn),
                             static_cast<QWidget*>(_cancelBtn), static_cast<QWidget*>(_slider)}) {
        control->setEnabled(false);
    }
    CloseDeviceWindows();

    const SdkText password(_pwdEdit->text());
    // The resize removes the hint with the password; it is put back afterwards.
    const int hintResult = ReadDeviceHint(_hint);
    DebugLog("UDV_GetPassword_Hint[%d] line:[%s][%d]\n", hintResult, "MyConfigSizeDlg::_OnOK", __LINE__);

    if (g_app._havePassword == 1) {
        // Only an unprotected device can be repartitioned.
        const int result = UDV_DisablePassword(g_app._targetDriveDefault, password.data(), password.length());
        DebugLog("UDV_DisablePassword[%d] line:[%s][%d]\n", result, "MyConfigSizeDlg::_OnOK", __LINE__);
        if (result == UDV_ERR_WRONG_PASSWORD) {
            if (WarnOfWrongPassword(this)) {
                accept();
            } else {
                EnableRetry();
            }
            return;
        }
        if (result != UDV_OK) {
            DebugLog("UDV_DisablePassword ERROR!! \n return code = %d\n", result);
            ShowHintBox(this, ResultText(result));
            EnableRetry();
            return;
        }
    }

    _OnSetProgress(10);
    g_app._deviceChanged = 0;
    _thread = new MyResizeProgressThread(this);
    connect(_thread, &MyResizeProgressThread::finished, this, &MyConfigSizeDlg::_OnThreadFinished);
    _thread->_publicMB = _publicMB;
    _thread->_result = 0;
    _timer.start(kTimerIntervalMs);
    _thread->start(QThread::InheritPriority);
}

void MyConfigSizeDlg::EnableRetry()
{
    _pwdEdit->setEnabled(true);
    _okBtn->setEnabled(true);
    _cancelBtn->setEnabled(true);
}

void MyConfigSizeDlg::_OnSetProgress(int p)
{
    DebugLog("MyConfigSizeDlg(%d) %s >> %d\n", p, "MyConfigSizeDlg::_OnSetProgress", __LINE__);
    QMutexLocker lock(&_mutex);
    if (_progressBar->value() < p) {
        _progressBar->setValue(p);
    }
    // The completion runs its steps without returning to the event loop: paint now.
    _progressBar->repaint();
}

void MyConfigSizeDlg::_OnTimerSetProgress()
{
    if (_progressBar->value() >= kTimerProgressLimit) {
        _timer.stop();
        return;
    }
    _OnSetProgress(_progressBar->value() + 1);
}

void MyConfigSizeDlg::reject()
{
    // Cancel, Escape and close requests: ignored while the worker runs.
    if (_thread == nullptr) {
        piImageDlg::reject();
    }
}

void MyConfigSizeDlg::closeEvent(QCloseEvent* event)
{
    if (_thread != nullptr) {
        event->ignore();
        return;
    }
    piImageDlg::closeEvent(event);
}
