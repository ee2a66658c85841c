// The game in the window: the recording written as play goes (runs, once a second, on demand,
// never over an existing file, whole lines only after a failed write), and --watch and
// --record around real passes of the game over the SDL platform's dummy driver.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../scratch_dir.h"
#include "sdl_test_support.h"
#include "texts/texts.h"
#include "session/recorder.h"
#include "shell/window_game.h"
#include "state/game_state.h"
#include "shell/main_loop.h"

namespace {

// The script lines of a file, without comments, as the writer writes them.
std::string script_lines(const std::string& text) {
    Script script;
    ScriptError error;
    EXPECT_TRUE(parse_script(text, script, error)) << error.line << ": " << error.message;
    std::string lines;
    for (const ScriptLine& line : script.lines) append_script_line(lines, line);
    return lines;
}

TEST(Recorder, CountsRepeatedPassesAndWritesOnceASecondAndOnDemand) {
    ScratchDir dir;
    const std::string path = dir.path("run.txt");
    ScriptRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(path, false, error)) << error;

    for (int i = 0; i < 3; ++i) recorder.add_pass(0, 0);
    recorder.add_pass(ScriptEnter, 10);
    EXPECT_EQ(read_file(path), "") << "nothing is written before a second has passed";
    for (int i = 0; i < 4; ++i) recorder.add_pass(ScriptRight | ScriptZ, 500);
    recorder.add_pass(ScriptRight | ScriptZ, 1000);  // a second since the start
    EXPECT_EQ(script_lines(read_file(path)), "3 .\nenter\n5 right z\n");

    // The same keys go on: a new line, since the last one is already in the file.
    recorder.add_pass(ScriptRight | ScriptZ, 1010);
    recorder.add_pass(ScriptPadA, 1020);
    recorder.flush(1030);  // a scene change
    EXPECT_EQ(script_lines(read_file(path)), "3 .\nenter\n5 right z\nright z\npad-a\n");
    recorder.add_pass(ScriptPadA, 1040);
    recorder.add_pass(ScriptPadA, 1050);
    recorder.close();
    const std::string text = read_file(path);
    EXPECT_EQ(script_lines(text), "3 .\nenter\n5 right z\nright z\npad-a\n2 pad-a\n");
    EXPECT_EQ(text.rfind("# Recorded by tegularis ", 0), 0u) << text;
    EXPECT_TRUE(recorder.failure().empty());
}

TEST(Recorder, NeverTakesAnExistingFileWithoutBeingToldTo) {
    ScratchDir dir;
    const std::string path = dir.path("keep.txt");
    write_file(path, "enter\n");
    std::string error;
    {
        ScriptRecorder recorder;
        EXPECT_FALSE(recorder.open(path, false, error));
        EXPECT_EQ(error, "it already exists (--force replaces it)");
    }
    EXPECT_EQ(read_file(path), "enter\n");
    {
        // Replacing: the old file stays until a pass is played into it.
        ScriptRecorder recorder;
        ASSERT_TRUE(recorder.open(path, true, error)) << error;
        recorder.close();
        EXPECT_EQ(read_file(path), "enter\n");
        ASSERT_TRUE(recorder.open(path, true, error)) << error;
        recorder.add_pass(ScriptEsc, 0);
        recorder.close();
        EXPECT_EQ(script_lines(read_file(path)), "esc\n");
    }
    {
        ScriptRecorder recorder;
        EXPECT_FALSE(recorder.open(dir.path("no/such/folder.txt"), false, error));
        EXPECT_EQ(error, "cannot create it: No such file or directory");
        // A new file that never got a pass is not left behind.
        ASSERT_TRUE(recorder.open(dir.path("unused.txt"), false, error));
        recorder.close();
        EXPECT_NE(access(dir.path("unused.txt").c_str(), F_OK), 0);
    }
}

