#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "emulator/DeviceStore.h"
#include "tools/vdrive/CreateOptions.h"

// The commands of vdrive. Each prints what it has to say to stdout and throws
// (emulator::StoreError, std::invalid_argument, std::system_error) with a message on failure.
namespace vdrive {

struct FaultOptions {
    std::string action;
    std::uint32_t nth = 1;
    std::string opcode;
    std::uint32_t times = 1;
    std::uint32_t notReadyCommands = 5;
    bool clear = false;
};

void create(emulator::DeviceStore& store, const CreateOptions& options, bool unplugged,
            std::optional<std::uint32_t> failCount, bool passwordFromStdin, const std::string& hint);
void list(const emulator::DeviceStore& store, bool json);
void show(const emulator::DeviceStore& store, const std::string& serial, bool json);
void exportLun(emulator::DeviceStore& store, const std::string& serial, int lun, const std::string& file);
void journal(emulator::DeviceStore& store, const std::string& serial, bool json, bool clear);
void fault(emulator::DeviceStore& store, const std::string& serial, const FaultOptions& options);
// vdrive window open TITLE | list | closed | close ID
void windowOpen(const std::string& root, const std::string& title);
void windowList(const std::string& root, bool json);
void windowClosed(const std::string& root, bool json);
void windowClose(const std::string& root, std::uint64_t id);
void hold(emulator::DeviceStore& store, const std::string& serial, int lun, std::uint32_t seconds);

}  // namespace vdrive
