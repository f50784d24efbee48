#pragma once
#include <string>

// The message a user reads for an SDK result code.
std::string ResultText(int code);
