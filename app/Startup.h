#pragma once

// The program from its command line to its shutdown: single instance, catalog, SDK,
// copy and relaunch when started without arguments, device readiness and selection, then
// the dispatch loop. Returns the process's exit status.
int LockerMain(int argc, char** argv);
