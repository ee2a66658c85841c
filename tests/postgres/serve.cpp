// The private test server for a script: prints the URL of a fresh database on it, then takes
// "stop", "crash" and "start" lines on standard input, answering "ok" to each; at the end of
// its input (or when the script dies) the server and its folder go.
#include <iostream>
#include <string>

#include "postgres_server.h"

int main() {
    try {
        PostgresServer server;
        std::cout << server.create_database() << std::endl;
        for (std::string line; std::getline(std::cin, line);) {
            if (line == "stop") server.stop();
            else if (line == "crash") server.stop(true);
            else if (line == "start") server.start();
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
