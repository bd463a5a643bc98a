// The HTTP/1.0 client. Requests are sent with one WriteLine each, so the
// request and header lines end in LF and the whole request in LF CR LF; the
// score server reads that form. The media layer's socket streams bound every
// wait, so a silent or endless server ends the response instead of the game,
// and the client keeps the reason a request got no answer.
#include "online/http_client.h"

#include "media/media.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr const char* HEX_DIGITS = "0123456789ABCDEF";

bool KeptInUrl(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '+' || c == '-' ||
           c == '.' || c == '_';
}

// Position of an upper-case hex digit; anything else counts as 0.
int DigitValue(char c) {
    for (int i = 0; i < 16; i++)
        if (HEX_DIGITS[i] == c) return i;
    return 0;
}

}  // namespace

Thttp::~Thttp() { Close(); }

int Thttp::Open(const std::string& hostName, int autoCloseAfter) {
    // A connection still open from an earlier Open goes first, stream and all.
    Close();
    failure.clear();
    sock = OpenSocket();
    if (sock == 0) {
        failure = "no socket";
        return 0;
    }
    const uint32_t address = ResolveHost(hostName);
    if (address == 0) {
        failure = "unknown host";
        return 0;
    }
    if (!ConnectSocket(sock, address, port)) {
        failure = SocketFailure(sock);
        return 0;
    }
    host = hostName;
    stream = SocketStream(sock);
    autoClose = autoCloseAfter;
    return stream != 0 ? 1 : 0;
}

std::string Thttp::ReadResponse() {
    std::string response;
    while (!Eof(stream)) response += ReadLine(stream) + "\n";
    // Asked before a close forgets it: a connection cut short, or an answer
    // that is no HTTP answer at all, is no answer.
    failure = SocketFailure(sock);
    if (failure.empty() && response.rfind("HTTP/", 0) != 0) failure = "no HTTP answer";
    if (autoClose == 1) Close();
    if (!response.empty()) response.pop_back();
    return response;
}

std::string Thttp::Get(const std::string& url) {
    WriteLine(stream, "GET /" + url + " HTTP/1.0\nHost: " + host + "\nUser-Agent: " + agent + "\n\n");
    return ReadResponse();
}

std::string Thttp::Post(const std::string& url, const std::vector<std::string>& names,
                        const std::vector<std::string>& values) {
    std::string body;
    for (size_t i = 0; i < names.size(); i++)
        body += UrlEncode(names[i]) + "=" + UrlEncode(i < values.size() ? values[i] : std::string()) + "&";
    if (!body.empty()) body.pop_back();
    WriteLine(stream, "POST /" + url + " HTTP/1.0\nHost: " + host + "\nUser-Agent: " + agent +
                          "\nContent-Length: " + std::to_string(body.size()) +
                          "\nContent-Type: application/x-www-form-urlencoded\n\n" + body);
    return ReadResponse();
}

void Thttp::Close() {
    if (stream != 0) CloseStream(stream);
    stream = 0;
    if (sock != 0) CloseSocket(sock);
    sock = 0;
}

std::string Thttp::UrlEncode(const std::string& text) {
    std::string encoded;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (KeptInUrl(c)) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += HEX_DIGITS[c >> 4];
            encoded += HEX_DIGITS[c & 15];
        }
    }
    return encoded;
}

std::string Thttp::UrlDecode(const std::string& text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); i++) {
        // A percent sign without two characters after it stays as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(16 * DigitValue(text[i + 1]) + DigitValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}
