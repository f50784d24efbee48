/*
 * Ends the program with `status`, through the handler set by SetAppExitHandler when one is
 * installed, else through std::exit.
 */
#include "app/MyAppUtil.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<AppExitHandler> g_exitHandler{nullptr};
}

void AppExit(int status)
{
    if (AppExitHandler handler = g_exitHandler.load(); handler != nullptr) {
        handler(status);
        return;
    }
    std::exit(status);
}

void SetAppExitHandler(AppExitHandler handler)
{
    g_exitHandler.store(handler);
}
