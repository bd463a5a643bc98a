// A minimal HTTP/1.0 client over one TCP connection: open, send one GET or
// POST, read the whole response as text until the server closes, close.
// There is no HTTP parsing: the caller gets every line of the answer, header
// lines included, each ended by a single LF, and picks out what it needs.
#pragma once

#include <string>
#include <vector>

struct Thttp {
    int sock = 0;    // the socket of the last Open
    int stream = 0;  // the line stream over it, for sending and receiving
    std::string host;  // sent in the Host header
    std::string agent = "TarnThttp/1.0";
    int autoClose = 0;  // 1: Get and Post close the connection after the response
    int port = 80;
    // Why the last Open or request got no answer: "" when it got one, else
    // "unknown host", "Connection refused", "no byte for 10000 ms", "out of
    // time", "no HTTP answer" (nothing, or something else, came back), ...
    std::string failure;

    Thttp() = default;
    Thttp(const Thttp&) = delete;
    Thttp& operator=(const Thttp&) = delete;
    ~Thttp();

    // 1 when connected to host on `port`, 0 when the host is unknown or the
    // connection refused or out of time (then nothing may be sent; only
    // Close is called), with the reason in `failure`.
    int Open(const std::string& hostName, int autoCloseAfter);
    // The response with its line ends turned into single LFs, without the last.
    std::string Get(const std::string& url);
    // A form post of names[i]=values[i]; the response as for Get.
    std::string Post(const std::string& url, const std::vector<std::string>& names,
                     const std::vector<std::string>& values);
    void Close();

    // Digits, letters and + - . _ stay; every other byte becomes %XX.
    static std::string UrlEncode(const std::string& text);
    // %XX (upper-case hex) becomes its byte; "+" stays "+".
    static std::string UrlDecode(const std::string& text);

private:
    std::string ReadResponse();
};
