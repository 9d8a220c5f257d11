#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the update's tests and benchmarks: fixed routes,
// byte ranges ("Range: bytes=N-"), keep-alive, and scripted faults (a connection closed at a
// given offset, a delay before the answer, slow sending). Never listens beyond loopback.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hk::test {

struct TestRoute {
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    int delayMs = 0;             // wait before answering
    long long cutAt = -1;        // close the connection when the body offset reaches this...
    int cutTimes = 0;            // ...this many times (-1: every time)
    bool honourRange = true;     // false: answer every request with the whole body
    size_t chunkBytes = 256 * 1024;
    int chunkDelayMs = 0;        // pause after every chunk (slow server)
    int errorTimes = 0;          // answer the first requests with errorStatus and an error page
    int errorStatus = 503;
};

struct TestRequest {
    std::string path;
    std::string query;
    std::string userAgent;
    long long rangeStart = -1;   // -1: no Range header
};

class CTestHttpServer {
public:
    CTestHttpServer();
    ~CTestHttpServer();
    CTestHttpServer(const CTestHttpServer&) = delete;
    CTestHttpServer& operator=(const CTestHttpServer&) = delete;

    bool Start();  // binds an ephemeral port on 127.0.0.1
    void Stop();
    int Port() const { return m_port; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    void SetRoute(const std::string& path, TestRoute route);
    std::vector<TestRequest> Requests() const;
    long long BytesSent(const std::string& path) const;  // body bytes, over all requests
    int RequestCount(const std::string& path) const;

private:
    void AcceptLoop();
    void Serve(int fd);
    bool Answer(int fd, const TestRequest& req);  // false: close the connection

    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    std::map<std::string, TestRoute> m_routes;
    std::map<std::string, int> m_cutsDone;
    std::map<std::string, int> m_errorsDone;
    std::map<std::string, long long> m_bytesSent;
    std::vector<TestRequest> m_requests;
    std::vector<std::thread> m_connThreads;
    std::vector<int> m_connFds;
};

// A port on 127.0.0.1 that refuses connections (bound, then closed).
int ClosedLoopbackPort();

}  // namespace hk::test
