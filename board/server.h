// The board over HTTP/1.1 (libmicrohttpd): the library's limits on connections, addresses,
// memory and time; a submission's connection suspended while its run is proven and stored.
#pragma once

#include <memory>
#include <string>

#include "board/api.h"

constexpr int SERVER_CONNECTIONS = 1024;  // connections at once, in all
constexpr int SERVER_PER_ADDRESS = 32;   // the same from one address, by default

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;          // 0: a free one
    std::string page_folder;  // empty: no page
    int per_address = SERVER_PER_ADDRESS;  // behind a reverse proxy, every connection is the proxy's
};

class BoardServer {
public:
    BoardServer(BoardApi& api, ServerOptions options);
    ~BoardServer();
    // Listens; false with the reason in one sentence.
    bool start(std::string& error);
    // The address as a browser would write it, with the port actually taken.
    std::string address() const;
    // Stops taking connections, lets the requests in hand finish (for at most `grace_s`
    // seconds), then stops.
    void stop(int grace_s);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
