/*
 * Handles the wrong-password path and the default password. DefaultPassword and
 * DefaultPasswordLine give the value a reset writes and its translated line. _DoPasswordWarning
 * reads the attempt counts, then warns, counts or resets, and shows one hint.
 */
#include "app/MyAppUtil.h"
#include "sdk/core/DebugLog.h"
#include "sdk/device/DefaultPassword.h"
#include "ui/MyHintDlg.h"

#include <QLabel>
#include <QObject>

#include <cassert>

QByteArray DefaultPassword()
{
    // The bytes come from the build's constants with their given length, so a zero byte does not
    // cut the value short.
    return QByteArray(kDefaultPassword, static_cast<int>(kDefaultPasswordLength));
}

QString DefaultPasswordLine()
{
    // The catalog key carries the factory value; the line shows the value that is set.
    QString line = QObject::tr("Default password: 9748");
    // Every "9748" in the translated text becomes the configured value.
    return line.replace(QStringLiteral("9748"), QString::fromLocal8Bit(DefaultPassword()));
}

int _DoPasswordWarning(QWidget* parent)
{
    assert(1 == g_app._havePassword);
    std::uint8_t state = 0;
    std::uint32_t count = 0;
    std::uint32_t maximum = 0;
    const int r = UDV_GetStatus(g_app._targetDriveDefault, &state, &count, &maximum);
    DebugLog("UDV_GetStatus[%d] line:[%s][%d]\n", r, __func__, __LINE__);

    QString text = QObject::tr("Password error please try again. Error time:") + QString::number(count) +
                   QLatin1Char('/') + QString::number(maximum);
    // Computed in 64 bits, so a count above the maximum cannot wrap around. Example: 4 of 5 gives
    // 1 and adds the warning.
    if (static_cast<std::int64_t>(maximum) - static_cast<std::int64_t>(count) == 1) {
        text += QLatin1Char('\n') + QObject::tr("If next password fails, the disk will be formatted.");
    } else if (r == 0 && count == maximum) {
        bool defaultPasswordSet = false;
        if (_DoDeviceReset(parent, &defaultPasswordSet) != 0) {
            return 1;
        }
        // The finish message replaces the count text.
        text = QObject::tr("Device reset finished!");
        if (defaultPasswordSet) {
            text += QStringLiteral("\n\n") + DefaultPasswordLine();
        }
    }
    MyHintDlg box(false, parent);
    box._msgLabel->setText(text);
    box.exec();
    return 0;
}
