#include "app/AppState.h"

#include <cstddef>
#include <cstring>

MyAppState g_app{};

void MyAppState::Reset()
{
    // Every field before the two flags is plain data.
    std::memset(static_cast<void*>(this), 0, offsetof(MyAppState, _deviceCheckEnabled));
    _deviceCheckEnabled = false;
    _deviceChanged = 0;
}
