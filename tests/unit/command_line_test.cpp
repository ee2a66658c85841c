// The game's command line: its options, and the refusal of anything else before a window
// could open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"
#include "version.h"

namespace {

// One row of the parsing table: args and built_board go into parse_game_command, and the remaining
// fields after name are what must come out. Rows are filled by position, so the order of the
// fields matters: a row may stop after its last field that differs from the defaults, and a new
// field belongs at the end, with a default, or the existing rows shift.
struct CommandCase {
    const char* name;
    // Without the program's name, which Parses puts in front.
    std::vector<const char*> args;
    GameCommand::Action action;
    // Compared in each row, whatever the action, so rows that play or show something expect an
    // empty text.
    const char* error;
    // From here to board the values are compared only in rows that expect Play; set in a Refuse or
    // help row they would check nothing.
    const char* record = "";
    const char* watch = "";
    bool force = false;
    const char* language = "";
    const char* board = "";
    // An input, not an expectation. BoardOfTheBuild expects this address back in board, while
    // BoardGivenOverTheBuilds expects the one from --board instead.
    const char* built_board = "";  // the board the build names
};

// Some rows pin down when a check may happen. BadAfterGood has the action already chosen by
// --version and is still refused for -x, so the arguments after it count too. RecordForced gives
// --force before --record and plays, while ForceAlone is refused, so that pair can be judged only
// once the whole line is read. A lone "-" is a value for --watch, but "--force" after --record is
// not taken as a file's name.
const CommandCase COMMAND_CASES[] = {
    {"NoArgumentsPlays", {}, GameCommand::Play, ""},
    {"Version", {"--version"}, GameCommand::ShowVersion, ""},
    {"Help", {"--help"}, GameCommand::ShowHelp, ""},
    {"ShortHelp", {"-h"}, GameCommand::ShowHelp, ""},
    {"UnknownOption", {"--fullscreen"}, GameCommand::Refuse, "unknown option '--fullscreen'"},
    {"StrayArgument", {"room5"}, GameCommand::Refuse, "unexpected argument 'room5'"},
    {"EmptyArgument", {""}, GameCommand::Refuse, "unexpected argument ''"},
    {"BadAfterGood", {"--version", "-x"}, GameCommand::Refuse, "unknown option '-x'"},
    {"Record", {"--record", "run.txt"}, GameCommand::Play, "", "run.txt"},
    {"RecordForced", {"--force", "--record", "run.txt"}, GameCommand::Play, "", "run.txt", "", true},
    {"Watch", {"--watch", "routes/goal-00.txt"}, GameCommand::Play, "", "", "routes/goal-00.txt"},
    {"WatchFromStandardInput", {"--watch", "-"}, GameCommand::Play, "", "", "-"},
    {"WatchAndRecord", {"--watch", "a.txt", "--record", "b.txt"}, GameCommand::Play, "", "b.txt", "a.txt"},
    {"RecordWithoutFile", {"--record"}, GameCommand::Refuse, "--record needs a FILE"},
    {"RecordEmptyFile", {"--record", ""}, GameCommand::Refuse, "--record needs a FILE"},
    {"RecordTakesNoOption", {"--record", "--force"}, GameCommand::Refuse, "--record needs a FILE"},
    {"WatchWithoutFile", {"--watch"}, GameCommand::Refuse, "--watch needs a FILE"},
    {"RecordTwice", {"--record", "a", "--record", "b"}, GameCommand::Refuse, "--record may be given once"},
    {"ForceAlone", {"--force"}, GameCommand::Refuse, "--force goes with --record FILE"},
    // The language is checked against the catalogues when the game starts.
    {"Language", {"--lang", "en"}, GameCommand::Play, "", "", "", false, "en"},
    {"LanguageWithRecord", {"--record", "a", "--lang", "fr"}, GameCommand::Play, "", "a", "", false, "fr"},
    {"LanguageWithoutName", {"--lang"}, GameCommand::Refuse, "--lang needs a language"},
    {"LanguageTakesNoOption", {"--lang", "--version"}, GameCommand::Refuse, "--lang needs a language"},
    {"LanguageTwice", {"--lang", "ja", "--lang", "en"}, GameCommand::Refuse, "--lang may be given once"},
    // A board: http or https, a host, printable ASCII, no query or fragment; --board over the
    // build's; the build's own is checked as --board is, when the game is to play.
    {"Board", {"--board", "https://board.example/"}, GameCommand::Play, "", "", "", false, "", "https://board.example/"},
    {"BoardPlainHttpWithPort", {"--board", "HTTP://127.0.0.1:8080"}, GameCommand::Play, "", "", "", false, "",
     "HTTP://127.0.0.1:8080"},
    {"BoardOfTheBuild", {}, GameCommand::Play, "", "", "", false, "", "https://built.example/tegularis", "https://built.example/tegularis"},
    {"BoardGivenOverTheBuilds", {"--board", "http://mine.example"}, GameCommand::Play, "", "", "", false, "",
     "http://mine.example", "https://built.example/"},
    {"BoardWithoutAddress", {"--board"}, GameCommand::Refuse, "--board needs an address"},
    {"BoardEmpty", {"--board", ""}, GameCommand::Refuse, "--board needs an address"},
    {"BoardTakesNoOption", {"--board", "--lang"}, GameCommand::Refuse, "--board needs an address"},
    {"BoardTwice", {"--board", "http://a.example", "--board", "http://b.example"}, GameCommand::Refuse,
     "--board may be given once"},
    {"BoardOtherScheme", {"--board", "ftp://board.example/"}, GameCommand::Refuse,
     "--board ftp://board.example/: a board's address begins with http:// or https://"},
    {"BoardNoScheme", {"--board", "board.example"}, GameCommand::Refuse,
     "--board board.example: a board's address begins with http:// or https://"},
    {"BoardJavascript", {"--board", "javascript:alert(1)"}, GameCommand::Refuse,
     "--board javascript:alert(1): a board's address begins with http:// or https://"},
    {"BoardNoHost", {"--board", "https://"}, GameCommand::Refuse, "--board https://: a board's address names a host"},
    {"BoardNoHostButAPath", {"--board", "http:///board"}, GameCommand::Refuse,
     "--board http:///board: a board's address names a host"},
    {"BoardSpace", {"--board", "https://board.example/a b"}, GameCommand::Refuse,
     "--board https://board.example/a b: a board's address has no spaces or control characters, and only ASCII (%XX "
     "for the rest)"},
    {"BoardControl", {"--board", "https://board.example/\n--watch"}, GameCommand::Refuse,
     "--board https://board.example/\\x0a--watch: a board's address has no spaces or control characters, and only "
     "ASCII (%XX for the rest)"},
    {"BoardNotAscii", {"--board", "https://ボード.example/"}, GameCommand::Refuse,
     "--board https://ボード.example/: a board's address has no spaces or control characters, and only ASCII (%XX for "
     "the rest)"},
    {"BoardFragment", {"--board", "https://board.example/#top"}, GameCommand::Refuse,
     "--board https://board.example/#top: a board's address has no query (?) or fragment (#)"},
    {"BoardQuery", {"--board", "https://board.example/?x=1"}, GameCommand::Refuse,
     "--board https://board.example/?x=1: a board's address has no query (?) or fragment (#)"},
    {"BadBoardOfTheBuild", {}, GameCommand::Refuse,
     "the board this game was built to name, https://built.example/#x, will not do: a board's address has no query "
     "(?) or fragment (#); give one with --board URL",
     "", "", false, "", "", "https://built.example/#x"},
    {"BadBoardOfTheBuildLeavesHelp", {"--help"}, GameCommand::ShowHelp, "", "", "", false, "", "", "ftp://x"},
    {"BadBoardOfTheBuildGivesWayToBoard", {"--board", "http://mine.example"}, GameCommand::Play, "", "", "", false, "",
     "http://mine.example", "ftp://x"},
};

// Holds no state; it only ties the row type to TEST_P, so that each row runs and fails as a test
// of its own.
class CommandLineTest : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineTest, Parses) {
    const CommandCase& c = GetParam();
    // The parser gets the program's name at index 0, as main would: the Record row arrives with a
    // count of 3. Unlike main's argv, this one has no null pointer after the last argument, so the
    // count is the only end the parser may rely on.
    std::vector<const char*> argv{"tegularis"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const GameCommand command = parse_game_command(static_cast<int>(argv.size()), argv.data(), c.built_board);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.error, c.error);
    // The test is on the expected action, not the parsed one: a row that should play but was
    // refused goes on and reports its differing fields as well.
    if (c.action != GameCommand::Play) return;
    EXPECT_EQ(command.record_path, c.record);
    EXPECT_EQ(command.watch_path, c.watch);
    EXPECT_EQ(command.force, c.force);
    EXPECT_EQ(command.language, c.language);
    EXPECT_EQ(command.board_url, c.board);
}

