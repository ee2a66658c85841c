// Tests of run codes: every route travels as a short code and comes back as the same run;
// each way a code can be wrong is refused with its own sentence; and the replay tool
// takes a code or a link wherever it takes a script, and prints a script's code.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../base64url.h"
#include "../scratch_dir.h"
#include "session/run_code.h"
#include "session/script.h"

namespace {

// One entry per pass: the keys held.
std::vector<ScriptKeys> passes_of(const Script& script) {
    std::vector<ScriptKeys> passes;
    for (const ScriptLine& line : script.lines) passes.insert(passes.end(), line.count, line.keys);
    return passes;
}

std::vector<std::string> route_files() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(ROUTES_DIR))
        if (entry.path().extension() == ".txt") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Codes made by hand, for the faults the encoder never makes.
std::string deflated(const std::string& text) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string crc_of(const std::string& text, std::uint32_t flip = 0) {
    const auto sum = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()))) ^ flip;
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((sum >> (8 * i)) & 0xFF);
    return bytes;
}

std::string code_of_bytes(const std::string& bytes, std::string_view prefix = RUN_CODE_PREFIX) {
    return std::string(prefix) + test_base64url(bytes);
}

std::string packed_code(const std::string& text) { return code_of_bytes(deflated(text) + crc_of(text)); }

TEST(RunCode, EveryRouteComesBackAsTheSameRunInAThousandCharacters) {
    const std::vector<std::string> routes = route_files();
    ASSERT_EQ(routes.size(), 20u);
    std::string sizes;
    for (const std::string& path : routes) {
        const std::string text = read_file(path);
        Script script;
        ScriptError error;
        ASSERT_TRUE(parse_script(text, script, error)) << path;

        std::string why;
        const std::string code = run_code(text, &why);
        ASSERT_FALSE(code.empty()) << path << ": " << why;
        EXPECT_TRUE(code.starts_with("tgr1:")) << code;
        EXPECT_LE(code.size(), 1000u) << path;
        EXPECT_TRUE(looks_like_run_code(code));
        sizes += std::filesystem::path(path).stem().string() + " " + std::to_string(code.size()) + "  ";

        // Bare, as a link, and pasted with a line end: the same passes, in the plain script.
        for (const std::string& given : {code, "https://tegularis.example/play/#run=" + code, " " + code + "\r\n"}) {
            std::string back;
            Script decoded;
            ASSERT_TRUE(decode_run_code(given, back, why, &decoded)) << path << ": " << why;
            EXPECT_EQ(back, plain_script_text(script)) << path;
            EXPECT_EQ(passes_of(decoded), passes_of(script)) << path;
            EXPECT_EQ(run_code(back), code) << path << ": the same run makes the same code";
        }
    }
    std::printf("code sizes: %s\n", sizes.c_str());
}

TEST(RunCode, PlainScriptJoinsNeighboursWithinTheRepeatLimit) {
    Script script;
    ScriptError error;
    ASSERT_TRUE(parse_script("# a run\nenter\n3 .\n.\n9999999 right\n1 right # more\n2 right\nz\n", script, error));
    EXPECT_EQ(plain_script_text(script), "enter\n4 .\n10000000 right\n2 right\nz\n");
}

TEST(RunCode, WrongCodesAreRefusedEachWithItsSentence) {
    const std::string run = "enter\n40 right\nright z\n";
    const std::string good = packed_code(run);
    const std::string body = good.substr(RUN_CODE_PREFIX.size());
    const std::string packed = deflated(run);
    std::string huge(MAX_RUN_TEXT, '#');
    huge += "\n";

    struct Case {
        const char* what;
        std::string code;
        const char* sentence;
    };
    const Case cases[] = {
        {"empty", "", "the run code is empty"},
        {"blanks", " \t\r\n", "the run code is empty"},
        {"a link without its code", "https://tegularis.example/#run=", "the run code is empty"},
        {"a file name", "routes/goal-00.txt", "this is not a run code: a code begins with \"tgr1:\""},
        {"no version", "tgr:" + body, "this is not a run code: a code begins with \"tgr1:\""},
        {"version 0", "tgr0:" + body, "this is not a run code: a code begins with \"tgr1:\""},
        {"a newer version", "tgr2:" + body, "this run code comes from a newer version of the game"},
        {"a far newer version", "tgr123456789012:" + body, "this is not a run code: a code begins with \"tgr1:\""},
        {"a character base64url lacks", good.substr(0, 10) + "!" + good.substr(10),
         "this run code is damaged: it holds characters that no code has"},
        {"padding", good + "==", "this run code is damaged: it holds characters that no code has"},
        {"a link with more after the code", "https://tegularis.example/#run=" + good + "&from=chat",
         "this run code is damaged: it holds characters that no code has"},
        {"bytes that do not unpack", code_of_bytes(std::string(8, '\xFF')),
         "this run code is damaged: it does not unpack"},
        {"cut in half", good.substr(0, good.size() / 2), "this run code is cut short"},
        {"cut in its checksum", code_of_bytes(packed + crc_of(run).substr(0, 2)), "this run code is cut short"},
        {"only the prefix and a little", "tgr1:AAA", "this run code is cut short"},
        {"bytes past the checksum", code_of_bytes(packed + crc_of(run) + "xy"),
         "this run code is damaged: it goes on past its end"},
        {"the checksum altered", code_of_bytes(packed + crc_of(run, 1)),
         "this run code was altered: its checksum does not match"},
        {"the run altered", code_of_bytes(deflated("enter\n41 right\nright z\n") + crc_of(run)),
         "this run code was altered: its checksum does not match"},
        {"over 1 MiB unpacked", packed_code(huge), "this run code is too big: a run unpacks to at most 1 MiB"},
        {"a code too long to be one", "tgr1:" + std::string(2 << 20, 'A'),
         "this run code is too big: a run unpacks to at most 1 MiB"},
        {"over 10 hours", packed_code("enter\n2160000 .\n"), "this run is longer than 10 hours of play"},
        {"a line the parser refuses", packed_code("enter\n3 jump\n"),
         "this run code holds no run: line 2: unknown key 'jump'"},
    };
    for (const Case& c : cases) {
        std::string text = "left over";
        std::string error;
        Script script;
        EXPECT_FALSE(decode_run_code(c.code, text, error, &script)) << c.what;
        // The parser's own message may go on with a hint.
        EXPECT_EQ(error.rfind(c.sentence, 0), 0u) << c.what << ": " << error;
        EXPECT_EQ(text, "") << c.what;
    }

    // At the limits, and with the colon a link may have escaped: accepted.
    std::string text;
    std::string error;
    EXPECT_TRUE(decode_run_code(packed_code("2159999 .\nenter\n"), text, error)) << error;
    EXPECT_TRUE(decode_run_code("tgr1%3A" + body, text, error)) << error;
    EXPECT_EQ(text, run);
    std::string biggest(MAX_RUN_TEXT - 1, '#');
    biggest += "\n";
    EXPECT_TRUE(decode_run_code(packed_code(biggest), text, error)) << error;
}

