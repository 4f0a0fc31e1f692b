// The HTTP front end against hostile or broken clients, over real loopback
// sockets: nobody unauthenticated reaches the handler or gets to upload a
// body, and a misbehaving client never stalls the others.

#include "HttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace orvhost;

namespace
{
class CountingHandler : public RequestHandler
{
public:
    std::atomic<int> calls{0};
    HttpResponse handle(const HttpRequest& request) override
    {
        ++calls;
        if (request.body == "slow")
        {
            usleep(300000);
        }
        HttpResponse response;
        response.body = "user=" + request.user + " body=" + std::to_string(request.body.size());
        return response;
    }
};

unsigned short _freePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// Base64 of "user:password" pairs used below.
const char goodAuth[] = "Authorization: Basic YWxpY2U6czNjcmV0\r\n";  // alice:s3cret
const char wrongAuth[] = "Authorization: Basic YWxpY2U6d3Jvbmc=\r\n"; // alice:wrong

class HttpRobustness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/orv-httprobXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        _dir = dir;
        users = std::make_unique<UserStore>(_dir + "/users");
        users->setPassword("alice", "s3cret");
        users->save();
        HttpServerConfig config;
        config.httpPort = _freePort();
        config.httpsPort = 0;
        config.workerThreads = 2;
        config.maxBodyBytes = 64 * 1024;
        config.idleTimeoutSeconds = 30;
        port = config.httpPort;
        server = std::make_unique<HttpServer>(config, handler, *users, log);
        server->start();
    }
    void TearDown() override
    {
        server.reset();
        unlink((_dir + "/users").c_str());
        rmdir(_dir.c_str());
    }

    int connectClient() const
    {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        return fd;
    }
    // What the server sent within the wait; "" when it said nothing.
    static std::string readAnswer(int fd, int waitMs = 5000)
    {
        std::string out;
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, waitMs) == 1)
        {
            char buf[4096];
            ssize_t n = read(fd, buf, sizeof(buf));
            if (n <= 0)
            {
                break;
            }
            out.append(buf, static_cast<size_t>(n));
            if (out.find("\r\n\r\n") != std::string::npos)
            {
                waitMs = 200; // headers are in; collect what body follows
            }
        }
        return out;
    }
    std::string exchange(const std::string& request) const
    {
        int fd = connectClient();
        EXPECT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
        std::string answer = readAnswer(fd);
        close(fd);
        return answer;
    }
    static std::string post(const std::string& auth, const std::string& body)
    {
        return "POST /cimom HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + auth +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    std::string _dir;
    std::unique_ptr<UserStore> users;
    CountingHandler handler;
    AccessLog log{""};
    std::unique_ptr<HttpServer> server;
    unsigned short port = 0;
};

TEST_F(HttpRobustness, OnlyVerifiedUsersReachTheHandler)
{
    struct Case
    {
        const char* name;
        std::string auth;
    };
    const Case refused[] = {
        {"none", ""},
        {"wrong password", wrongAuth},
        {"empty user", "Authorization: Basic OnMzY3JldA==\r\n"}, // :s3cret
        {"no colon", "Authorization: Basic YWxpY2U=\r\n"},       // alice
        {"bad base64", "Authorization: Basic !!!!\r\n"},
        {"other scheme", "Authorization: Digest username=\"alice\"\r\n"},
        {"control char in user", "Authorization: Basic YWwKaWNlOnMzY3JldA==\r\n"}, // al\nice
        {"very long", "Authorization: Basic " + std::string(20000, 'Q') + "\r\n"},
    };
    for (const Case& c : refused)
    {
        std::string answer = exchange(post(c.auth, "x"));
        EXPECT_NE(answer.find(" 401 "), std::string::npos) << c.name << ": " << answer;
    }
    EXPECT_EQ(handler.calls, 0);
    std::string answer = exchange(post(goodAuth, "hello"));
    EXPECT_NE(answer.find("user=alice body=5"), std::string::npos) << answer;
}

