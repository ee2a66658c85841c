// The HTTP side: each request's body gathered up to its limit, the API's answer sent with
// its headers, and nothing of the asker written anywhere (the address stays in memory for
// --rate alone).
#include "board/server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "board/page_files.h"
#include "board/request_text.h"

namespace {

constexpr unsigned CONNECTION_TIMEOUT_S = 15;
// A request's headers and buffers (the library clears it for each request on a connection
// kept open, so more costs time: bodies are gathered outside it).
constexpr std::size_t CONNECTION_MEMORY = 16 * 1024;
// Threads that read and answer connections: each request costs them little (proofs and
// the database have threads of their own), and more of them measured slower, not faster.
constexpr unsigned READING_THREADS = 2;

}  // namespace

struct BoardServer::Impl {
    Impl(BoardApi& a, ServerOptions o) : api(a), options(std::move(o)) {}
    BoardApi& api;
    ServerOptions options;
    std::string page_root;        // resolved
    std::string compressed_root;  // the page's compressed copies, beside it; empty: none
    MHD_Daemon* daemon = nullptr;
    int port = 0;
    std::atomic<int> in_hand{0};
};

namespace {

// What a request carries between the library's calls.
struct Request {
    BoardServer::Impl* server = nullptr;
    std::string body;
    bool too_big = false;
    bool started = false;  // the submission went to the API
    std::atomic<bool> answered{false};
    Reply reply;
};

std::string address_of(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr || info->client_addr == nullptr) return {};
    const sockaddr* a = info->client_addr;
    if (a->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(a);
        return std::string(reinterpret_cast<const char*>(&v4->sin_addr), sizeof v4->sin_addr);
    }
    if (a->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(a);
        return std::string(reinterpret_cast<const char*>(&v6->sin6_addr), sizeof v6->sin6_addr);
    }
    return {};
}

const char* header(MHD_Connection* connection, const char* name) {
    return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
}

MHD_Result send(MHD_Connection* connection, int status, const std::string& body, const char* type,
                const std::function<void(MHD_Response*)>& more = {}) {
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    if (more) more(response);
    const MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(status), response);
    MHD_destroy_response(response);
    return result;
}

MHD_Result send_reply(MHD_Connection* connection, const Reply& reply) {
    return send(connection, reply.status, reply.body, "application/json; charset=utf-8", [&](MHD_Response* r) {
        MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
        if (reply.retry_after > 0)
            MHD_add_response_header(r, MHD_HTTP_HEADER_RETRY_AFTER, std::to_string(reply.retry_after).c_str());
        if (!reply.allow.empty()) MHD_add_response_header(r, MHD_HTTP_HEADER_ALLOW, reply.allow.c_str());
        // Any page may use the board: its answers, refusals and Retry-After included, are
        // readable from every origin (no cookie or other credential is ever asked for).
        MHD_add_response_header(r, MHD_HTTP_HEADER_ACCESS_CONTROL_ALLOW_ORIGIN, "*");
        MHD_add_response_header(r, MHD_HTTP_HEADER_ACCESS_CONTROL_EXPOSE_HEADERS, MHD_HTTP_HEADER_RETRY_AFTER);
    });
}

MHD_Result send_page(BoardServer::Impl& server, MHD_Connection* connection, const char* method, const char* url) {
    if (server.page_root.empty()) {
        Reply none;
        none.status = 404;
        none.body = R"({"error": "There is no such page."})";
        return send_reply(connection, none);
    }
    if (std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0)
        return send(connection, 405, "method not allowed\n", "text/plain; charset=utf-8",
                    [](MHD_Response* r) { MHD_add_response_header(r, MHD_HTTP_HEADER_ALLOW, "GET, HEAD"); });
    const char* tag = header(connection, MHD_HTTP_HEADER_IF_NONE_MATCH);
    const char* encodings = header(connection, MHD_HTTP_HEADER_ACCEPT_ENCODING);
    const PageReply page = page_file(server.page_root, server.compressed_root, url, tag != nullptr ? tag : "",
                                     encodings != nullptr ? encodings : "");
    return send(connection, page.status, page.body, page.type.c_str(), [&](MHD_Response* r) {
        // How the page knows it is a board's before it asks the API (on any other server,
        // that would be a request answered 404 at every start).
        MHD_add_response_header(r, "Tegularis-Board", "api/");
        MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
        if (!page.etag.empty()) MHD_add_response_header(r, MHD_HTTP_HEADER_ETAG, page.etag.c_str());
        if (page.status == 200 && !page.encoding.empty()) MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_ENCODING, page.encoding.c_str());
        if (page.status == 200 || page.status == 304) MHD_add_response_header(r, MHD_HTTP_HEADER_VARY, "Accept-Encoding");
    });
}

