/*
 * Loads libcurl on demand and wraps one easy handle per CurlSession. CurlLibrary::get resolves the
 * library's functions once. The constructor creates a handle wired to an error buffer and a
 * progress callback. perform runs the transfer and turns a failure into a message, telling a stop
 * asked for by the keep-going callback apart from other errors.
 */
#include "platform/net/curlsession.h"

#include "platform/sys/sharedlibrary.h"

namespace qnet::detail {

namespace {

bool resolveCurl(void *library, CurlLibrary &curl)
{
    // Fails as soon as any of the nine functions is missing; curl_global_init runs only after all
    // of them were found.
    if (!qsys::resolveFunction(library, "curl_global_init", &curl.globalInit)
        || !qsys::resolveFunction(library, "curl_easy_init", &curl.easyInit)
        || !qsys::resolveFunction(library, "curl_easy_cleanup", &curl.easyCleanup)
        || !qsys::resolveFunction(library, "curl_easy_setopt", &curl.easySetopt)
        || !qsys::resolveFunction(library, "curl_easy_getinfo", &curl.easyGetinfo)
        || !qsys::resolveFunction(library, "curl_easy_perform", &curl.easyPerform)
        || !qsys::resolveFunction(library, "curl_easy_strerror", &curl.easyStrerror)
        || !qsys::resolveFunction(library, "curl_slist_append", &curl.slistAppend)
        || !qsys::resolveFunction(library, "curl_slist_free_all", &curl.slistFreeAll))
        return false;
    curl.globalInit(CURL_GLOBAL_DEFAULT);
    return true;
}

} // namespace

const CurlLibrary *CurlLibrary::get()
{
    // A function-local static is initialized once, so loading is tried once and its outcome, a
    // null one too, is kept for every later call.
    static const CurlLibrary *const loaded = qsys::loadLibrary("libcurl.so.4", resolveCurl);
    return loaded;
}

CurlSession::CurlSession()
{
    const CurlLibrary *curl = CurlLibrary::get();
    if (!curl)
        return;
    m_curl = curl->easyInit();
    if (!m_curl)
        return;
    setOption(m_curl, CURLOPT_ERRORBUFFER, m_buffer);
    setOption(m_curl, CURLOPT_NOSIGNAL, 1L);
    // NOPROGRESS 0 makes libcurl call progress() during the transfer. Both `this` and m_buffer are
    // handed to libcurl, and the copy operations are deleted, so a session is never copied.
    setOption(m_curl, CURLOPT_NOPROGRESS, 0L);
    setOption(m_curl, CURLOPT_XFERINFOFUNCTION, &CurlSession::progress);
    setOption(m_curl, CURLOPT_XFERINFODATA, this);
}

CurlSession::~CurlSession()
{
    if (m_curl)
        CurlLibrary::get()->easyCleanup(m_curl);
}

void CurlSession::setKeepGoing(std::function<bool()> keepGoing)
{
    m_keepGoing = std::move(keepGoing);
}

int CurlSession::progress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *session = static_cast<CurlSession *>(self);
    if (session->m_keepGoing && !session->m_keepGoing()) {
        session->m_stopped = true;
        // A nonzero return makes libcurl abort the transfer with an error, and m_stopped lets
        // perform report it as a cancel.
        return 1;
    }
    return 0;
}

bool CurlSession::perform()
{
    m_error.clear();
    m_stopped = false;
    // Cleared so a message from an earlier transfer on this handle is not shown again.
    m_buffer[0] = 0;
    if (!m_curl) {
        m_error = QStringLiteral("無法建立網路連線");
        return false;
    }
    const CURLcode code = CurlLibrary::get()->easyPerform(m_curl);
    if (code == CURLE_OK)
        return true;
    if (m_stopped)
        m_error = QStringLiteral("作業已取消");
    else
        m_error = QString::fromUtf8(m_buffer[0] ? m_buffer : CurlLibrary::get()->easyStrerror(code)).trimmed();
    return false;
}

} // namespace qnet::detail
