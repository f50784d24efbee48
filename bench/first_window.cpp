// Time from the program's start to its first window, and its peak memory, on the default
// stand-in drive (type 7, 256 MiB, no password), beside `udvctl list` doing the same SDK work
// without a window.
//   bench_first_window [RUNS]        (default 15)
// Each run is a fresh process on real time and the offscreen Qt platform. A run of the
// program closes its first window as soon as it is up (bench_first_window --child SERIAL).
#include "app/Startup.h"
#include "bench/ProcessRun.h"
#include "emulator/DeviceConfig.h"
#include "emulator/DeviceStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using bench::NowNs;
using bench::Print;
using bench::Run;
using bench::Spawn;

int g_reportFd = -1;

// Watches for the first window; reports the instant it is shown and closes it.
void WatchFirstWindow()
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer] {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr || !window->isVisible()) {
            return;
        }
        const std::uint64_t shown = NowNs();
        (void)::write(g_reportFd, &shown, sizeof shown);
        timer->stop();
        QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
    });
    timer->start(0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--child") {
        g_reportFd = std::atoi(std::getenv("BENCH_REPORT_FD"));
        qAddPreRoutine(&WatchFirstWindow);
        char* args[] = {argv[0], argv[2], nullptr};
        return LockerMain(2, args);
    }
    const int runs = argc >= 2 ? std::atoi(argv[1]) : 15;

    // The default stand-in drive in a state directory of its own.
    char pattern[] = "/tmp/bench-first-window-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    emulator::DeviceStore store(dir);
    emulator::DeviceConfig config;
    config.type = 7;
    config.unitSectors = 8192;
    config.extraSectors = 8192;
    config.totalSectors = 256 * 2048;
    config.publicSectors = 124 * 2048;
    const std::string serial = store.create(config, true);
    ::setenv("UDV_EMULATOR_DIR", dir.c_str(), 1);
    ::setenv("UDV_PLATFORM", "emulated", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("UDV_EMULATOR_CLOCK");
    char runtime[] = "/tmp/bench-runtime-XXXXXX";
    ::setenv("XDG_RUNTIME_DIR", ::mkdtemp(runtime), 1);

    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string udvctl = (std::filesystem::path(self).parent_path() / "../tools/udvctl").string();
    std::vector<Run> app, cli;
    for (int i = 0; i < runs; ++i) {
        app.push_back(Spawn({self, "--child", serial}, true));
        cli.push_back(Spawn({udvctl, "list"}, false));
    }
    std::printf("| Process | median | fastest | peak memory (max RSS) |\n|---|---|---|---|\n");
    Print("corvane-lock to its first window", app);
    Print("udvctl list", cli);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(runtime);
    return 0;
}