TEST(Recorder, AFullDiskStopsTheRecordingAndKeepsWholeLines) {
    if (access("/dev/full", W_OK) == 0) {
        ScriptRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open("/dev/full", true, error)) << error;
        recorder.add_pass(ScriptEnter, 0);
        recorder.flush(1);
        EXPECT_EQ(recorder.failure(), "cannot write the recording '/dev/full': No space left on device");
        recorder.add_pass(ScriptEnter, 2000);  // no second report, no crash
        recorder.close();
    }

    // A file size limit cuts a write short in the middle of a line, as a full disk does.
    ScratchDir dir;
    const std::string path = dir.path("cut.txt");
    ScriptRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(path, false, error)) << error;
    std::string expected;
    for (std::uint32_t i = 1; i <= 40; ++i) {
        const ScriptLine line{i, i % 2 == 0 ? ScriptLeft | ScriptZ : ScriptRight | ScriptPadB};
        for (std::uint32_t n = 0; n < line.count; ++n) recorder.add_pass(line.keys, 0);
        append_script_line(expected, line);
    }
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 300;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    recorder.flush(0);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);

    EXPECT_EQ(recorder.failure().rfind("cannot write the recording '" + path + "': ", 0), 0u) << recorder.failure();
    const std::string text = read_file(path);
    EXPECT_LE(text.size(), 300u);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const std::string lines = script_lines(text);  // a valid script...
    EXPECT_GT(lines.size(), 0u);
    EXPECT_EQ(expected.rfind(lines, 0), 0u) << "...and the start of what was played:\n" << lines;
}

// --watch and --record around real passes of the game: the script's keys replace the
// player's while it lasts, then the player's count; the recording holds both.
class SessionTest : public SdlPlatformTest {
protected:
    void SetUp() override {
        game = initial_game_state();
        SdlPlatformTest::SetUp();
    }
    void TearDown() override {
        sdl_set_pass_filter(nullptr);
        SdlPlatformTest::TearDown();
        game = initial_game_state();
        set_text_language(GAME_LANGUAGE);
    }
    static void pass() {
        ASSERT_EQ(pump_messages(), 0);
        run_pass();
    }
    ScratchDir dir_;
};

TEST_F(SessionTest, WatchThenPlayAllRecorded) {
    const std::string watched = dir_.path("watch.txt");
    const std::string recorded = dir_.path("run.txt");
    write_file(watched, "# into play, a run and a jump\nenter\n2 right\npad-a kp6\n");
    GameCommand command;
    command.records_path = dir_.path("records");  // never the player's own
    command.watch_path = watched;
    command.record_path = recorded;
    WindowGame window_game;
    ASSERT_EQ(window_game.prepare(command), 0);
    sdl_set_pass_filter(&window_game);

    send_key(SDL_SCANCODE_DOWN, true);  // the player's keys do not count while watching
    pass();
    EXPECT_EQ(game.scene, Play) << "Enter came from the script; Down did not move the cursor";
    EXPECT_EQ(game.title_cursor, 0);
    send_key(SDL_SCANCODE_DOWN, false);
    send_key(SDL_SCANCODE_G, true);
    pass();
    // A new scene: what led to it is in the file at once.
    EXPECT_EQ(script_lines(read_file(recorded)), "enter\n");
    pass();
    pass();
    EXPECT_EQ(game.scene, Play) << "G did not give up while watching";
    EXPECT_EQ(game.pad_held, PAD_RIGHT | PAD_BUTTON1);
    EXPECT_FALSE(window_game.watching());
    pass();  // the player's G, now
    EXPECT_EQ(game.scene, GameOver);
    send_key(SDL_SCANCODE_G, false);
    pass();
    EXPECT_EQ(script_lines(read_file(recorded)), "enter\n2 right\nkp6 pad-a\ng\n");
    EXPECT_EQ(window_game.finish(), 0);
    EXPECT_EQ(script_lines(read_file(recorded)), "enter\n2 right\nkp6 pad-a\ng\n.\n");
}

