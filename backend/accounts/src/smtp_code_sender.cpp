/*
 * Mails a sign-in code through libcurl. send() checks both addresses, composes the whole message
 * in memory and hands it to curl through a read callback, then blocks until the transfer ends.
 * Each call has its own curl handle and upload state and only reads the settings, so several
 * threads can send at once.
 */
#include "backend/accounts/src/smtp_code_sender.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <mutex>

namespace tarvelo::backend::accounts {
namespace {

// A line break in an address would let it add headers or recipients of its own.
bool safeAddress(const std::string& address) {
    // Angle brackets are refused too, because the address is placed between "<" and ">" and would
    // end that form early.
    return !address.empty() && std::none_of(address.begin(), address.end(), [](char c) {
        return c == '\r' || c == '\n' || c == '<' || c == '>';
    });
}

// The message and how far curl has read it; `sent` never passes the text's size.
struct Upload {
    std::string text;
    std::size_t sent = 0;
};

// curl calls this repeatedly until it returns 0. With a 200-byte buffer, a 300-byte mail goes out
// as 200, then 100, then 0.
std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const std::size_t n = std::min(size * count, upload->text.size() - upload->sent);
    std::memcpy(buffer, upload->text.data() + upload->sent, n);
    upload->sent += n;
    return n;
}

} // namespace

// `from` and `to` go into the headers as they are, so they must have passed safeAddress().
std::string signInMail(const std::string& from, const std::string& to, const std::string& code) {
    // The C locale keeps day and month names in English, as mail headers require; the fixed
    // "+0000" is right because the time is UTC.
    const QString date = QLocale::c().toString(QDateTime::currentDateTimeUtc(),
                                               QStringLiteral("ddd, dd MMM yyyy HH:mm:ss +0000"));
    return "Date: " + date.toStdString() + "\r\nFrom: <" + from + ">\r\nTo: <" + to +
           ">\r\nSubject: Your Tarvelo sign-in code\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n\r\n" +
           signInCodeText(code) + "\r\n";
}

SmtpCodeSender::SmtpCodeSender(SmtpSettings settings)
    : _settings(std::move(settings)) {
    // curl's global set-up is to run once per process, before any handle is made, however many
    // senders are constructed.
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool SmtpCodeSender::send(const std::string& email, const std::string& code) {
    if (!safeAddress(email) || !safeAddress(_settings.from))
        return false;
    const std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return false;
    // This, like the recipient list below, is used by pointer during the transfer and must outlive
    // curl_easy_perform().
    Upload upload{signInMail(_settings.from, email, code)};
    const std::string from = "<" + _settings.from + ">";
    const std::string to = "<" + email + ">";
    const std::unique_ptr<curl_slist, void (*)(curl_slist*)> recipients(
        curl_slist_append(nullptr, to.c_str()), curl_slist_free_all);
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, _settings.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // With a user name TLS is required, so the password is not sent over a plain connection;
    // without one, TLS is used if the server offers it.
    curl_easy_setopt(handle, CURLOPT_USE_SSL,
                     _settings.user.empty() ? CURLUSESSL_TRY : CURLUSESSL_ALL);
    if (!_settings.user.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, _settings.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, _settings.password.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    // Keeps curl from using signals for its timeouts, which does not suit a process with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 10L);
    // Covers the whole transfer, connecting included, and so bounds how long a worker thread is
    // held.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 30L);
    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        // The address is the learner's own: left out of the log.
        std::fprintf(stderr, "tarvelo-backend: cannot mail a sign-in code: %s\n",
                     curl_easy_strerror(result));
        return false;
    }
    // Means the mail server took the message, not that it reached the inbox.
    return true;
}

} // namespace tarvelo::backend::accounts
