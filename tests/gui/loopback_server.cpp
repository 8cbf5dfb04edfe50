#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace vantor::test {

namespace {

// 200, 302 and 404 get their usual phrase; any other code set through serve, e.g. 500, goes out as
// "500 Status".
const char* reason_phrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

// send may take only part of the buffer, so this loops until every byte is gone; MSG_NOSIGNAL
// turns a write to a closed peer into an error instead of SIGPIPE, and false tells the caller to
// stop serving.
bool send_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace

LoopbackServer::LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname then reads
    // back into the same struct.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the loopback server cannot listen");
    port_ = ntohs(address.sin_port);
    // The acceptor starts only after port_ is set, and any failure above throws before a thread
    // exists.
    acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
    // Unblocks accept() and every read, then waits for the threads.
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    // The acceptor has been joined, so nothing is added to connections_ or threads_ while these
    // loops run.
    for (int fd : connections_)
        ::shutdown(fd, SHUT_RDWR);
    for (auto& thread : threads_)
        thread.join();
    // Descriptors are closed only after every thread has been joined, so no thread still reads or
    // writes a descriptor number the system could reuse.
    for (int fd : connections_)
        ::close(fd);
    ::close(listener_);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Same listener and port as url(), but a different host name, so a browser counts it as another
// site.
std::string LoopbackServer::other_site_url(const std::string& path) const {
    return "http://localhost:" + std::to_string(port_) + path;
}

std::string LoopbackServer::url_on(const std::string& host, const std::string& path) const {
    return "http://" + host + ":" + std::to_string(port_) + path;
}

// Replies are appended rather than replaced; reply_for searches from the end, so a later serve for
// the same path wins.
void LoopbackServer::serve(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_.emplace_back(path, std::move(reply));
}

void LoopbackServer::serve_page(const std::string& path, const std::string& html) {
    Reply reply;
    reply.body = html;
    serve(path, std::move(reply));
}

void LoopbackServer::redirect(const std::string& path, const std::string& location) {
    Reply reply;
    reply.status = 302;
    reply.headers = {{"Location", location}};
    serve(path, std::move(reply));
}

std::vector<std::string> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Compares the whole logged path, query included: "/next?x" does not count as "/next".
bool LoopbackServer::was_requested(const std::string& path) const {
    for (const auto& request : requests()) {
        if (request == path) return true;
    }
    return false;
}

LoopbackServer::Reply LoopbackServer::reply_for(const std::string& path) {
    std::lock_guard lock(mutex_);
    // The path is logged with its query before lookup, while the lookup ignores it:
    // "/a/long/path?q=1" is answered by the reply for "/a/long/path".
    requests_.push_back(path);
    const auto bare = path.substr(0, path.find('?'));
    // The last reply set for a path counts.
    for (auto it = replies_.rbegin(); it != replies_.rend(); ++it) {
        if (it->first == bare) return it->second;
    }
    Reply missing;
    missing.status = 404;
    missing.body = "<title>not found</title>";
    return missing;
}

void LoopbackServer::accept_loop() {
    for (;;) {
        // Fails once the destructor shuts the listener down, which ends this thread.
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        // The new thread's first reply_for waits on this lock until its own std::thread has been
        // stored.
        std::lock_guard lock(mutex_);
        connections_.push_back(fd);
        threads_.emplace_back([this, fd] { serve_connection(fd); });
    }
}

void LoopbackServer::serve_connection(int fd) {
    std::string buffer;
    for (;;) {
        // One request: its head up to the blank line, and a body as long as
        // it says (a form's).
        std::size_t end;
        // TCP may split a request or join several; bytes past the blank line stay in buffer for
        // the body or the next request.
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
            char chunk[4096];
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0) return;
            buffer.append(chunk, static_cast<std::size_t>(got));
        }
        const std::string head = buffer.substr(0, end);
        buffer.erase(0, end + 4);
        std::size_t body_length = 0;
        // Only these two spellings are recognised; stoul skips the space after the colon, so
        // "Content-Length: 12" gives 12.
        for (const char* name : {"\r\nContent-Length:", "\r\ncontent-length:"}) {
            if (const auto at = head.find(name); at != std::string::npos)
                body_length = std::stoul(head.substr(at + std::string(name).size()));
        }
        while (buffer.size() < body_length) {
            char chunk[4096];
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0) return;
            buffer.append(chunk, static_cast<std::size_t>(got));
        }
        // The body is read only to be dropped, so the next request starts where it should.
        buffer.erase(0, body_length);

        // In "GET /next?x HTTP/1.1" the path is the text between the first two spaces, "/next?x".
        const auto first_space = head.find(' ');
        const auto second_space = head.find(' ', first_space + 1);
        const Reply reply = reply_for(head.substr(first_space + 1, second_space - first_space - 1));
        std::string out =
            "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_phrase(reply.status) + "\r\n";
        out += "Content-Type: " + reply.content_type + "\r\n";
        // An endless reply has no length, so the client can only find its end when the connection
        // closes; hence "Connection: close" and no return to the loop.
        const bool endless = reply.delivery == Reply::Delivery::Endless;
        if (!endless) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        out += "Cache-Control: no-store\r\n";
        for (const auto& [name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        if (!endless) out += "\r\n";
        if (endless) {
            out += "Connection: close\r\n\r\n";
            if (!send_all(fd, out.data(), out.size())) return;
            // Repeats until a send fails, when the client closes or the destructor shuts the
            // socket; the sleep paces the stream.
            while (send_all(fd, reply.body.data(), reply.body.size()))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
        const bool whole = reply.delivery == Reply::Delivery::Whole;
        // The half deliveries send body.size() / 2 bytes, e.g. 500 of a 1001-byte body, while
        // Content-Length still says 1001, so the client sees a short body.
        out += whole ? reply.body : reply.body.substr(0, reply.body.size() / 2);
        if (!send_all(fd, out.data(), out.size())) return;
        if (reply.delivery == Reply::Delivery::CloseHalfWay) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
        if (reply.delivery == Reply::Delivery::HoldHalfWay) {
            // Nothing more comes; the read ends when the server does.
            char ignored[256];
            // Waits for the client to close or the destructor's shutdown; the connection is then
            // left, and the Whole case loops back for the next request.
            while (::recv(fd, ignored, sizeof ignored, 0) > 0) {
            }
            return;
        }
    }
}

}  // namespace vantor::test
