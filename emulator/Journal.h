#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "emulator/ScsiCommand.h"

namespace emulator {

// The commands a device received, one JSON object per line: LUN, command block in hex,
// direction, data length, SCSI status, bytes moved, sense and injected fault when there
// were any. Data bytes are never recorded, so neither a password nor a hint can end up in it.
// The line of one command, keys in alphabetical order, ending in a newline; written to the
// journal with one write so that it lands whole.
std::string journalLine(const ScsiCommand& command, const ScsiReply& reply);

// Every entry as a JSON array, oldest first. A torn last line (a writer killed while
// appending) is skipped. An absent journal is empty.
nlohmann::json readJournal(const std::string& path);

// Empties the journal.
void clearJournal(const std::string& path);

}  // namespace emulator