TEST_F(HttpRobustness, WrongCredentialsAreRefusedBeforeAnyBodyIsRead)
{
    // An announced body that never comes: with bad credentials the answer must
    // not wait for it, so nobody unauthenticated can make the server hold
    // uploads in memory.
    for (const std::string& auth : {std::string(wrongAuth), std::string()})
    {
        int fd = connectClient();
        std::string head =
            "POST /cimom HTTP/1.1\r\nHost: x\r\n" + auth + "Content-Length: 60000\r\n\r\n";
        ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
        std::string answer = readAnswer(fd);
        EXPECT_NE(answer.find(" 401 "), std::string::npos) << "[" << auth << "] " << answer;
        close(fd);
    }
    EXPECT_EQ(handler.calls, 0);
}

TEST_F(HttpRobustness, BodiesArriveWholeAfterLogin)
{
    // Empty, split and chunked bodies of a verified user all reach the
    // handler complete, on one keep-alive connection.
    int fd = connectClient();
    std::string big(50000, 'b');
    std::string first =
        "POST /cimom HTTP/1.1\r\nHost: x\r\n" + std::string(goodAuth) + "Content-Length: 0\r\n\r\n";
    ASSERT_GT(write(fd, first.data(), first.size()), 0);
    EXPECT_NE(readAnswer(fd).find("body=0"), std::string::npos);

    std::string second = "POST /cimom HTTP/1.1\r\nHost: x\r\n" + std::string(goodAuth) +
                         "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n";
    ASSERT_GT(write(fd, second.data(), second.size()), 0);
    usleep(100000); // the body follows the headers in a later packet
    ASSERT_GT(write(fd, big.data(), big.size()), 0);
    EXPECT_NE(readAnswer(fd).find("body=50000"), std::string::npos);

    std::string chunked = "POST /cimom HTTP/1.1\r\nHost: x\r\n" + std::string(goodAuth) +
                          "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n";
    ASSERT_GT(write(fd, chunked.data(), chunked.size()), 0);
    EXPECT_NE(readAnswer(fd).find("body=5"), std::string::npos);
    close(fd);
    EXPECT_EQ(handler.calls, 3);
}

TEST_F(HttpRobustness, OversizedBodiesAreRefused)
{
    std::string announced = exchange("POST /cimom HTTP/1.1\r\nHost: x\r\n" + std::string(goodAuth) +
                                     "Content-Length: 999999999\r\n\r\n");
    EXPECT_NE(announced.find(" 413 "), std::string::npos) << announced;

    // A chunked body gives no length up front: the connection is dropped once
    // it passes the limit, and the server goes on serving.
    int fd = connectClient();
    std::string head = "POST /cimom HTTP/1.1\r\nHost: x\r\n" + std::string(goodAuth) +
                       "Transfer-Encoding: chunked\r\n\r\n";
    ASSERT_GT(write(fd, head.data(), head.size()), 0);
    std::string chunk = "8000\r\n" + std::string(0x8000, 'c') + "\r\n";
    for (int i = 0; i < 4; ++i)
    {
        if (write(fd, chunk.data(), chunk.size()) <= 0)
        {
            break;
        }
    }
    readAnswer(fd, 2000);
    close(fd);
    EXPECT_EQ(handler.calls, 0);
    EXPECT_NE(exchange(post(goodAuth, "ok")).find("body=2"), std::string::npos);
}
} // namespace

TEST_F(HttpRobustness, StopFinishesEveryRequestAlreadyTaken)
{
    // More slow requests than workers, so some wait in the queue when the
    // server is told to stop at once: every one of them is still answered,
    // and no worker touches a connection after the daemon is gone.
    const int clients = 5;
    std::vector<int> fds;
    for (int i = 0; i < clients; ++i)
    {
        int fd = connectClient();
        std::string request = post(goodAuth, "slow");
        ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
        fds.push_back(fd);
    }
    while (handler.calls == 0)
    {
        usleep(10000);
    }
    std::thread stopper([this] { server->stop(0); });
    for (int fd : fds)
    {
        std::string answer = readAnswer(fd);
        EXPECT_NE(answer.find(" 200 "), std::string::npos) << answer;
        close(fd);
    }
    stopper.join();
    EXPECT_EQ(handler.calls, clients);
}

