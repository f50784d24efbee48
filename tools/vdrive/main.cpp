// vdrive: makes, plugs, inspects and breaks the stand-in drives of the emulated host.
#include <cstdio>
#include <exception>
#include <optional>

#include <CLI/CLI.hpp>

#include "emulator/DeviceStore.h"
#include "emulator/StateDirectory.h"
#include "tools/vdrive/Commands.h"

// Builds the command tree with CLI11, parses it, then runs exactly the one subcommand chosen
// against a device store opened on the state directory; any exception from a command becomes one
// "vdrive: ..." line on stderr and exit status 1.
int main(int argc, char** argv)
{
    CLI::App app{"vdrive: the stand-in secure drives of the emulated host"};
    // Exactly one top-level subcommand is required, so a bare "vdrive" is a parse error handled by
    // CLI11_PARSE before any store is opened.
    app.require_subcommand(1);
    // Left empty when --state-dir is absent; the store then opens defaultStateDirectory() instead.
    std::string stateDir;
    app.add_option("--state-dir", stateDir, "state directory (default: $UDV_EMULATOR_DIR, else the XDG state folder)");

    // Filled by the create options and handed whole to vdrive::create; the default_val figures
    // below repeat the initializers of CreateOptions.
    vdrive::CreateOptions co;
    bool unplugged = false, passwordStdin = false;
    std::optional<std::uint32_t> failCount;
    std::string hint;
    auto* create = app.add_subcommand("create", "make a stand-in drive (plugged in) and print its serial");
    create->add_option("--type", co.type, "device type code")->default_val(7);
    // This is the only required create option; makeConfig still rejects 0 and anything above
    // 1048576.
    create->add_option("--size-mib", co.sizeMib, "whole flash in MiB, the controller's own sectors included")->required();
    // These optional values stay unset when absent, which lets makeConfig derive the public and AP
    // sizes from the device layout.
    create->add_option("--public-mib", co.publicMib, "public area in MiB");
    create->add_option("--ap-mib", co.apMib, "AP area in MiB");
    create->add_option("--serial", co.serial, "serial number (drawn when not given)");
    create->add_option("--unit-sectors", co.unitSectors, "allocation unit in sectors")->default_val(8192);
    create->add_option("--extra-sectors", co.extraSectors, "sectors the controller keeps (default: one unit)");
    create->add_option("--device-code", co.deviceCode, "device code")->default_val("0xFF01");
    create->add_option("--controller-code", co.controllerCode, "controller code")->default_val("0x2246");
    create->add_option("--vendor-id", co.vendorId, "USB vendor id")->default_val("0x3C7A");
    create->add_option("--product-id", co.productId, "USB product id")->default_val("0x5EC1");
    // The 1-or-2 rule is enforced here at parse time and again in makeConfig, so options built
    // another way are still checked.
    create->add_option("--hid-type", co.hidType, "USB identification: 1 (new product id in HID mode) or 2")
        ->default_val(1)
        ->check(CLI::IsMember({1, 2}));
    create->add_option("--hid-product-id", co.hidProductId, "type 1: product id in HID mode");
    // No default here: an empty string tells makeConfig to choose the flag byte from the type
    // code.
    create->add_option("--flag-byte", co.flagByte, "identity byte 397 (0x0B: device flag; default 0x0B for type 28)");
    create->add_option("--cluster-hint", co.clusterHint, "identity byte 396")->default_val("0");
    create->add_option("--rd-format", co.rdFormat, "a5, a5-ad or b5")->default_val("a5");
    create->add_option("--rd-layout-code", co.rdLayoutCode, "layout code of a5-ad: 0xAD or 0xDD")->default_val("0xAD");
    create->add_option("--signature", co.signature, "pmap1234, pmap, ffap1234, bnand123 or none")->default_val("pmap1234");
    create->add_option("--no-password-state", co.noPasswordState, "0xA0 or 0xA3")->default_val("0xA0");
    create->add_option("--hash-cost", co.hashCost, "password hash cost: min, interactive, moderate")->default_val("interactive");
    create->add_flag("--write-protect", co.writeProtect, "write-protected medium");
    create->add_flag("--rd-write-protect", co.rdWriteProtect, "RD page write-protect flag");
    create->add_flag("--logout-without-password", co.logoutWithoutPassword, "logging out needs no password");
    create->add_flag("--info-size-marker", co.infoSizeMarker, "INFO page carries its own sector count");
    create->add_flag("--no-serial", co.noSerial, "the identity page carries no serial number");
    create->add_flag("--unplugged", unplugged, "do not plug the new drive in");
    // When unset, create receives an empty optional rather than a starting counter.
    create->add_option("--fail-count", failCount, "wrong-entry counter to start with");
    create->add_flag("--password-stdin", passwordStdin, "set a password, read as one line from stdin");
    create->add_option("--hint", hint, "hint stored with that password");

    // These variables are shared by several subcommands; that works because only one subcommand is
    // parsed per run.
    bool json = false, clear = false;
    std::string serial, file;
    int lun = 0;
    auto* list = app.add_subcommand("list", "list the stand-in drives");
    list->add_flag("--json", json, "as JSON");
    auto* show = app.add_subcommand("show", "show one drive");
    show->add_option("serial", serial)->required();
    show->add_flag("--json", json, "as JSON");
    auto* plug = app.add_subcommand("plug", "plug a drive in");
    plug->add_option("serial", serial)->required();
    auto* unplug = app.add_subcommand("unplug", "pull a drive out");
    unplug->add_option("serial", serial)->required();
    auto* remove = app.add_subcommand("remove", "delete a drive and its flash");
    remove->add_option("serial", serial)->required();
    auto* exportCmd = app.add_subcommand("export", "write a LUN's bytes, as the host reads them, to a file");
    exportCmd->add_option("serial", serial)->required();
    exportCmd->add_option("--lun", lun, "LUN number")->required();
    exportCmd->add_option("file", file)->required();
    auto* journal = app.add_subcommand("journal", "the commands a drive received");
    journal->add_option("serial", serial)->required();
    journal->add_flag("--json", json, "as JSON");
    journal->add_flag("--clear", clear, "empty the journal (after printing it with --json)");
    vdrive::FaultOptions fo;
    auto* fault = app.add_subcommand("fault", "arm a fault, or clear them all");
    fault->add_option("serial", serial)->required();
    // The action text is not checked at parse time; it goes to vdrive::fault as typed.
    fault->add_option("--action", fo.action, "check-condition, transport, unplug, not-ready or result-c0");
    fault->add_option("--nth", fo.nth, "fire on the Nth matching command from now")->default_val(1);
    fault->add_option("--opcode", fo.opcode, "match only commands with this operation code");
    fault->add_option("--times", fo.times, "fire on this many commands in a row")->default_val(1);
    fault->add_option("--for", fo.notReadyCommands, "not-ready: commands answered NOT READY")->default_val(5);
    fault->add_flag("--clear", fo.clear, "disarm every fault and end a not-ready period");
    // Initialized to the same 3600 that default_val gives, so hold sees that value whether or not
    // --seconds is parsed.
    std::uint32_t seconds = 3600;
    auto* hold = app.add_subcommand("hold", "keep a LUN's volume open, as a program using it would");
    hold->add_option("serial", serial)->required();
    hold->add_option("--lun", lun, "LUN number")->required();
    hold->add_option("--seconds", seconds, "how long")->default_val(3600);

    std::string title;
    std::uint64_t windowId = 0;
    auto* window = app.add_subcommand("window", "top-level windows of the emulated desktop");
    // window itself needs one of its four subcommands; the dispatch below tests those nested ones
    // directly and never window.
    window->require_subcommand(1);
    auto* windowOpen = window->add_subcommand("open", "open a window and print its id");
    windowOpen->add_option("title", title, "window title (UTF-8)")->required();
    auto* windowList = window->add_subcommand("list", "list the open windows");
    windowList->add_flag("--json", json, "as JSON");
    auto* windowClosed = window->add_subcommand("closed", "list the windows closed so far");
    windowClosed->add_flag("--json", json, "as JSON");
    auto* windowClose = window->add_subcommand("close", "close a window, as a program asking it to would");
    windowClose->add_option("id", windowId, "window id")->required();

    // On a parse error or a help request, this macro returns from main with CLI11's exit code.
    CLI11_PARSE(app, argc, argv);

    try {
        // The store is opened before dispatch even for the window commands, which only take its
        // root path, so a failure to open it lands in the same catch.
        emulator::DeviceStore store(stateDir.empty() ? emulator::defaultStateDirectory() : stateDir);
        // A subcommand pointer converts to true only when that subcommand was parsed, so this
        // chain picks the single one given.
        if (*create)
            vdrive::create(store, co, unplugged, failCount, passwordStdin, hint);
        else if (*list)
            vdrive::list(store, json);
        else if (*show)
            vdrive::show(store, serial, json);
        else if (*plug)
            store.plug(serial);
        else if (*unplug)
            store.unplug(serial);
        else if (*remove)
            store.remove(serial);
        else if (*exportCmd)
            vdrive::exportLun(store, serial, lun, file);
        else if (*journal)
            vdrive::journal(store, serial, json, clear);
        else if (*fault)
            vdrive::fault(store, serial, fo);
        else if (*hold)
            vdrive::hold(store, serial, lun, seconds);
        else if (*windowOpen)
            vdrive::windowOpen(store.root(), title);
        else if (*windowList)
            vdrive::windowList(store.root(), json);
        else if (*windowClosed)
            vdrive::windowClosed(store.root(), json);
        else if (*windowClose)
            vdrive::windowClose(store.root(), windowId);
    } catch (const std::exception& e) {
        // Any std::exception from opening the store or from a command ends here, and its message
        // is printed with the program prefix.
        std::fprintf(stderr, "vdrive: %s\n", e.what());
        return 1;
    }
    // Reached only when the chosen command returned without throwing.
    return 0;
}
