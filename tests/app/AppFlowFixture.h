#pragma once
// The program run in this process against stand-in drives on a virtual clock, with its own
// runtime folder (single-instance locks), data folder (backup copy) and program file.

#include "emulator/PasswordHash.h"
#include "tests/app/AppDriver.h"
#include "tests/support/StandInFixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <string>

class AppFlowFixture : public StandInFixture {
protected:
    explicit AppFlowFixture(bool administrator = true) : StandInFixture(administrator)
    {
        QDir root(_home.path());
        root.mkpath(QStringLiteral("run"));
        root.mkpath(QStringLiteral("data"));
        root.mkpath(QStringLiteral("bin"));
        QFile::setPermissions(root.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(QStringLiteral("run"))).constData(), 1);
        ::setenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))).constData(), 1);
        // The program file: a script that records the arguments it was started with, so a
        // relaunched copy can be seen.
        program = QFile::encodeName(root.filePath(QStringLiteral("bin/corvane-lock"))).toStdString();
        QFile file(QString::fromStdString(program));
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\nprintf '[%s]\\n' \"$@\" > \"$0.args\"\n");
        file.write(QByteArray(2 * 1024 * 1024, '#'));   // a program of 2 MB
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    // A drive of `type` with a password (empty: none), its hint and wrong-entry count.
    std::string MakeDrive(const std::string& serial, std::uint8_t type = 7, const std::string& password = {},
                          const std::string& hint = {}, std::uint8_t failCount = 0, std::uint32_t totalMiB = 64)
    {
        emulator::DeviceConfig config = smallDrive(type, serial);
        config.totalSectors = totalMiB * 2048;
        std::string hash;
        if (!password.empty()) {
            hash = *emulator::hashPassword(
                std::span(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()), config.hashCost);
        }
        return store().create(config, true, [&](emulator::ControllerState& s) {
            s.failCount = failCount;
            if (!hash.empty()) {
                s.passwordHash = hash;
                std::copy(hint.begin(), hint.end(), s.hint.begin());
                s.security = emulator::kStateLocked;
            }
        });
    }

    emulator::ControllerState State(const std::string& serial) { return store().get(serial).state; }

    // Whether the drive has a password and it is `password`.
    bool HasPassword(const std::string& serial, const std::string& password)
    {
        const emulator::ControllerState s = State(serial);
        return s.passwordSet() &&
               emulator::verifyPassword(s.passwordHash, std::span(reinterpret_cast<const std::uint8_t*>(password.data()),
                                                                  password.size()));
    }
    // The drive's hint, up to its first zero byte.
    std::string Hint(const std::string& serial)
    {
        const auto hint = State(serial).hint;
        return std::string(reinterpret_cast<const char*>(hint.data()),
                           std::find(hint.begin(), hint.end(), 0) - hint.begin());
    }

    QString BackupFolder() const { return _home.filePath(QStringLiteral("data/corvane-lock/local")); }

    std::string program;

private:
    QTemporaryDir _home;
};

// How a run went, for failure messages.
inline std::string Describe(const AppRun& run)
{
    std::string text = "status " + std::to_string(run.status) + ", exit " + std::to_string(run.exitStatus) + "\n";
    for (const SeenWindow& w : run.seen) {
        text += "  " + w.window + " \"" + w.text.toStdString() + "\"\n";
    }
    for (const QString& p : run.problems) {
        text += "  problem: " + p.toStdString() + "\n";
    }
    return text;
}