TEST_F(HttpRobustness, ASecondServerOnABusyPortRefusesToStart)
{
    // Sharing the port would let the kernel split connections between the
    // two servers; the second one must fail and name the port.
    HttpServerConfig config;
    config.httpPort = port;
    config.httpsPort = 0;
    config.workerThreads = 1;
    CountingHandler other;
    HttpServer second(config, other, *users, log);
    try
    {
        second.start();
        FAIL() << "a second server started on port " << port;
    }
    catch (const HttpServerError& e)
    {
        EXPECT_NE(std::string(e.what()).find("port " + std::to_string(port)), std::string::npos)
            << e.what();
    }
    std::string answer = exchange(post(goodAuth, "hello"));
    EXPECT_NE(answer.find("user=alice body=5"), std::string::npos) << answer;
    EXPECT_EQ(other.calls, 0);
}

namespace
{
// " 200 " of "HTTP/1.1 200 OK"; "" when nothing came.
std::string _status(const std::string& answer)
{
    return answer.size() < 13 ? "" : answer.substr(8, 5);
}
} // namespace

TEST_F(HttpRobustness, AmbiguousFramingAndMalformedHeadersAreRefused)
{
    // Each row is one request head (and body); the refused ones never reach
    // the handler, the accepted ones do as alice.
    const std::string auth = goodAuth;
    const std::string start = "POST /cimom HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    struct Case
    {
        const char* what;
        std::string request;
        const char* status;
    } cases[] = {
        {"conflicting Content-Length",
         start + auth + "Content-Length: 2\r\nContent-Length: 5\r\n\r\nhello", " 400 "},
        {"repeated equal Content-Length",
         start + auth + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nhello", " 200 "},
        {"Content-Length with chunked",
         start + auth +
             "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         " 400 "},
        {"unknown transfer coding",
         start + auth + "Transfer-Encoding: gzip, chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", " 501 "},
        {"bare CR in a header value",
         start + auth + "X-Note: a\rb\r\nContent-Length: 5\r\n\r\nhello", " 400 "},
        {"password with a NUL after the right one",
         start + "Authorization: Basic YWxpY2U6czNjcmV0AHg=\r\nContent-Length: 5\r\n\r\nhello",
         " 401 "},
        {"user name with a NUL",
         start + "Authorization: Basic YWxpY2UAOnMzY3JldA==\r\nContent-Length: 5\r\n\r\nhello",
         " 401 "},
        {"junk after the credentials",
         start + "Authorization: Basic YWxpY2U6czNjcmV0 junk\r\nContent-Length: 5\r\n\r\nhello",
         " 401 "},
        {"scheme in lower case",
         start + "Authorization: basic YWxpY2U6czNjcmV0\r\nContent-Length: 5\r\n\r\nhello",
         " 200 "},
        {"scheme in upper case",
         start + "Authorization: BASIC YWxpY2U6czNjcmV0\r\nContent-Length: 5\r\n\r\nhello",
         " 200 "},
        {"signed Content-Length", start + auth + "Content-Length: +5\r\n\r\nhello", " 400 "},
    };
    int accepted = 0;
    for (const Case& c : cases)
    {
        std::string answer = exchange(c.request);
        EXPECT_EQ(_status(answer), c.status) << c.what << ": " << answer;
        if (strcmp(c.status, " 200 ") == 0)
        {
            ++accepted;
            EXPECT_NE(answer.find("user=alice body=5"), std::string::npos) << c.what;
        }
        EXPECT_EQ(handler.calls, accepted) << c.what;
    }
}

TEST_F(HttpRobustness, ChunkingThatCannotEndWellEndsWithinItsDeadline)
{
    // Each head announces a body that never comes whole. Framing the server
    // can judge is answered at once. A chunk size within 64 bits is taken by
    // libmicrohttpd, which hands over only the data, so such a request ends
    // at the request deadline at the latest, never with the handler.
    server.reset();
    HttpServerConfig config;
    config.httpPort = port;
    config.httpsPort = 0;
    config.maxBodyBytes = 64 * 1024;
    config.requestTimeoutSeconds = 2;
    server = std::make_unique<HttpServer>(config, handler, *users, log);
    server->start();

    const std::string start = "POST /cimom HTTP/1.1\r\nHost: x\r\n" + std::string(goodAuth);
    const int atOnce = 1000, deadline = 2000 + 1500;
    struct Case
    {
        const char* what;
        std::string request;
        const char* status; ///< nullptr: the connection may also just end
        int withinMs;
    } cases[] = {
        {"chunk size past 64 bits",
         start + "Transfer-Encoding: chunked\r\n\r\n1ffffffffffffffff\r\nabc", " 413 ", atOnce},
        {"gzip before chunked", start + "Transfer-Encoding: gzip, chunked\r\n\r\n5\r\nab", " 501 ",
         atOnce},
        {"chunked twice", start + "Transfer-Encoding: chunked, chunked\r\n\r\n5\r\nab", " 501 ",
         atOnce},
        {"chunk size 2^64-1", start + "Transfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\nabc",
         nullptr, deadline},
        {"chunk size past the body limit", start + "Transfer-Encoding: chunked\r\n\r\n10001\r\nabc",
         nullptr, deadline},
    };
    for (const Case& c : cases)
    {
        const auto sent = std::chrono::steady_clock::now();
        int fd = connectClient();
        ASSERT_EQ(write(fd, c.request.data(), c.request.size()),
                  static_cast<ssize_t>(c.request.size()));
        std::string answer = readAnswer(fd, 8000);
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - sent)
                                .count();
        close(fd);
        if (c.status != nullptr)
        {
            EXPECT_EQ(_status(answer), c.status) << c.what << ": " << answer;
        }
        else
        {
            EXPECT_TRUE(answer.empty() || answer[9] == '4' || answer[9] == '5')
                << c.what << ": " << answer;
        }
        EXPECT_LT(waited, c.withinMs) << c.what;
    }
    EXPECT_EQ(handler.calls, 0);
    server.reset();
}

TEST_F(HttpRobustness, AChunkedBodyPastTheLimitIsAnswered413)
{
    // The limit is 64 KiB here: 80 KiB in chunks is read, dropped and
    // answered; the next client is served as usual.
    std::string request = "POST /cimom HTTP/1.1\r\nHost: x\r\n" + std::string(goodAuth) +
                          "Transfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 10; ++i)
    {
        request += "2000\r\n" + std::string(0x2000, 'c') + "\r\n";
    }
    request += "0\r\n\r\n";
    std::string answer = exchange(request);
    EXPECT_EQ(_status(answer), " 413 ") << answer;
    EXPECT_EQ(handler.calls, 0);
    EXPECT_NE(exchange(post(goodAuth, "ok")).find("body=2"), std::string::npos);
}

TEST_F(HttpRobustness, LibraryMessagesAreWholeLinesAndRateLimited)
{
    // Every broken request makes libmicrohttpd say something; a client
    // sending a hundred of them gets a bounded number of lines, each whole.
    const auto started = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 100; ++i)
    {
        exchange("POST /cimom HTTP/1.1\r\nHost: x\r\n" + std::string(goodAuth) +
                 "Content-Length: 12x\r\n\r\n");
    }
    std::string printed = testing::internal::GetCapturedStderr();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
            .count();
    size_t lines = 0;
    size_t start = 0;
    for (size_t end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1)
    {
        ++lines;
        EXPECT_EQ(printed.compare(start, 15, "orv-cimserver: "), 0)
            << printed.substr(start, end - start);
    }
    EXPECT_EQ(start, printed.size()) << "a line without its end";
    EXPECT_GT(lines, 0u);
    // A burst per second, and a note of what was left out.
    EXPECT_LE(lines, static_cast<size_t>(seconds + 2) * 21) << printed;
}

