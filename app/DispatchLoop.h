#pragma once

// Shows one top-level dialog after another, chosen from the managed device's state, until a
// dialog is rejected or a reset fails.
void RunDispatchLoop();
