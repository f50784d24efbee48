#include "app/Startup.h"

#include "app/DispatchLoop.h"
#include "app/MyAppUtil.h"
#include "app/ProgramLocation.h"
#include "app/piSingleApplication.h"
#include "resources/Catalog.h"
#include "sdk/core/DebugLog.h"
#include "ui/MyHintDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QTranslator>

#include <cstring>

namespace {

constexpr char kDefaultInstanceKey[] = "1b4bacd6-5365-26d5-f4d7-6775687f3c91";
constexpr char kApVersion[] = "v1.0.1.0";

void CopyInto(char* field, std::size_t size, const QByteArray& text)
{
    const std::size_t n = std::min<std::size_t>(size - 1, static_cast<std::size_t>(text.size()));
    std::memcpy(field, text.constData(), n);
    field[n] = '\0';
}

// Shows a message without a modal loop and runs the application until it is closed.
int ShowAndRun(const QString& text)
{
    MyHintDlg box(false, nullptr);
    box._msgLabel->setText(text);
    box.show();
    return QApplication::exec();
}

// Where the program file is: argv[0] when it carries a folder, else the file the system
// started.
QFileInfo ProgramFile(const char* argv0)
{
    const QString given = QString::fromLocal8Bit(argv0 != nullptr ? argv0 : "");
    if (given.contains(QLatin1Char('/'))) {
        return QFileInfo(given);
    }
    return QFileInfo(QCoreApplication::applicationFilePath());
}

// Copies the program into the per-user backup folder and starts the copy in its place.
// Returns true when the process is to end (relaunched, or the copy failed and its
// message was shown: `status` then holds what main returns); false to go on in place.
bool CopyAndRelaunch(char** argv, int& status)
{
    DebugLog("QDesktopServices::storageLocation\n");
    const char letter = ProgramDriveLetter();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                           QLatin1Char('/') + (letter != 0 ? QString(QChar::fromLatin1(letter)) : QStringLiteral("local"));
    DebugLog("copy file to user application backup dir\n");
    DebugLog("backup>>[%s]\n", folder.toLocal8Bit().constData());
    if (!QDir().mkpath(folder)) {
        return false;
    }
    const QString target = folder + QLatin1Char('/') + QString::fromLocal8Bit(g_app.appFile);
    const bool copied = CopyAppToFolder(folder.toLocal8Bit());
    DebugLog("copy it>>[%d]\n", copied ? 1 : 0);
    if (!copied) {
        status = ShowAndRun(QObject::tr("Locker Application already running"));
        // The process ends here: the SDK goes with it, closed as on every other way out.
        UDV_CloseAPI();
        return true;
    }
    const QFileInfo copy(target);
    DebugLog("close self and start-->[%s]\n", copy.absoluteFilePath().toLocal8Bit().constData());
    const QStringList arguments{QString::fromLocal8Bit(g_app._serial), QString::fromLocal8Bit(argv[0]),
                                QString::fromLocal8Bit(argv[1] != nullptr ? argv[1] : "")};
    DebugLog("%s\n", arguments.join(QStringLiteral(" ; ")).toLocal8Bit().constData());
    DebugLog("process.startDetached[%s]\n", copy.absoluteFilePath().toLocal8Bit().constData());
    QProcess::startDetached(copy.absoluteFilePath(), arguments, copy.absolutePath());
    DebugLog("leave");
    const int closed = UDV_CloseAPI();
    DebugLog("UDV_CloseAPI[%d] line:[%s][%d]\n", closed, __func__, __LINE__);
    EnumDriveWindows(letter);
    AppExit(0);
    status = 0;
    return true;
}

// Waits for the device, selects it and fills the application state. The last selection's
// outcome; `failed` holds the failing call's result code.
int PrepareDevice(int& failed)
{
    std::uint32_t ready = 0;
    UDV_isReady_HIDmode(&ready);
    std::uint32_t hid = 0;
    if (const int r = UDV_isHID(&hid); r != 0) {
        DebugLog("UDV_isHID ERROR!! \n return code = 0x%02x\n", r);
    }
    DebugLog("_deviceCheckEnabled  %d\n", g_app._deviceCheckEnabled ? 1 : 0);
    DebugLog("_UpdateDevice line:[%s][%d]\n", __func__, __LINE__);
    int outcome = _UpdateDevice(&failed);
    DebugLog("_UpdateDevice[%d]\n", outcome);
    DebugLog("_deviceCheckEnabled  %d\n", g_app._deviceCheckEnabled ? 1 : 0);
    if (hid == 0) {
        return outcome;
    }

    // HID mode: the drive re-enumerates as a HID device first; wait for it.
    DebugLog("non - Administrator \n");
    for (int pass = 0; pass < 100; ++pass) {
        DebugLog(" Sleep 5 sec \n");
        AppSleep(5000);
        ready = 0;
        if (const int r = UDV_isReady_HIDmode(&ready); r != 0) {
            DebugLog("UDV_isReady_HIDmode ERROR!! \n return code = 0x%02x\n", r);
        }
        if (ready != 0) {
            DebugLog("#%d : HID mode is ready! \n", pass);
            break;
        }
        DebugLog("#%d : HID mode is not ready! \n", pass);
    }
    outcome = _UpdateDevice(&failed);
    DebugLog("_UpdateDevice[%d]\n", outcome);
    for (int retry = 0; retry < 50 && outcome != 0; ++retry) {
        outcome = _UpdateDevice(&failed);
        DebugLog("_UpdateDevice[%d]\n", outcome);
    }
    return outcome;
}

void ShowSelectionFailure(int outcome, int failed)
{
    QString text;
    switch (outcome) {
    case 1:
        text = QObject::tr("Device not found");
        break;
    case 2:
        DebugLog("UDV_GetDeviceInfo ERROR!! \n return code = %d\n", failed);
        text = ResultText(failed);
        break;
    case 3:
        DebugLog("UDV_GetUnitSize ERROR!! \n return code = %d\n", failed);
        text = ResultText(failed);
        break;
    default:
        DebugLog("UDV_GetWriteProtect ERROR!! \n return code = %d\n", failed);
        text = ResultText(failed);
        break;
    }
    MyHintDlg box(false, nullptr);
    box._msgLabel->setText(text);
    box.exec();
}

}  // namespace

