// Test support: runs cimhost as a child process on a free port, and runs
// shell commands capturing their output. The end-to-end suite can instead
// address an object manager that already serves the module (ExternalServer).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace cimhost::test {

// How many times `what` occurs in `text`, not overlapping.
inline size_t occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh directory under the system's temporary directory, removed again.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cimhost-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `command` with /bin/sh; stdout and stderr are captured separately.
inline CommandResult runCommand(const std::string& command, const TempDir& scratch) {
    std::string outFile = scratch.file("command.out");
    std::string errFile = scratch.file("command.err");
    int status = std::system(("(" + command + ") >" + outFile + " 2>" + errFile).c_str());
    CommandResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(outFile);
    result.err = readFile(errFile);
    return result;
}

// An object manager serving the module that the caller started, named by
// the environment: CDR_E2E_URL (scheme, credentials, host and port, e.g.
// http://owuser:owpass@127.0.0.1:15990; namespace root/cimv2), CDR_E2E_ZPO_ROOT
// (its state directory), CDR_E2E_SERIES (its OpenWBEM series, "3.0" when not
// set). Null when CDR_E2E_URL is not set: the tests then start cimhost
// themselves, which answers as the 3.0 series does.
struct ExternalServer {
    std::string url;       // as given, without trailing slashes: credentials included, as wbemcli takes them
    std::string address;   // scheme, host and port, without the credentials
    std::string user;      // empty when the URL names none
    std::string password;
    std::string zpoRoot;
    std::string series;
};

// Splits an object manager URL "<scheme>://[user[:password]@]host:port";
// trailing slashes are dropped.
inline ExternalServer parseServerUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    ExternalServer server;
    server.url = url;
    server.address = url;
    size_t scheme = url.find("://");
    size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    size_t at = url.find('@', start);
    if (at != std::string::npos && url.find('/', start) > at) {
        std::string credentials = url.substr(start, at - start);
        size_t colon = credentials.find(':');
        server.user = credentials.substr(0, colon);
        if (colon != std::string::npos) server.password = credentials.substr(colon + 1);
        server.address = url.substr(0, start) + url.substr(at + 1);
    }
    return server;
}

inline const ExternalServer* externalServer() {
    static const ExternalServer* const server = []() -> const ExternalServer* {
        const char* url = std::getenv("CDR_E2E_URL");
        if (!url || !*url) return nullptr;
        const char* root = std::getenv("CDR_E2E_ZPO_ROOT");
        if (!root || !*root) throw std::runtime_error("CDR_E2E_URL is set without CDR_E2E_ZPO_ROOT");
        ExternalServer* parsed = new ExternalServer(parseServerUrl(url));
        parsed->zpoRoot = root;
        const char* series = std::getenv("CDR_E2E_SERIES");
        parsed->series = series && *series ? series : "3.0";
        return parsed;
    }();
    return server;
}

// Settings a configured device holds, so that every service property reads.
inline const std::vector<std::string>& deviceSeed() {
    static const std::vector<std::string> seed = {
        "set-binary CDR CDRService FORMAT 01",   "set-binary CDR CDRService TYPE 00",
        "set-binary CDR CDRService LANG 00",     "set-binary CDR CDRService FILTER 00",
        "set-binary CDR CDRService 'FEATURE CODE' f912", "set-binary CDR CDRService DATE 00",
        "set-binary CDR CDRService HEADER 00",   "set-binary CDR CDRService DNIS 00",
        "set-binary CDR CDRService CONNECT 00",  "set-binary CDR CDRService DIGITSSUPP 00",
        "set-binary CDR CDRService DIGITSLIMIT 0010", "set-binary CDR CDRService SCHEDULE 00",
        "set-binary CDR CDRService FILESIZE 0a", "set-int CDR CDRService DISKLIMIT 100",
        "set-binary CDR CDRService NAME 00",     "set-binary CDR CDRService LONGID 00",
        "set-binary CDR CDRService CALLTYPE 00", "set-binary CDR CDRService CHARGE 00",
        "set-binary CDR CDRService SUPERVISE 00", "set-binary CDR CDRService TIME 00",
        "set-binary CDR CDRService HOSPITAL 00", "set-binary CDR CDRPush TransferType 00",
    };
    return seed;
}

#ifdef ZPO_BINARY
// The zpo command the tests read and change the device state with: the
// build's, or CDR_E2E_ZPO where the object manager runs on another CPU
// (zpo of that CPU's build, under its emulator).
inline std::string zpoCommand() {
    const char* command = std::getenv("CDR_E2E_ZPO");
    return command && *command ? command : ZPO_BINARY;
}
#endif

// Whether the object manager under test answers as OpenWBEM 3.2 does where
// the 3.0 series (and cimhost) differ.
inline bool answersAs32() { return externalServer() && externalServer()->series == "3.2"; }

// cimhost listening on 127.0.0.1 on a port it picked itself; stopped with
// SIGTERM by the destructor.
class HostProcess {
public:
    HostProcess(const std::string& binary, std::vector<std::string> arguments, const std::string& logPath)
        : logPath_(logPath) {
        arguments.insert(arguments.begin(), binary);
        arguments.push_back("--listen");
        arguments.push_back("127.0.0.1:0");
        arguments.push_back("--log");
        arguments.push_back(logPath);
        pid_ = fork();
        if (pid_ == 0) {
            // The module prints progress traces on standard output.
            FILE* traces = std::fopen((logPath + ".stdout").c_str(), "w");
            if (traces) dup2(fileno(traces), STDOUT_FILENO);
            std::vector<char*> argv;
            for (std::string& a : arguments) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::string log = readFile(logPath_);
            size_t at = log.find("listening on 127.0.0.1:");
            if (at != std::string::npos) {
                port_ = std::atoi(log.c_str() + at + std::string("listening on 127.0.0.1:").size());
                return;
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~HostProcess() { stop(); }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    bool running() const { return pid_ > 0 && port_ > 0; }
    pid_t pid() const { return pid_; }
    int port() const { return port_; }
    std::string log() const { return readFile(logPath_); }
    // Exit code once stopped (or when it failed to start), else -1.
    int exitCode() const { return exitCode_; }

    int stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
        }
        return exitCode_;
    }

private:
    std::string logPath_;
    pid_t pid_ = -1;
    int port_ = 0;
    int exitCode_ = -1;
};

}  // namespace cimhost::test
