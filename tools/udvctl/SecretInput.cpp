/*
 * Reads a password line with terminal echo switched off and restored afterwards, and wipes secrets
 * in place.
 */
#include "tools/udvctl/SecretInput.h"

#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

bool ReadSecret(const char* prompt, std::string& out)
{
    out.clear();
    // Prompt and echo handling only apply to a terminal; piped input is read as one plain line.
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "%s", prompt);
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Only ECHO is cleared, so canonical mode stays on and getline still gets a whole line.
        // TCSAFLUSH also drops input typed ahead.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool got = static_cast<bool>(std::getline(std::cin, out));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fprintf(stderr, "\n");
    }
    // Drops a carriage return left by CRLF input.
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    return got;
}

void WipeSecret(std::string& secret)
{
    // explicit_bzero is not removed by the optimiser the way a memset just before clear() could
    // be.
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}