TEST_F(SessionTest, BadScriptsAndFilesAreRefusedBeforeAnythingRuns) {
    const std::string bad = dir_.path("bad.txt");
    const std::string existing = dir_.path("existing.txt");
    write_file(bad, "enter\n3 jump\n");
    write_file(existing, "esc\n");
    struct Case {
        const char* name;
        std::string watch;
        std::string record;
        bool force;
        std::string message;  // the start of the line on standard error; empty when accepted
        std::string language = "";
    };
    const std::vector<Case> cases = {
        {"unknown token", bad, "", false, "tegularis: " + printable(bad) + ":2: unknown key 'jump' ("},
        {"missing script", dir_.path("none.txt"), "", false,
         "tegularis: " + printable(dir_.path("none.txt")) + ":1: cannot open: No such file or directory"},
        {"existing recording", "", existing, false,
         "tegularis: --record " + printable(existing) + ": it already exists (--force replaces it)"},
        {"missing folder", "", dir_.path("no/run.txt"), false,
         "tegularis: --record " + printable(dir_.path("no/run.txt")) + ": cannot create it: No such file or directory"},
        {"bad script with a recording: nothing created", bad, dir_.path("new.txt"), false,
         "tegularis: " + printable(bad) + ":2: unknown key 'jump' ("},
        {"existing recording with --force", "", existing, true, ""},
        {"unknown language: nothing created", "", dir_.path("new.txt"), false,
         "tegularis: --lang fr: no such language (the languages are ja, en)", "fr"},
        {"a language's code as it is written", "", "", false, "tegularis: --lang EN: no such language", "EN"},
        {"English", "", "", false, "", "en"},
    };
    for (const Case& c : cases) {
        GameCommand command;
        command.records_path = dir_.path("records");  // never the player's own
        command.watch_path = c.watch;
        command.record_path = c.record;
        command.force = c.force;
        command.language = c.language;
        WindowGame window_game;
        testing::internal::CaptureStderr();
        const int status = window_game.prepare(command);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.message.empty()) {
            EXPECT_EQ(status, 0) << c.name << ": " << said;
            EXPECT_EQ(said, "") << c.name;
        } else {
            EXPECT_EQ(status, 2) << c.name;
            EXPECT_EQ(said.rfind(c.message, 0), 0u) << c.name << ": " << said;
            EXPECT_EQ(said.find('\n'), said.size() - 1) << c.name << ": one line";
        }
        EXPECT_EQ(window_game.finish(), 0) << c.name;
    }
    EXPECT_EQ(read_file(existing), "esc\n") << "a refused or unplayed recording leaves the file as it was";
    EXPECT_NE(access(dir_.path("new.txt").c_str(), F_OK), 0);
}

// Without --lang the system's preferred languages choose; --lang overrides them.
TEST_F(SessionTest, TheLanguageComesFromTheEnvironmentUnlessGiven) {
    struct Case {
        const char* language_list;  // LANGUAGE, or null to leave it unset
        const char* lang;           // LANG
        const char* option;         // --lang, or ""
        const char* chosen;
    };
    const Case cases[] = {
        {nullptr, "ja_JP.UTF-8", "", "ja"},
        {nullptr, "C", "", "en"},
        {nullptr, "de_DE.UTF-8", "", "en"},
        {"de:ja", "en_US.UTF-8", "", "ja"},
        {nullptr, "ja_JP.UTF-8", "en", "en"},
        {nullptr, "en_GB.UTF-8", "ja", "ja"},
    };
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " --lang " + c.option);
        if (c.language_list != nullptr) {
            setenv("LANGUAGE", c.language_list, 1);
        } else {
            unsetenv("LANGUAGE");
        }
        setenv("LANG", c.lang, 1);
        GameCommand command;
        command.records_path = dir_.path("records");  // never the player's own
        command.language = c.option;
        WindowGame window_game;
        ASSERT_EQ(window_game.prepare(command), 0);
        EXPECT_STREQ(text_language(), c.chosen);
        EXPECT_EQ(window_game.finish(), 0);
    }
}

}  // namespace
