/*
 * Starts a throwaway cluster for load runs: a local aiosmtpd that prints the mail it gets, several
 * server processes sharing one config file and data folder, and a mailbox that reads codes out of
 * the printed mail. The parent learns ports and codes by polling the text files the children write
 * in one temporary folder. The order matters: the mail server and config come before the servers,
 * and the mailbox comes last because it opens the mail file once. Teardown stops the readers and
 * writers before the folder goes.
 */
#include "backend/app/tests/load/load_cluster.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvelo::backend::testing {
namespace {

// Answers an empty string while the file cannot be opened, so a caller may poll before the child
// has created it.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// sin_port stays 0, which makes bind choose an unused port; getsockname then reads back the
// choice.
int freePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// Waits for the line "tarvelo-backend listening on http://127.0.0.1:PORT" and answers PORT.
int waitForPort(const std::filesystem::path& output) {
    const std::regex ready("listening on http://127\\.0\\.0\\.1:([0-9]+)");
    // 600 tries 50 ms apart give a server about 30 seconds to start.
    for (int i = 0; i < 600; ++i) {
        std::smatch match;
        const std::string text = readAll(output);
        if (std::regex_search(text, match, ready))
            return std::stoi(match[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The child's standard error goes to the same file, so the exception carries whatever it
    // complained about.
    throw std::runtime_error("the backend did not start: " + readAll(output));
}

void waitForListener(int port) {
    for (int i = 0; i < 200; ++i) {
        // Each try takes a new socket, because one whose connect has failed cannot portably be
        // used again.
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected =
            ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        if (connected)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the SMTP server did not start");
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& output) {
    _pid = ::fork();
    if (_pid == 0) {
        // Both streams share one descriptor and so one file offset, which lets their output follow
        // on instead of overwriting each other.
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer. It does not search PATH, so
        // argv[0] must be a path. It returns only on failure, and _exit then leaves without
        // running the parent's exit handlers in the child.
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
}

ChildProcess::~ChildProcess() {
    // After kill() the pid has been reaped and the system may give it to another process, so it
    // must not be signalled again.
    if (_ended)
        return;
    ::kill(_pid, SIGTERM);
    ::waitpid(_pid, nullptr, 0);
}

void ChildProcess::kill() {
    ::kill(_pid, SIGKILL);
    ::waitpid(_pid, nullptr, 0);
    _ended = true;
}

// The thread starts inside the initializer list, so _following must stay the last member: follow()
// uses the mutex, the map and the stop flag at once.
Mailbox::Mailbox(std::string path)
    : _path(std::move(path))
    , _following([this] { follow(); }) {}

Mailbox::~Mailbox() {
    _stop = true;
    _following.join();
}

std::optional<std::string> Mailbox::codeFor(const std::string& email) {
    std::unique_lock lock(_mutex);
    // The predicate is checked before waiting, so a code that came before the call is found too.
    // Codes are not removed when read: a second call for the same address answers the latest
    // stored one without waiting.
    const bool found =
        _arrived.wait_for(lock, std::chrono::seconds(10), [&] { return _codes.contains(email); });
    if (!found)
        return std::nullopt;
    return _codes[email];
}

void Mailbox::follow() {
    std::ifstream file(_path);
    std::string pending, line, to;
    while (!_stop) {
        // A line the server is still writing waits for its end.
        if (!std::getline(file, line) || file.eof()) {
            // At the end of the file getline hands over a part of a line. It is kept in pending,
            // so "sign-in co" and a later "de is 123456" are joined. clear() resets the
            // end-of-file state, without which no later read would succeed.
            pending += line;
            line.clear();
            file.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        line = std::exchange(pending, {}) + line;
        if (line.rfind("To: <", 0) == 0)
            to = line.substr(5, line.find('>') - 5);
        const auto at = line.find("sign-in code is ");
        if (at != std::string::npos) {
            std::lock_guard lock(_mutex);
            // The searched phrase is 16 characters long and the code is the six after it. A newer
            // code for the same address replaces the older one.
            _codes[to] = line.substr(at + 16, 6);
            _arrived.notify_all();
        }
    }
}

BackendCluster::BackendCluster(const std::string& program, int processes,
                               const std::string& database, const std::string& lexicon)
    : _folder(std::filesystem::temp_directory_path() /
              ("tarvelo-load-" + std::to_string(::getpid()) + "-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
    std::filesystem::create_directories(_folder);
    const int smtpPort = freePort();
    _smtp = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", "-u", "-m", "aiosmtpd", "-n", "-l",
                                 "127.0.0.1:" + std::to_string(smtpPort)},
        (_folder / "mail.txt").string());
    nlohmann::json config{{"smtp_url", "smtp://127.0.0.1:" + std::to_string(smtpPort)},
                          {"mail_from", "codes@load.test"},
                          {"database_connections", 32},
                          {"worker_threads", 64}};
    if (!database.empty())
        config["database"] = database;
    // The temporary stream is closed at the end of this statement, so the config is complete on
    // disk before a server reads it.
    std::ofstream((_folder / "config.json").string()) << config.dump();
    for (int p = 0; p < processes; ++p) {
        const auto output = _folder / ("server" + std::to_string(p) + ".txt");
        std::vector<std::string> argv{program, "--data-dir", (_folder / "data").string(),
                                      "--config", (_folder / "config.json").string()};
        if (!lexicon.empty())
            argv.insert(argv.end(), {"--lexicon", lexicon});
        _servers.push_back(std::make_unique<ChildProcess>(argv, output.string()));
        // Waits for this server before starting the next, so they do not start up together on the
        // shared store. The ports stay in step with _servers, which lets one index name the same
        // process in both.
        _ports.push_back(waitForPort(output));
    }
    // A mail server that accepts connections has already had its output file opened, so the
    // mailbox finds mail.txt when it opens it.
    waitForListener(smtpPort);
    _mailbox = std::make_unique<Mailbox>((_folder / "mail.txt").string());
}

BackendCluster::~BackendCluster() {
    // The following thread ends first, then the servers, then the mail server they send to. The
    // folder goes last, when no child writes there.
    _mailbox.reset();
    _servers.clear();
    _smtp.reset();
    std::filesystem::remove_all(_folder);
}

} // namespace tarvelo::backend::testing
