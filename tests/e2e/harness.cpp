// The game as its main runs it (the same options, record-and-watch glue and main loop), with two things
// only the end-to-end tests need: a trace of the state after every pass, in the replay
// tool's lines, and a virtual game pad worked by commands appended to a file while the
// game runs. Built for the tests only; the game itself has neither.
//
//   tegularis_e2e_harness TRACE PAD_COMMANDS [GAME OPTION]...
//
// Pad commands, one per line and at most one per pass (so a press and its release never
// fall in the same pass): `button NAME 0|1` and `axis NAME VALUE`, with SDL's names of the
// game controller's buttons and axes (a, b, back, start, dpup, leftx, lefty, ...).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "sdl/sdl_platform.h"
#include "replay/trace.h"
#include "shell/window_game.h"
#include "shell/command_line.h"
#include "state/game_state.h"
#include "shell/main_loop.h"
#include "../sdl/virtual_pad.h"

namespace {

class VirtualPad {
public:
    bool attach() {
        index_ = attach_virtual_pad();
        if (index_ < 0) return false;
        joystick_ = SDL_JoystickOpen(index_);
        return joystick_ != nullptr;
    }
    void detach() {
        if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        joystick_ = nullptr;
        index_ = -1;
    }
    // One command line; false when it is not understood.
    bool apply(const std::string& line) {
        std::istringstream in(line);
        std::string kind, name;
        int value = 0;
        if (!(in >> kind >> name >> value)) return false;
        if (kind == "button") {
            const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
            return b != SDL_CONTROLLER_BUTTON_INVALID &&
                   SDL_JoystickSetVirtualButton(joystick_, b, static_cast<Uint8>(value != 0)) == 0;
        }
        if (kind == "axis") {
            const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
            return a != SDL_CONTROLLER_AXIS_INVALID &&
                   SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value)) == 0;
        }
        return false;
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

// The lines appended to the command file, read without waiting.
class CommandFile {
public:
    explicit CommandFile(const char* path) : fd_(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~CommandFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    bool next(std::string& line) {
        char buffer[256];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) text_.append(buffer, static_cast<std::size_t>(n));
        const std::size_t end = text_.find('\n');
        if (end == std::string::npos) return false;
        line = text_.substr(0, end);
        text_.erase(0, end + 1);
        return true;
    }

private:
    int fd_;
    std::string text_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tegularis_e2e_harness TRACE PAD_COMMANDS [GAME OPTION]...\n");
        return 2;
    }
    std::vector<const char*> args{argv[0]};
    for (int i = 3; i < argc; ++i) args.push_back(argv[i]);
    const GameCommand command = parse_game_command(static_cast<int>(args.size()), args.data());
    if (command.action != GameCommand::Play) return answer_game_command(command);

    WindowGame window_game;
    if (const int status = window_game.prepare(command); status != 0) return status;
    std::FILE* trace = std::fopen(argv[1], "w");
    CommandFile commands(argv[2]);
    if (trace == nullptr || !commands.ok()) {
        std::fprintf(stderr, "tegularis_e2e_harness: cannot open %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    sdl_set_pass_filter(&window_game);
    if (!game_start()) return 1;
    VirtualPad pad;
    if (!pad.attach()) {
        std::fprintf(stderr, "tegularis_e2e_harness: no virtual pad: %s\n", SDL_GetError());
        return 1;
    }
    std::string line;
    std::string text;
    for (std::uint64_t pass = 1;; ++pass) {
        if (commands.next(text) && !pad.apply(text)) {
            std::fprintf(stderr, "tegularis_e2e_harness: bad pad command '%s'\n", text.c_str());
        }
        if (!game_pass()) break;
        line.clear();
        append_trace_line(line, pass, game, nullptr);
        line += '\n';
        std::fputs(line.c_str(), trace);
    }
    pad.detach();
    const int status = game_end();
    sdl_set_pass_filter(nullptr);
    const int recording = window_game.finish();
    if (std::fclose(trace) != 0) return 1;
    return status != 0 ? status : recording;
}
