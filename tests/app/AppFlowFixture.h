#pragma once
// The program run in this process against stand-in drives on a virtual clock, with its own
// runtime folder (single-instance locks), data folder (backup copy) and program file.

#include "emulator/PasswordHash.h"
#include "tests/app/AppDriver.h"
#include "tests/support/LunTools.h"
#include "tests/support/StandInFixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "sdk/udv.h"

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

    // The file `name` in the root of a LUN's file system (FAT or NTFS), read with the real
    // tools from the LUN as the host reads it; empty when it is not there.
    std::string FileOnLun(const std::string& serial, std::uint8_t lun, const std::string& name,
                          std::string* fileSystem = nullptr)
    {
        const std::string folder = _home.filePath(QStringLiteral("lun")).toStdString();
        const std::string part = luntools::exportPartition(store(), serial, lun, folder);
        const std::string out = folder + "/file";
        char oem[11] = {};
        std::ifstream(part, std::ios::binary).read(oem, sizeof oem);
        const bool ntfs = std::string(oem + 3, 8) == "NTFS    ";
        if (fileSystem != nullptr) {
            *fileSystem = ntfs ? "NTFS" : "FAT";
        }
        const auto run = ntfs ? luntools::sh("ntfscat " + part + " " + name + " > " + out)
                              : luntools::sh("mcopy -n -i " + part + " ::" + name + " " + out);
        std::string bytes = run.exitCode == 0 ? luntools::readFile(out) : std::string();
        std::filesystem::remove_all(folder);
        return bytes;
    }
    // The NTFS volume label of a LUN's first partition.
    std::string NtfsLabel(const std::string& serial, std::uint8_t lun)
    {
        const std::string folder = _home.filePath(QStringLiteral("lun")).toStdString();
        const std::string part = luntools::exportPartition(store(), serial, lun, folder);
        std::string label = luntools::sh("ntfslabel " + part).out;
        std::filesystem::remove_all(folder);
        while (!label.empty() && (label.back() == '\n' || label.back() == ' ')) {
            label.pop_back();
        }
        return label;
    }
    // Runs `look` while the secure area of the drive behind `letter` is logged in with
    // `password` through the SDK, then logs it out again.
    template <typename Look>
    auto WhileOpen(char letter, const std::string& password, Look look)
    {
        std::uint32_t version = 0;
        UDV_InitAPI(&version);
        UDV_TokenListEntry entries[16] = {};
        for (auto& e : entries) {
            e.size = sizeof e;
        }
        std::uint32_t count = 16;
        UDV_ListTokens(entries, &count, nullptr, nullptr, 0);
        const auto length = static_cast<std::uint32_t>(password.size());
        EXPECT_EQ(UDV_Login(letter, password.data(), length), 0);
        auto result = look();
        UDV_Logout(letter, password.data(), length, 0);
        UDV_CloseAPI();
        return result;
    }
    std::string ProgramBytes() const { return luntools::readFile(program); }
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
