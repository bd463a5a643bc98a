// A throwaway PostgreSQL for a test, made by scripts/pg-cluster.sh in a
// temporary folder of its own and removed with it when the test ends. A test
// that cannot have one skips with the script's reason.
#pragma once

#include <cstdio>
#include <string>

class PostgresCluster {
public:
    PostgresCluster() = default;
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;
    ~PostgresCluster() {
        if (!Folder.empty()) Script("remove " + Folder);
    }

    // Makes and starts the cluster; false with Error set when it cannot.
    bool Start() {
        const std::string output = Script("start");
        const size_t line = output.find('\n');
        if (status_ != 0 || line == std::string::npos || output.find("postgresql://") == std::string::npos) {
            Error = "no PostgreSQL could be started here: " + output;
            while (!Error.empty() && Error.back() == '\n') Error.pop_back();
            return false;
        }
        Folder = output.substr(0, line);
        Uri = output.substr(line + 1);
        while (!Uri.empty() && Uri.back() == '\n') Uri.pop_back();
        return true;
    }
    // Stops it at once, as an outage or a crash would; Resume starts it again.
    bool Halt() { return Script("halt " + Folder), status_ == 0; }
    bool Resume() { return Script("resume " + Folder), status_ == 0; }

    std::string Folder;
    std::string Uri;
    std::string Error;

private:
    // What the script printed, stderr included; status_ its exit status.
    std::string Script(const std::string& arguments) {
        const std::string command = std::string("bash ") + SHREW_TEST_DIR + "/../scripts/pg-cluster.sh " + arguments + " 2>&1";
        std::string output;
        status_ = -1;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
            status_ = pclose(pipe);
        }
        return output;
    }
    int status_ = -1;
};
