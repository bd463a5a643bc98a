// The score server's web pages as the tests read them: fetched by a plain
// HTTP client, and taken apart by Python's HTML parser or its JSON reader
// (tests/page_parts.py), which prints one part a line.
#pragma once

#include "tests/scratch_folder.h"

#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Whether python3 runs here.
inline bool PythonRuns() { return std::system("python3 -c 'import html.parser, json' >/dev/null 2>&1") == 0; }

// The lines page_parts.py prints for `body` read as "html" or "json".
inline std::vector<std::string> PageParts(const std::string& body, const char* kind) {
    static int count = 0;
    const std::string file = ScratchFolder::Of("page-" + std::to_string(++count));
    std::ofstream(file, std::ios::binary) << body;
    const std::string command =
        std::string("python3 ") + SHREW_TEST_DIR + "/page_parts.py " + kind + " < '" + file + "' 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return lines;
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The parts of one kind ("row", "link", ...), each split at its tabs after the kind.
inline std::vector<std::vector<std::string>> PartsOf(const std::vector<std::string>& lines, const std::string& kind) {
    std::vector<std::vector<std::string>> parts;
    for (const std::string& line : lines) {
        if (line.rfind(kind + "\t", 0) != 0) continue;
        std::vector<std::string> fields;
        size_t start = kind.size() + 1;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        parts.push_back(fields);
    }
    return parts;
}

// A GET on the server at `port` as a browser sends it, with extra headers.
inline httplib::Result GetPage(int port, const std::string& path, const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(20);
    return client.Get(path, headers);
}
