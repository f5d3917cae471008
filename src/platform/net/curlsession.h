#pragma once

#include <QString>

#include <functional>

#include <curl/curl.h>

namespace qnet::detail {

/// One libcurl handle with the settings every request of ours shares: an
/// error buffer, no signals, and a way to stop a transfer half-way.
class CurlSession {
public:
    CurlSession();
    ~CurlSession();
    CurlSession(const CurlSession &) = delete;
    CurlSession &operator=(const CurlSession &) = delete;

    CURL *handle() const { return m_curl; }
    bool valid() const { return m_curl != nullptr; }
    /// Called while a transfer runs; returning false stops it.
    void setKeepGoing(std::function<bool()> keepGoing);
    /// Runs the transfer; false with `error()` set when it failed.
    bool perform();
    QString error() const { return m_error; }
    bool stopped() const { return m_stopped; }

private:
    static int progress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    CURL *m_curl = nullptr;
    char m_buffer[CURL_ERROR_SIZE] = {};
    std::function<bool()> m_keepGoing;
    QString m_error;
    bool m_stopped = false;
};

} // namespace qnet::detail
