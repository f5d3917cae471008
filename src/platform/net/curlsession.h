#pragma once

#include <QString>

#include <functional>

#include <curl/curl.h>

namespace qnet::detail {

/// libcurl, loaded on the first request rather than linked: linked, it and
/// the libraries it needs (TLS, LDAP, Kerberos) are loaded and bound at
/// every start of the program, which most sessions never use.
struct CurlLibrary {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;

    /// The loaded library; null when it cannot be loaded (no handle is made).
    static const CurlLibrary *get();
};

/// The calls on a handle that a CurlSession made (so the library is loaded).
template <class Value>
CURLcode setOption(CURL *curl, CURLoption option, Value value)
{
    return CurlLibrary::get()->easySetopt(curl, option, value);
}
template <class Value>
CURLcode readInfo(CURL *curl, CURLINFO info, Value *value)
{
    return CurlLibrary::get()->easyGetinfo(curl, info, value);
}
inline curl_slist *appendToList(curl_slist *list, const char *text)
{
    return CurlLibrary::get()->slistAppend(list, text);
}
inline void freeList(curl_slist *list)
{
    CurlLibrary::get()->slistFreeAll(list);
}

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