TEST(RunCode, RunsTooLongOrNotScriptsMakeNoCode) {
    std::string error;
    EXPECT_EQ(run_code("enter\n2160001 .\n", &error), "");
    EXPECT_EQ(error, "the run is longer than 10 hours of play, too long for a code");
    EXPECT_EQ(run_code("enter\njump\n", &error), "");
    EXPECT_EQ(error.rfind("line 2: unknown key 'jump'", 0), 0u) << error;
    EXPECT_NE(run_code("2160000 .\n", &error), "");
}

TEST(RunCode, ArgumentsReadAsCodesOrFiles) {
    struct Case {
        const char* arg;
        bool code;
    };
    const Case cases[] = {
        {"tgr1:AAAA", true},
        {"tgr7:AAAA", true},
        {"tgr1%3AAAAA", true},
        {"https://tegularis.example/#run=tgr1:AAAA", true},
        {"#run=", true},
        {"routes/goal-00.txt", false},
        {"./tgr1:AAAA", false},
        {"tgr1.txt", false},
        {"tgr:AAAA", false},
        {"-", false},
    };
    for (const Case& c : cases) EXPECT_EQ(looks_like_run_code(c.arg), c.code) << c.arg;
}

// ---------------------------------------------------------------- the replay tool

struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

CommandResult run_tool(const ScratchDir& dir, std::vector<std::string> args) {
    const std::string out_path = dir.path("out.txt");
    const std::string err_path = dir.path("err.txt");
    args.insert(args.begin(), REPLAY_TOOL);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(out_path.c_str(), "wb", stdout) || !std::freopen(err_path.c_str(), "wb", stderr)) _exit(127);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    CommandResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

TEST(RunCodeCommand, LinkPrintsTheCodeAndTheCodeReplaysAsTheFile) {
    const ScratchDir dir;
    const std::string route = std::string(ROUTES_DIR) + "/goal-02.txt";
    const CommandResult link = run_tool(dir, {"--link", route});
    ASSERT_EQ(link.status, 0) << link.err;
    EXPECT_EQ(link.err, "");
    const std::string code = run_code(read_file(route));
    EXPECT_EQ(link.out, code + "\n");

    const CommandResult from_file = run_tool(dir, {"--draw", route});
    const CommandResult from_code = run_tool(dir, {"--draw", code});
    const CommandResult from_link = run_tool(dir, {"--draw", "https://tegularis.example/#run=" + code});
    ASSERT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_GT(from_file.out.size(), 0u);
    EXPECT_EQ(from_code.status, 0) << from_code.err;
    EXPECT_EQ(from_code.out, from_file.out);
    EXPECT_EQ(from_link.out, from_file.out);

    // A code's code is itself.
    const CommandResult again = run_tool(dir, {"--link", code});
    EXPECT_EQ(again.out, link.out);
}

TEST(RunCodeCommand, BadCodesAndScriptsAreOneLineAndStatusTwo) {
    const ScratchDir dir;
    const std::string bad = dir.write("bad.txt", "enter\n3 jump\n");
    const std::string long_run = dir.write("long.txt", "enter\n2160001 .\n");
    const std::string good = dir.write("good.txt", "enter\n");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--link", bad}, "tegularis-replay: " + bad + ":2: unknown key 'jump'"},
        {{"--link", long_run},
         "tegularis-replay: " + long_run + ": the run is longer than 10 hours of play, too long for a code\n"},
        {{"--link", "--draw", good}, "tegularis-replay: --link prints the run's code and plays nothing: it takes SCRIPT alone\n"},
        {{"tgr1:AAAA"}, "tegularis-replay: this run code is cut short\n"},
        {{"--draw", "https://x.example/#run=tgr9:AAAA"}, "tegularis-replay: this run code comes from a newer version of the game\n"},
        {{"--link", "tgr1:" + std::string(20, '!')}, "tegularis-replay: this run code is damaged: it holds characters that no code has\n"},
    };
    for (const Case& c : cases) {
        const CommandResult r = run_tool(dir, c.args);
        EXPECT_EQ(r.status, 2) << c.error;
        EXPECT_EQ(r.out, "") << c.error;
        EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