// The row's name ends the test's name, as in Cases/CommandLineTest.Parses/BoardTwice. GoogleTest
// accepts only letters, digits and underscores there, and no name twice.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, testing::ValuesIn(COMMAND_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds the command by hand, so the answers are tested apart from the parser; the fields not set
// here keep GameCommand's own defaults.
GameCommand answer_of(GameCommand::Action action, const char* error = "") {
    GameCommand command;
    command.action = action;
    command.error = error;
    return command;
}

TEST(CommandLineAnswer, VersionAndHelpGoToStandardOutputRefusalIsOneLineWithStatusTwo) {
    // Capturing has to begin before the call that prints. GetCapturedStdout also ends the capture,
    // and GoogleTest allows one per stream at a time, so each case starts its own.
    testing::internal::CaptureStdout();
    EXPECT_EQ(answer_game_command(answer_of(GameCommand::ShowVersion)), 0);
    // The leading std::string makes + join the texts, since two string literals cannot be added.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("tegularis ") + TEGULARIS_VERSION + "\n");

    testing::internal::CaptureStdout();
    EXPECT_EQ(answer_game_command(answer_of(GameCommand::ShowHelp)), 0);
    // With a start position of 0, rfind can match only at the very beginning, so 0 means the help
    // opens with this usage text; the rest of it may change freely.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("usage: tegularis ", 0), 0u);

    testing::internal::CaptureStderr();
    EXPECT_EQ(answer_game_command(answer_of(GameCommand::Refuse, "unknown option '-x'")), 2);
    // The command's error holds the bare reason; the program's name, the hint and the line's end
    // are added by answer_game_command.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tegularis: unknown option '-x' (try 'tegularis --help')\n");
}

}  // namespace