MHD_Result on_request(void* context, MHD_Connection* connection, const char* url, const char* method,
                      const char* /*version*/, const char* upload_data, size_t* upload_data_size, void** state) {
    auto& server = *static_cast<BoardServer::Impl*>(context);
    if (*state == nullptr) {
        auto* request = new Request;
        request->server = &server;
        *state = request;
        server.in_hand.fetch_add(1);
        return MHD_YES;
    }
    auto* request = static_cast<Request*>(*state);
    const char* accept_language = header(connection, MHD_HTTP_HEADER_ACCEPT_LANGUAGE);
    const Language language = language_of(accept_language != nullptr ? accept_language : "");
    const std::string_view path = url;

    if (!BoardApi::is_api_path(path)) {
        if (*upload_data_size != 0) {
            *upload_data_size = 0;  // a page takes no body: drop it
            return MHD_YES;
        }
        return send_page(server, connection, method, url);
    }
    if (path != "/api/runs" || std::strcmp(method, "POST") != 0) {
        if (*upload_data_size != 0) {
            *upload_data_size = 0;
            return MHD_YES;
        }
        const QueryLookup query = [connection](const char* name) {
            return MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, name);
        };
        return send_reply(connection, server.api.answer(method, path, query, language));
    }

    // A submission: its body first, up to the limit (what goes past it is read and dropped).
    if (*upload_data_size != 0) {
        if (!request->too_big && request->body.size() + *upload_data_size <= MAX_BODY_BYTES) {
            request->body.append(upload_data, *upload_data_size);
        } else {
            request->too_big = true;
            request->body.clear();
        }
        *upload_data_size = 0;
        return MHD_YES;
    }
    if (request->answered.load()) return send_reply(connection, request->reply);
    if (request->started) return MHD_YES;  // resumed before the answer: wait on
    request->started = true;
    if (request->too_big) request->body.assign(MAX_BODY_BYTES + 1, ' ');  // the API's own 413
    // Suspended until the API answers; the answer resumes it, on whichever thread it comes.
    MHD_suspend_connection(connection);
    server.api.submit(request->body, language, address_of(connection), [request, connection](Reply reply) {
        request->reply = std::move(reply);
        request->answered.store(true);
        MHD_resume_connection(connection);
    });
    return MHD_YES;
}

void on_completed(void* context, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    auto* request = static_cast<Request*>(*state);
    if (request == nullptr) return;
    static_cast<BoardServer::Impl*>(context)->in_hand.fetch_sub(1);
    delete request;
    *state = nullptr;
}

size_t unescape(void*, MHD_Connection*, char* text) { return unescape_request_text(text); }

// The library's own messages would name the asker; the board keeps them to itself.
void quiet_log(void*, const char*, va_list) {}

}  // namespace

BoardServer::BoardServer(BoardApi& api, ServerOptions options)
    : impl_(std::make_unique<Impl>(api, std::move(options))) {}

BoardServer::~BoardServer() { stop(0); }

bool BoardServer::start(std::string& error) {
    Impl& s = *impl_;
    if (!s.options.page_folder.empty()) {
        char resolved[PATH_MAX];
        if (realpath(s.options.page_folder.c_str(), resolved) == nullptr) {
            error = "cannot open the page's folder " + s.options.page_folder + ": " + std::strerror(errno);
            return false;
        }
        s.page_root = resolved;
        // Where scripts/web puts the brotli and gzip copies of the page it builds.
        struct stat info {};
        if (realpath((s.page_root + "-compressed").c_str(), resolved) != nullptr && stat(resolved, &info) == 0 &&
            S_ISDIR(info.st_mode))
            s.compressed_root = resolved;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(s.options.port);
    if (getaddrinfo(s.options.host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
        error = "cannot listen on " + s.options.host + ": no such address";
        return false;
    }
    sockaddr_storage where{};
    std::memcpy(&where, found->ai_addr, found->ai_addrlen);
    const bool v6 = found->ai_family == AF_INET6;
    freeaddrinfo(found);

    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    if (v6) flags |= MHD_USE_IPv6;
    s.daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &on_request, &s,
                                MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&where),
                                MHD_OPTION_THREAD_POOL_SIZE, READING_THREADS,
                                MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(SERVER_CONNECTIONS),
                                MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(s.options.per_address),
                                MHD_OPTION_CONNECTION_TIMEOUT, CONNECTION_TIMEOUT_S,
                                MHD_OPTION_CONNECTION_MEMORY_LIMIT, CONNECTION_MEMORY,
                                MHD_OPTION_NOTIFY_COMPLETED, &on_completed, &s,
                                MHD_OPTION_EXTERNAL_LOGGER, &quiet_log, nullptr,
                                MHD_OPTION_UNESCAPE_CALLBACK, &unescape, nullptr,
                                MHD_OPTION_END);
    if (s.daemon == nullptr) {
        error = "cannot listen on " + s.options.host + ":" + port + " (taken, or not this machine's)";
        return false;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(s.daemon, MHD_DAEMON_INFO_LISTEN_FD);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (info != nullptr && getsockname(info->listen_fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
        s.port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                             : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    }
    return true;
}

std::string BoardServer::address() const {
    const std::string& host = impl_->options.host;
    const bool v6 = host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(impl_->port) + "/";
}

void BoardServer::stop(int grace_s) {
    Impl& s = *impl_;
    if (s.daemon == nullptr) return;
    // No new connection (refused at once, not left waiting in the backlog); those open go on.
    // The socket itself is closed only once the library is stopped: its threads may still hold it.
    const MHD_socket listening = MHD_quiesce_daemon(s.daemon);
    if (listening != MHD_INVALID_SOCKET) shutdown(listening, SHUT_RDWR);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(grace_s);
    while (s.in_hand.load() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    MHD_stop_daemon(s.daemon);
    s.daemon = nullptr;
    if (listening != MHD_INVALID_SOCKET) close(listening);
}
