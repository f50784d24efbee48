#pragma once

// Registers the embedded resource tree (:/images, :/lang) once per process. The tree lives
// in a static library, so nothing registers it unless some code asks; every user of the
// tree calls this first. Safe to call from any thread, any number of times.
void InitResources();