namespace
{
// Holds requests whose body is "block" until opened.
class GateHandler : public RequestHandler
{
public:
    std::atomic<int> blocked{0};
    HttpResponse handle(const HttpRequest& request) override
    {
        if (request.body == "block")
        {
            ++blocked;
            std::unique_lock<std::mutex> lock(_mutex);
            _cv.wait_for(lock, std::chrono::seconds(20), [this] { return _open; });
        }
        HttpResponse response;
        response.body = "user=" + request.user;
        return response;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _cv.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _open = false;
};

const char bobAuth[] = "Authorization: Basic Ym9iOmIwYg==\r\n"; // bob:b0b
} // namespace

TEST_F(HttpRobustness, OneUserCannotOccupyEveryWorker)
{
    // Two workers: alice's requests that hang take one at most, and bob is
    // served meanwhile; alice's others wait their turn and are answered.
    server.reset();
    users->setPassword("bob", "b0b");
    users->save();
    GateHandler gate;
    HttpServerConfig config;
    config.httpPort = port;
    config.httpsPort = 0;
    config.workerThreads = 2;
    server = std::make_unique<HttpServer>(config, gate, *users, log);
    server->start();

    std::vector<int> alice;
    for (int i = 0; i < 3; ++i)
    {
        alice.push_back(connectClient());
        std::string request = post(goodAuth, "block");
        ASSERT_EQ(write(alice.back(), request.data(), request.size()),
                  static_cast<ssize_t>(request.size()));
    }
    for (int i = 0; i < 500 && gate.blocked == 0; ++i)
    {
        usleep(10000);
    }
    usleep(300000); // time enough for a second worker to take one of hers
    std::string bob = exchange(post(bobAuth, "hello"));
    EXPECT_NE(bob.find("user=bob"), std::string::npos) << bob;
    EXPECT_EQ(gate.blocked, 1);
    gate.open();
    for (int fd : alice)
    {
        EXPECT_NE(readAnswer(fd).find("user=alice"), std::string::npos);
        close(fd);
    }
    server.reset();
}

TEST_F(HttpRobustness, FailedLoginsBackOffUntilOneSucceeds)
{
    server.reset();
    users->setPassword("bob", "b0b");
    users->save();
    HttpServerConfig config;
    config.httpPort = port;
    config.httpsPort = 0;
    config.loginFreeFailures = 1;
    config.loginBackoffBaseMs = 2000;
    server = std::make_unique<HttpServer>(config, handler, *users, log);
    server->start();

    auto retryAfter = [](const std::string& answer)
    {
        size_t at = answer.find("Retry-After: ");
        return at == std::string::npos ? std::string()
                                       : answer.substr(at + 13, answer.find('\r', at) - at - 13);
    };
    EXPECT_EQ(_status(exchange(post(wrongAuth, "x"))), " 401 ");
    // Refused without a password check, for the address and the name alike.
    std::string right = exchange(post(goodAuth, "x"));
    EXPECT_EQ(_status(right), " 503 ") << right;
    EXPECT_EQ(retryAfter(right), "2") << right;
    EXPECT_EQ(_status(exchange(post(bobAuth, "x"))), " 503 ");
    EXPECT_EQ(handler.calls, 0);

    usleep(2100000);
    EXPECT_EQ(_status(exchange(post(goodAuth, "x"))), " 200 ");
    // The success started the count afresh: one failure, the first delay.
    EXPECT_EQ(_status(exchange(post(wrongAuth, "x"))), " 401 ");
    EXPECT_EQ(retryAfter(exchange(post(goodAuth, "x"))), "2");
    EXPECT_EQ(handler.calls, 1);
    server.reset();
}

TEST_F(HttpRobustness, PasswordChecksQueueOnTheirOwnPoolAndOverflow503)
{
    // One hashing thread and one waiting place: a burst of guesses gets
    // 503 for all it cannot check at once, and no worker hashes anything.
    server.reset();
    HttpServerConfig config;
    config.httpPort = port;
    config.httpsPort = 0;
    config.loginThreads = 1;
    config.maxPendingLogins = 1;
    config.loginFreeFailures = 1000; // the queue alone, not the backoff
    server = std::make_unique<HttpServer>(config, handler, *users, log);
    server->start();

    const int guesses = 16;
    std::vector<int> fds;
    for (int i = 0; i < guesses; ++i)
    {
        // alice:guess<i>, each a password the cache has never seen.
        std::string pair = "alice:guess" + std::to_string(i);
        static const char digits[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string b64;
        for (size_t at = 0; at < pair.size(); at += 3)
        {
            uint32_t n = uint32_t(uint8_t(pair[at])) << 16;
            n |= at + 1 < pair.size() ? uint32_t(uint8_t(pair[at + 1])) << 8 : 0;
            n |= at + 2 < pair.size() ? uint32_t(uint8_t(pair[at + 2])) : 0;
            b64 += digits[n >> 18 & 63];
            b64 += digits[n >> 12 & 63];
            b64 += at + 1 < pair.size() ? digits[n >> 6 & 63] : '=';
            b64 += at + 2 < pair.size() ? digits[n & 63] : '=';
        }
        fds.push_back(connectClient());
        std::string request = post("Authorization: Basic " + b64 + "\r\n", "x");
        ASSERT_EQ(write(fds.back(), request.data(), request.size()),
                  static_cast<ssize_t>(request.size()));
    }
    int refused = 0, overflow = 0;
    for (int fd : fds)
    {
        std::string answer = readAnswer(fd);
        close(fd);
        if (_status(answer) == " 401 ")
        {
            ++refused;
        }
        else
        {
            EXPECT_EQ(_status(answer), " 503 ") << answer;
            EXPECT_NE(answer.find("Retry-After: 1"), std::string::npos) << answer;
            ++overflow;
        }
    }
    EXPECT_EQ(refused + overflow, guesses);
    EXPECT_GE(refused, 1);
    EXPECT_GE(overflow, 1);
    EXPECT_EQ(handler.calls, 0);
    // The pool is free again for the right password.
    EXPECT_EQ(_status(exchange(post(goodAuth, "x"))), " 200 ");
}

TEST_F(HttpRobustness, SlowClientsAreCutAndCrowdsAnswered503)
{
    server.reset();
    HttpServerConfig config;
    config.httpPort = port;
    config.httpsPort = 0;
    config.headTimeoutSeconds = 2;
    config.requestTimeoutSeconds = 3;
    config.idleTimeoutSeconds = 2;
    config.maxConnectionsPerPeer = 3;
    server = std::make_unique<HttpServer>(config, handler, *users, log);
    server->start();

    // Trickles one byte every 300 ms, well inside any idle timeout; true
    // when the server ends the connection within `seconds`.
    auto cutWithin = [](int fd, double seconds, const std::string& trickle)
    {
        for (int i = 0; i < seconds / 0.3; ++i)
        {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 300) == 1)
            {
                char buf[512];
                if (read(fd, buf, sizeof(buf)) <= 0)
                {
                    return true;
                }
            }
            if (!trickle.empty() &&
                send(fd, trickle.data() + i % trickle.size(), 1, MSG_NOSIGNAL) != 1)
            {
                return true;
            }
        }
        return false;
    };
    struct Case
    {
        const char* what;
        std::string head; ///< sent at once
        std::string trickle;
    } cases[] = {
        {"slow head", "POST /cimom HTTP/1.1\r\nHost: x\r\n", "X-Slow: aaaa\r\n"},
        {"slow upload",
         "POST /cimom HTTP/1.1\r\nHost: x\r\n" + std::string(goodAuth) +
             "Content-Length: 60000\r\n\r\n",
         "b"},
        {"idle, nothing sent", "", ""},
        {"idle after a complete request",
         "POST /cimom HTTP/1.1\r\nHost: x\r\n" + std::string(goodAuth) +
             "Content-Length: 1\r\n\r\nx",
         ""},
    };
    for (const Case& c : cases)
    {
        int fd = connectClient();
        ASSERT_EQ(write(fd, c.head.data(), c.head.size()), static_cast<ssize_t>(c.head.size()));
        EXPECT_TRUE(cutWithin(fd, 8, c.trickle)) << c.what << ": still open after 8 s";
        close(fd);
    }
    // Only the complete request was served.
    EXPECT_EQ(handler.calls, 1);

    // Past the per-address limit a client is told to come back, not reset.
    std::vector<int> idle;
    for (int i = 0; i < 3; ++i)
    {
        idle.push_back(connectClient());
    }
    usleep(100000);
    std::string crowded = exchange(post(goodAuth, "x"));
    EXPECT_EQ(_status(crowded), " 503 ") << crowded;
    EXPECT_NE(crowded.find("Retry-After: "), std::string::npos) << crowded;
    for (int fd : idle)
    {
        close(fd);
    }
    usleep(200000);
    EXPECT_EQ(_status(exchange(post(goodAuth, "x"))), " 200 ");
}
