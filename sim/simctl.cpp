// simctl: changes the scanner emulator from outside the programs that use it.
// Run "simctl help" for the commands; they work on %TAVRIN_SIM_DIR% or the
// default emulator folder, like sti.dll in the programs started afterwards.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/sim_control.h"

namespace {

constexpr char kUsage[] =
    "simctl COMMAND ...\n"
    "  help                       this list\n"
    "  plug DEVICE [--quiet]      plug the scanner in (--quiet: no arrival message)\n"
    "  unplug DEVICE [--quiet]    unplug it (--quiet: no removal message)\n"
    "  press DEVICE EVENT [HEX] [--wait]\n"
    "                             device event (Button1, StartStopButton,\n"
    "                             EVTID_ExecJob_G01_No01, ... or {GUID}); unless a\n"
    "                             program subscribed to it, the service starts the\n"
    "                             application registered for it; --wait waits for\n"
    "                             that to end\n"
    "  register NAME COMMAND...   register an application for launches; the words\n"
    "                             are joined with blanks (keep a quoted path in\n"
    "                             one argument: \"\\\"C:\\My Apps\\a.exe\\\" /x\")\n"
    "  unregister NAME            remove it\n"
    "  set DEVICE KEY VALUE       change a scenario key of the device\n"
    "  unset DEVICE KEY           back to the key's default\n"
    "  fault DEVICE N [RULE...]   set fault rule N (1-16); without a rule: remove it\n"
    "  launch DEVICE EVENT        the scenario's launch information; 'launch -' removes it\n"
    "  args DEVICE EVENT          print the service's /StiDevice /StiEvent switches\n"
    "  scenario FILE              install a scenario file\n"
    "  show                       print the scenario\n"
    "  capture [--clear]          print the capture, or clear it\n"
    "  panel DEVICE               print the scanner's panel memory\n"
    "  flush                      write pending capture and panel files to the folder\n"
    "  folder                     print the emulator's folder\n"
    "  reset                      remove scenario, state, capture, panels, registry entries\n";

int Done(bool ok, const std::string& error) {
    if (!ok) {
        fprintf(stderr, "simctl: %s\n", error.empty() ? "failed" : error.c_str());
        return 1;
    }
    return 0;
}

int Usage() {
    fputs(kUsage, stderr);
    return 2;
}

std::string Join(const std::vector<std::string>& words, size_t from) {
    std::string text;
    for (size_t i = from; i < words.size(); ++i) {
        text += (text.empty() ? "" : " ") + words[i];
    }
    return text;
}

std::string HexText(const sim::Bytes& bytes) {
    return sim::ToHex(bytes.data(), bytes.size());
}

int ShowPanel(const std::string& device) {
    sim::control::PanelState panel;
    std::string error;
    if (!sim::control::ReadPanel(device, &panel, &error)) {
        return Done(false, error);
    }
    std::string parts;
    for (uint32_t part : panel.imageParts) {
        parts += (parts.empty() ? "" : ",") + std::to_string(part);
    }
    printf("images: %u bytes, parts %s, next part %d\n", static_cast<unsigned>(panel.images.size()),
           parts.empty() ? "-" : parts.c_str(), panel.nextImagePart);
    printf("extra images: %u bytes\n", static_cast<unsigned>(panel.extraImages.size()));
    printf("job map: %s\n", panel.jobMap.empty() ? "-" : HexText(panel.jobMap).c_str());
    printf("button mode: %s\n", panel.buttonMode.empty() ? "-" : HexText(panel.buttonMode).c_str());
    printf("text page: %u bytes\n", static_cast<unsigned>(panel.textPage.size()));
    return 0;
}

// Prints what the service started; with --wait, waits for each program and
// prints its exit code.
int Press(const std::vector<std::string>& args) {
    bool wait = args.back() == "--wait";
    size_t count = args.size() - (wait ? 1 : 0);
    if (count < 3 || count > 4) {
        return Usage();
    }
    sim::Bytes data;
    if (count == 4 && !sim::FromHex(args[3], &data)) {
        return Done(false, "the notification data is not hex");
    }
    std::string error;
    std::vector<sim::StartedProgram> started;
    if (!sim::control::Press(args[1], args[2], data, &error, &started)) {
        return Done(false, error);
    }
    for (sim::StartedProgram& program : started) {
        printf("started %s: %s\n", program.app.c_str(), program.commandLine.c_str());
        fflush(stdout);
        if (wait) {
            DWORD code = 0;
            WaitForSingleObject(program.process.get(), INFINITE);
            GetExitCodeProcess(program.process.get(), &code);
            printf("%s exited with %lu\n", program.app.c_str(), static_cast<unsigned long>(code));
        }
    }
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        return Usage();
    }
    const std::string& command = args[0];
    if (command == "help") {
        fputs(kUsage, stdout);
        return 0;
    }
    std::string error;
    bool quiet = args.size() > 2 && args[2] == "--quiet";
    if (command == "plug" && args.size() >= 2) {
        return Done(sim::control::Plug(args[1], !quiet, &error), error);
    }
    if (command == "unplug" && args.size() >= 2) {
        return Done(sim::control::Unplug(args[1], !quiet, &error), error);
    }
    if (command == "press" && args.size() >= 3 && args.size() <= 5) {
        return Press(args);
    }
    if (command == "register" && args.size() >= 3) {
        return Done(sim::control::RegisterApplication(args[1], Join(args, 2), &error), error);
    }
    if (command == "unregister" && args.size() == 2) {
        return Done(sim::control::UnregisterApplication(args[1], &error), error);
    }
    if (command == "set" && args.size() >= 3) {
        return Done(sim::control::SetDeviceValue(args[1], args[2], Join(args, 3), &error), error);
    }
    if (command == "unset" && args.size() == 3) {
        return Done(sim::control::EraseDeviceValue(args[1], args[2], &error), error);
    }
    if (command == "fault" && args.size() >= 3) {
        int number = atoi(args[2].c_str());
        return Done(sim::control::SetFault(args[1], number, Join(args, 3), &error), error);
    }
    if (command == "launch" && args.size() == 2 && args[1] == "-") {
        return Done(sim::control::SetLaunch(std::string(), std::string(), &error), error);
    }
    if (command == "launch" && args.size() == 3) {
        return Done(sim::control::SetLaunch(args[1], args[2], &error), error);
    }
    if (command == "args" && args.size() == 3) {
        std::string arguments;
        if (!sim::control::LaunchArguments(args[1], args[2], &arguments, &error)) {
            return Done(false, error);
        }
        printf("%s\n", arguments.c_str());
        return 0;
    }
    if (command == "scenario" && args.size() == 2) {
        std::string text;
        if (!sim::ReadTextFile(args[1], &text)) {
            return Done(false, "cannot read " + args[1]);
        }
        return Done(sim::control::WriteScenarioText(text, &error), error);
    }
    if (command == "show" && args.size() == 1) {
        std::string text;
        if (!sim::control::ReadScenarioText(&text)) {
            return Done(false, "no scenario");
        }
        fputs(text.c_str(), stdout);
        return 0;
    }
    if (command == "capture" && args.size() == 2 && args[1] == "--clear") {
        return Done(sim::control::ClearCapture(), "the capture cannot be cleared");
    }
    if (command == "capture" && args.size() == 1) {
        std::string text;
        if (!sim::control::ReadCaptureText(&text)) {
            return Done(false, "the capture cannot be read");
        }
        fputs(text.c_str(), stdout);
        return 0;
    }
    if (command == "flush" && args.size() == 1) {
        return Done(sim::control::WritePendingFiles(), "the pending files cannot be written");
    }
    if (command == "panel" && args.size() == 2) {
        return ShowPanel(args[1]);
    }
    if (command == "folder" && args.size() == 1) {
        std::string folder;
        if (!sim::control::Folder(&folder)) {
            return Done(false, "no emulator folder");
        }
        printf("%s\n", folder.c_str());
        return 0;
    }
    if (command == "reset" && args.size() == 1) {
        return Done(sim::control::Reset(), "the emulator cannot be reset");
    }
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return Run(args);
}
