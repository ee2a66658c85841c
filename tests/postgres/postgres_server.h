// A private PostgreSQL server for one test or trial: its own folder, reached only through a
// Unix socket in that folder (no TCP port, so any number run at once), run as an unprivileged
// user, stopped and removed when the object goes, and able to stop and start again.
#pragma once

#include <sys/types.h>

#include <string>

class PostgresServer {
public:
    struct Options {
        // Off for tests: fsync and full pages cost time and add nothing while the machine
        // stays up. On for benchmarks that measure commits as a real server makes them.
        bool durable = false;
    };

    // Makes the folder, its cluster and starts the server; throws std::runtime_error (with the
    // server's log) when any step fails.
    PostgresServer();
    explicit PostgresServer(Options options);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // A `postgresql://` URL of the database `database` on this server.
    std::string url(const std::string& database = "postgres") const;
    // Creates an empty database of its own on this server and returns its URL.
    std::string create_database();

    // Fast stop (connections cut, everything committed kept), or immediate (as if the server
    // crashed: the next start recovers from its log). start() runs it again on the same data.
    void stop(bool immediate = false);
    void start();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    const std::string& folder() const { return folder_; }
    std::string log() const;

private:
    void run_as_owner(const char* const* arguments, const char* what);
    pid_t spawn(const char* const* arguments);

    Options options_;
    std::string folder_;
    uid_t owner_uid_ = 0;
    gid_t owner_gid_ = 0;
    bool drop_privileges_ = false;
    pid_t pid_ = -1;
    int databases_made_ = 0;
};
