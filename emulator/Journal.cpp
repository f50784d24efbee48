#include "emulator/Journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace emulator {
namespace {

std::string hex(std::span<const std::uint8_t> bytes)
{
    std::string out;
    char two[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(two, sizeof two, i ? " %02x" : "%02x", bytes[i]);
        out += two;
    }
    return out;
}

const char* directionName(DataDirection d)
{
    switch (d) {
    case DataDirection::ToDevice: return "out";
    case DataDirection::FromDevice: return "in";
    case DataDirection::None: return "none";
    }
    return "?";
}

}  // namespace

void appendJournal(const std::string& path, const ScsiCommand& command, const ScsiReply& reply)
{
    nlohmann::json entry{
        {"lun", command.lun},
        {"cdb", hex(command.cdb)},
        {"direction", directionName(command.direction)},
        {"length", command.data.size()},
        {"status", reply.status},
        {"bytes", reply.bytes},
    };
    if (command.viaHid)
        entry["via"] = "hid";
    if (reply.status == kStatusCheckCondition) {
        char text[12];
        std::snprintf(text, sizeof text, "%02x/%02x/%02x", reply.sense.key, reply.sense.asc, reply.sense.ascq);
        entry["sense"] = text;
    }
    if (reply.transport == TransportFault::IoError)
        entry["transport"] = "io-error";
    else if (reply.transport == TransportFault::Unplugged)
        entry["transport"] = "unplugged";
    if (reply.fault)
        entry["fault"] = reply.fault;

    const std::string line = entry.dump() + "\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open journal " + path);
    // One write per line: with O_APPEND the line lands whole after the others.
    const ssize_t n = ::write(fd, line.data(), line.size());
    const int error = errno;
    ::close(fd);
    if (n != static_cast<ssize_t>(line.size()))
        throw std::system_error(error, std::generic_category(), "cannot append to journal " + path);
}

nlohmann::json readJournal(const std::string& path)
{
    nlohmann::json entries = nlohmann::json::array();
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto entry = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (!entry.is_discarded() && entry.is_object())
            entries.push_back(std::move(entry));
    }
    return entries;
}

void clearJournal(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot clear journal " + path);
    ::close(fd);
}

}  // namespace emulator
