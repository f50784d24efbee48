#pragma once
#include <string>

// Reads a secret (a password) without showing it: from the terminal with echo switched off,
// or one line from standard input when that is not a terminal. Never from the command line.
// False when nothing could be read.
bool ReadSecret(const char* prompt, std::string& out);

// Overwrites a secret before its memory is given back.
void WipeSecret(std::string& secret);
