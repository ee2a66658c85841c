// The private test server for a script: prints the URL of a fresh database on it, then takes
// "stop", "crash" and "start" lines on standard input, answering "ok" to each, and "new",
// answering the URL of another fresh database on the same server; at the end of
// its input (or when the script dies) the server and its folder go. --durable: every commit
// flushed, as a real server makes it (for benchmarks).
#include <cstring>
#include <iostream>
#include <string>

#include "postgres_server.h"

int main(int argc, char** argv) {
    try {
        PostgresServer::Options options;
        options.durable = argc == 2 && std::strcmp(argv[1], "--durable") == 0;
        PostgresServer server(options);
        std::cout << server.create_database() << std::endl;
        for (std::string line; std::getline(std::cin, line);) {
            if (line == "stop") server.stop();
            else if (line == "crash") server.stop(true);
            else if (line == "start") server.start();
            else if (line == "new") {
                std::cout << server.create_database() << std::endl;
                continue;
            }
            else {
                std::cout << "unknown command: " << line << std::endl;
                continue;
            }
            std::cout << "ok" << std::endl;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "postgres_test_serve: " << e.what() << std::endl;
        return 1;
    }
}
