// The private test server: initdb and postgres run as an unprivileged user in a folder of
// their own, with the server's death tied to the test's so that no server outlives a crash.
#include "postgres_server.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#ifndef POSTGRES_BINDIR
#define POSTGRES_BINDIR "/usr/lib/postgresql/15/bin"
#endif

namespace {

constexpr const char* k_user = "board";

// Every byte but the unreserved ones percent-encoded, so a folder's path is one URL part.
std::string url_encoded(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string program_path(const char* name) { return std::string(POSTGRES_BINDIR "/") + name; }

int wait_for(pid_t pid, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

PostgresServer::PostgresServer() : PostgresServer(Options{}) {}

PostgresServer::PostgresServer(Options options) : options_(options) {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tegularis_pg_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    folder_ = pattern;
    // The socket's path must fit a sockaddr_un (107 bytes) with ".s.PGSQL.5432" after it.
    if (folder_.size() > 80) {
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("the temporary folder " + folder_ + " is too long for a socket's path");
    }
    // PostgreSQL refuses to run as root: as root, the server and its files belong to nobody.
    if (geteuid() == 0) {
        const passwd* user = getpwnam("nobody");
        if (user == nullptr) throw std::runtime_error("no user 'nobody' to run the test server as");
        owner_uid_ = user->pw_uid;
        owner_gid_ = user->pw_gid;
        drop_privileges_ = true;
        if (chown(folder_.c_str(), owner_uid_, owner_gid_) != 0)
            throw std::runtime_error("chown " + folder_ + ": " + std::strerror(errno));
    }
    try {
        const std::string data = folder_ + "/data";
        const std::string initdb = program_path("initdb");
        const char* arguments[] = {initdb.c_str(), "-D", data.c_str(), "-U", k_user, "-A", "trust",
                                   "-E", "UTF8", "--locale=C", "--no-sync", "--no-instructions", nullptr};
        run_as_owner(arguments, "initdb");
        start();
    } catch (...) {
        stop(true);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        throw;
    }
}

PostgresServer::~PostgresServer() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string PostgresServer::url(const std::string& database) const {
    return "postgresql://" + std::string(k_user) + "@" + url_encoded(folder_) + "/" + url_encoded(database);
}

std::string PostgresServer::create_database() {
    const std::string name = "board_" + std::to_string(++databases_made_);
    PGconn* connection = PQconnectdb(url().c_str());
    std::string error;
    if (PQstatus(connection) != CONNECTION_OK) {
        error = PQerrorMessage(connection);
    } else {
        // The name is this object's own counter, never outside input: an identifier cannot be
        // a bound parameter.
        PGresult* result = PQexec(connection, ("CREATE DATABASE " + name).c_str());
        if (PQresultStatus(result) != PGRES_COMMAND_OK) error = PQerrorMessage(connection);
        PQclear(result);
    }
    PQfinish(connection);
    if (!error.empty()) throw std::runtime_error("create database " + name + ": " + error);
    return url(name);
}

pid_t PostgresServer::spawn(const char* const* arguments) {
    const std::string log_path = folder_ + "/postgres.log";
    const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) throw std::runtime_error("open " + log_path + ": " + std::strerror(errno));
    static const char* environment[] = {"PATH=/usr/bin:/bin", "LC_ALL=C", nullptr};
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only system calls from here to exec: the test may have threads.
        dup2(log, 1);
        dup2(log, 2);
        // Nothing else of the test's (its sockets, its pipes) stays open in the server.
        close_range(3, ~0u, 0);
        if (chdir(folder_.c_str()) != 0) _exit(126);
        if (drop_privileges_) {
            if (setgroups(0, nullptr) != 0 || setgid(owner_gid_) != 0 || setuid(owner_uid_) != 0) _exit(126);
        }
        // Set after the change of user, which clears it: the server goes when the test does.
        prctl(PR_SET_PDEATHSIG, SIGQUIT);
        if (getppid() != parent) _exit(126);
        execve(arguments[0], const_cast<char* const*>(arguments), const_cast<char* const*>(environment));
        _exit(127);
    }
    const int fork_error = errno;
    close(log);
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(fork_error));
    return pid;
}

void PostgresServer::run_as_owner(const char* const* arguments, const char* what) {
    const int status = wait_for(spawn(arguments), std::chrono::seconds(120));
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string(what) + " failed:\n" + log());
}

void PostgresServer::start() {
    if (running()) return;
    const std::string postgres = program_path("postgres");
    const std::string data = folder_ + "/data";
    const std::string socket_folder = "unix_socket_directories=" + folder_;
    std::vector<const char*> arguments = {
        postgres.c_str(), "-D", data.c_str(), "-c", "listen_addresses=", "-c", socket_folder.c_str(),
        "-c", "shared_buffers=16MB", "-c", "max_connections=60", "-c", "logging_collector=off"};
    if (!options_.durable) {
        // A commit is still written to the system before it is answered, so a server killed
        // mid-load keeps every commit it answered; only a crash of the machine would not.
        for (const char* setting : {"fsync=off", "full_page_writes=off"}) {
            arguments.push_back("-c");
            arguments.push_back(setting);
        }
    }
    arguments.push_back(nullptr);
    pid_ = spawn(arguments.data());
    // Ready when it answers; a server that exits first has said why in its log.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::string address = url();
    while (PQping(address.c_str()) != PQPING_OK) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("the test server stopped as it started:\n" + log());
        }
        if (std::chrono::steady_clock::now() > until) {
            stop(true);
            throw std::runtime_error("the test server did not answer within a minute:\n" + log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void PostgresServer::stop(bool immediate) {
    if (!running()) return;
    kill(pid_, immediate ? SIGQUIT : SIGINT);
    wait_for(pid_, std::chrono::seconds(60));
    pid_ = -1;
}

std::string PostgresServer::log() const {
    std::ifstream in(folder_ + "/postgres.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
