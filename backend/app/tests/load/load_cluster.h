#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace tarvelo::backend::testing {

// A child process with its standard output in a file; ended by SIGTERM when destroyed.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::string& output);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Ends it at once with SIGKILL, as a crash would.
    void kill();

private:
    pid_t _pid;
    bool _ended = false;
};

// The sign-in codes Debian's aiosmtpd has printed, by recipient; one thread follows its output.
class Mailbox {
public:
    explicit Mailbox(std::string path);
    ~Mailbox();
    // The code mailed to `email`, waiting up to ten seconds for it.
    std::optional<std::string> codeFor(const std::string& email);

private:
    void follow();

    const std::string _path;
    std::mutex _mutex;
    std::condition_variable _arrived;
    std::map<std::string, std::string> _codes;
    std::atomic<bool> _stop{false};
    std::thread _following;
};

// An SMTP server and `processes` real tarvelo-backend processes on one store (`database`, a
// PostgreSQL connection string, or SQLite in the cluster's folder when empty), each on a port
// of its own on 127.0.0.1. Throws std::runtime_error when a process does not start.
class BackendCluster {
public:
    BackendCluster(const std::string& program, int processes, const std::string& database,
                   const std::string& lexicon);
    ~BackendCluster();

    const std::vector<int>& ports() const { return _ports; }
    Mailbox& mailbox() { return *_mailbox; }
    // The SQLite file the processes share, when they are on SQLite.
    std::filesystem::path sqliteFile() const { return _folder / "data/backend.sqlite"; }
    void kill(std::size_t process) { _servers.at(process)->kill(); }
    // Ends the processes (SIGTERM), so that the store can be read alone.
    void stopServers() { _servers.clear(); }

private:
    const std::filesystem::path _folder;
    std::unique_ptr<ChildProcess> _smtp;
    std::vector<std::unique_ptr<ChildProcess>> _servers;
    std::vector<int> _ports;
    std::unique_ptr<Mailbox> _mailbox;
};

} // namespace tarvelo::backend::testing
