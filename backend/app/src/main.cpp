// tarvelo-backend: the backend the app signs in to, on this computer. See backend_options.h
// for the command line; it prints "tarvelo-backend listening on http://HOST:PORT" once it
// answers, stops on SIGTERM or SIGINT after the requests in flight, and exits 1 (2 for a
// wrong command line) with one line on standard error when it cannot start.
#include "backend/accounts/src/notification_code_sender.h"
#include "backend/accounts/src/smtp_code_sender.h"
#include "backend/app/src/backend_config.h"
#include "backend/app/src/backend_options.h"
#include "backend/app/src/backend_server.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

using namespace tarvelo::backend;

int main(int argc, char** argv) {
    // The database, its journal files and the folder are the owner's alone.
    ::umask(077);
    // Every thread blocks the stop signals; one thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication application(argc, argv);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::string defaultLexicon = (QCoreApplication::applicationDirPath() +
                                        QStringLiteral("/../share/tarvelo/lexicon.sqlite"))
                                           .toStdString();
    const app::ParsedOptions parsed = app::parseOptions(arguments, defaultLexicon);
    if (!parsed.options) {
        std::fprintf(stderr, "tarvelo-backend: %s\n%s\n", parsed.error.c_str(), app::kUsage);
        return 2;
    }

    std::unique_ptr<accounts::CodeSender> codeSender;
    std::unique_ptr<app::BackendServer> server;
    try {
        const app::BackendConfig config = app::readConfig(parsed.options->configPath);
        if (config.smtpUrl.empty())
            codeSender = std::make_unique<accounts::NotificationCodeSender>();
        else
            codeSender = std::make_unique<accounts::SmtpCodeSender>(accounts::SmtpSettings{
                config.smtpUrl, config.smtpUser, config.smtpPassword, config.mailFrom});
        http::ServerLimits limits;
        limits.workerThreads = static_cast<std::size_t>(config.workerThreads);
        server = std::make_unique<app::BackendServer>(*parsed.options, *codeSender,
                                                      storage::wallClockMs, limits);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvelo-backend: cannot start: %s\n", e.what());
        return 1;
    }
    std::printf("tarvelo-backend listening on http://%s:%d\n", parsed.options->host.c_str(),
                server->port());
    std::fflush(stdout);

    std::thread waiting([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server->stop();
    });
    std::thread serving([&] {
        server->run();
        QMetaObject::invokeMethod(
            &application, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    application.exec();
    serving.join();
    // Wakes the waiting thread when the server ended without a signal.
    pthread_kill(waiting.native_handle(), SIGTERM);
    waiting.join();
    return 0;
}