int LockerMain(int argc, char** argv)
{
    g_app.Reset();

    // The word "debug" anywhere is discounted once; the vector itself stays as it is.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "debug") == 0) {
            --argc;
            break;
        }
    }
    if (argc >= 2) {
        CopyInto(g_app._serial, sizeof g_app._serial, QByteArray(argv[1]));
        DebugLog("serial[%s]\n", g_app._serial);
    }
    const QByteArray key = g_app._serial[0] != '\0' ? QByteArray(argv[1]) : QByteArray(kDefaultInstanceKey);

    piSingleApplication app(argc, argv, key.constData());
    // The backup folder is named after the program, whatever its file is called.
    QCoreApplication::setApplicationName(QStringLiteral("corvane-lock"));

    QTranslator translator;
    LoadCatalog(translator, QLocale().name());
    DebugLog("%s", QLocale().name().toLocal8Bit().constData());

    DebugLog("Tessmor-->build version time [%s %s]\n", __DATE__, __TIME__);
    DebugLog("argv[0]-->[%s]\n", argv[0]);
    DebugLog("argv[1]-->[%s]\n", argv[1] != nullptr ? argv[1] : "(null)");
    DebugLog("argc-->[%d]\n", argc);

    const QFileInfo program = ProgramFile(argv[0]);
    CopyInto(g_app.appFilePath, sizeof g_app.appFilePath, program.absolutePath().toLocal8Bit());
    CopyInto(g_app.appFile, sizeof g_app.appFile, program.fileName().toLocal8Bit());
    DebugLog("appFilePath[%s]\n", g_app.appFilePath);
    DebugLog("appFile[%s]\n", g_app.appFile);

    g_app._iApSize = _GetAppSize();
    DebugLog("_iApSize %d", g_app._iApSize);

    g_app._deviceCheckEnabled = false;
    QCoreApplication::installTranslator(&translator);

    if (!app.IsFirstInstance()) {
        return ShowAndRun(QObject::tr("Locker Application already running"));
    }

    const int init = UDV_InitAPI(&g_app._sdkVersion);
    DebugLog("UDV_InitAPI[%d] line:[%s][%d]\n", init, __func__, __LINE__);
    CopyInto(g_app._apVersion, sizeof g_app._apVersion, QByteArray(kApVersion));
    if (init != 0) {
        DebugLog("UDV_InitAPI ERROR!! \n return code = %d\n", init);
        return ShowAndRun(ResultText(init));
    }

    if (argc == 1) {
        int status = 0;
        if (CopyAndRelaunch(argv, status)) {
            return status;
        }
    }

    int failed = 0;
    const int outcome = PrepareDevice(failed);
    g_app._deviceCheckEnabled = true;
    DebugLog("_deviceCheckEnabled  %d\n", 1);

    // The windows run inside the application's event loop, so that quitting it (a removed
    // device, a failed resize) ends every window that is open, and any later one at once.
    QTimer::singleShot(0, &app, [outcome, failed] {
        if (outcome == 0) {
            RunDispatchLoop();
        } else {
            ShowSelectionFailure(outcome, failed);
        }
        QCoreApplication::exit(0);
    });
    QApplication::exec();

    const int closed = UDV_CloseAPI();
    DebugLog("UDV_CloseAPI[%d] line:[%s][%d]\n", closed, __func__, __LINE__);
    return 0;
}
