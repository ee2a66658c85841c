// The private test server itself: reached by its URL, kept apart from every other one, its
// data kept across a stop and a start, and gone with its folder when the test ends or dies.
#include "postgres_server.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// The first field of the first row `sql` gives, or the error it met.
std::string query(const std::string& url, const std::string& sql) {
    // PQconnectdb hands back a handle even when the connection fails. Both branches therefore
    // reach the one PQfinish below, and the failure text must be read before it.
    PGconn* connection = PQconnectdb(url.c_str());
    std::string answer;
    if (PQstatus(connection) != CONNECTION_OK) {
        answer = std::string("no connection: ") + PQerrorMessage(connection);
    } else {
        PGresult* result = PQexec(connection, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        // PQexec reports only the last statement's result, so "CREATE TABLE ...; INSERT ..." ends
        // as PGRES_COMMAND_OK and leaves the answer empty. A query that gives no rows leaves it
        // empty too.
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0) answer = PQgetvalue(result, 0, 0);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) answer = std::string("error: ") + PQerrorMessage(connection);
        PQclear(result);
    }
    PQfinish(connection);
    return answer;
}

// PQping logs nobody in. A server that is still starting or shutting down rejects the ping, which
// counts here as not answering.
bool answers(const std::string& url) { return PQping(url.c_str()) == PQPING_OK; }

}  // namespace

TEST(PostgresServer, ServesOverItsSocketOnlyAsAnUnprivilegedUser) {
    PostgresServer server;
    EXPECT_EQ(query(server.url(), "SHOW listen_addresses"), "");
    EXPECT_EQ(query(server.url(), "SHOW unix_socket_directories"), server.folder());
    EXPECT_EQ(query(server.url(), "SELECT current_setting('server_encoding')"), "UTF8");
    struct stat data {};
    ASSERT_EQ(stat((server.folder() + "/data").c_str(), &data), 0);
    if (geteuid() == 0) {
        EXPECT_NE(data.st_uid, 0u) << "the test server's files belong to root";
    }
    // No permission bit for group or others may be set: 0700 & 077 is 0, while 0750 & 077 would
    // leave 050.
    EXPECT_EQ(data.st_mode & 077, 0u);
}

TEST(PostgresServer, TwoAtOnceAndTheirDatabasesAreApart) {
    PostgresServer first, second;
    ASSERT_NE(first.folder(), second.folder());
    // Each server object numbers its own databases from 1, so these are board_1 and board_2 on the
    // first server.
    const std::string a = first.create_database(), b = first.create_database();
    ASSERT_NE(a, b);
    EXPECT_EQ(query(a, "CREATE TABLE t (n int); INSERT INTO t VALUES (7)"), "");
    EXPECT_EQ(query(a, "SELECT n FROM t"), "7");
    EXPECT_NE(query(b, "SELECT n FROM t").find("does not exist"), std::string::npos);
    // The second server has created no database, so this fails while connecting, and the text
    // found comes through the "no connection" branch of query().
    EXPECT_NE(query(second.url("board_1"), "SELECT 1").find("does not exist"), std::string::npos);
}

TEST(PostgresServer, KeepsCommittedRowsAcrossAStopAndStart) {
    // A fast stop shuts the server down in order; an immediate one makes the next start recover
    // from the write-ahead log. The rows must survive both, each tried on a server of its own.
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "immediate stop" : "fast stop");
        PostgresServer server;
        // The URL is built from the folder and the database name, not from the process, so the
        // same string serves again after the restart.
        const std::string url = server.create_database();
        ASSERT_EQ(query(url, "CREATE TABLE t (n int); INSERT INTO t SELECT generate_series(1, 1000)"), "");
        server.stop(immediate);
        EXPECT_FALSE(server.running());
        EXPECT_FALSE(answers(url));
        EXPECT_NE(query(url, "SELECT 1").find("no connection"), std::string::npos);
        server.start();
        EXPECT_TRUE(answers(url));
        EXPECT_EQ(query(url, "SELECT count(*) FROM t"), "1000");
    }
}

TEST(PostgresServer, GoesWithItsFolderWhenTheTestEnds) {
    std::string folder;
    pid_t pid = 0;
    {
        PostgresServer server;
        folder = server.folder();
        // Copied while the server runs, because stop() sets the object's pid back to -1.
        pid = server.pid();
        ASSERT_TRUE(std::filesystem::exists(folder + "/data/PG_VERSION"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    // Signal 0 only asks whether the process exists. The destructor has already waited for the
    // server, so no zombie is left to answer for it.
    EXPECT_NE(kill(pid, 0), 0) << "the server outlived its fixture";
}

TEST(PostgresServer, GoesWhenTheTestDiesWithoutCleaningUp) {
    int channel[2];
    // Close-on-exec keeps the pipe out of the programs the child runs. A server holding the write
    // end would keep the read loop below from ever seeing the end of input.
    ASSERT_EQ(pipe2(channel, O_CLOEXEC), 0);
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        close(channel[0]);
        // A crashed test: no destructor runs.
        auto* server = new PostgresServer;
        const std::string line = server->url() + "\n" + server->folder() + "\n";
        if (write(channel[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(1);
        // _exit skips destructors and exit handlers, so only the death signal set in spawn() can
        // bring the server down.
        _exit(0);
    }
    // The parent's own copy of the write end must go as well, or read() would block after the
    // child has died.
    close(channel[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    close(channel[0]);
    int status = 0;
    waitpid(test, &status, 0);
    const auto end_of_url = said.find('\n');
    ASSERT_NE(end_of_url, std::string::npos) << "the dying test made no server";
    const std::string url = said.substr(0, end_of_url);
    // The message is URL, newline, folder, newline; the 2 drops both newlines. For "u\n/f\n" the
    // size is 5 and the first newline is at 1, so the length is 2: "/f".
    const std::string folder = said.substr(end_of_url + 1, said.size() - end_of_url - 2);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The server is the dead child's child, so waitpid cannot wait for it here; its end is polled
    // for up to 30 seconds instead.
    while (answers(url) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(answers(url)) << "the server outlived the test that started it";
    // Its folder, and a server left behind, are this test's to remove now.
    std::ifstream postmaster(folder + "/data/postmaster.pid");
    // The first line of postmaster.pid is the server's process number. It is signalled only while
    // the URL still answers, so a leftover file does not hit an unrelated process, and only above
    // 0, since kill() takes 0 and negative numbers as groups.
    if (pid_t left = 0; postmaster >> left && left > 0 && answers(url)) kill(left, SIGQUIT);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
