#include "platform/net/curlsession.h"

#include <mutex>

namespace qnet::detail {

CurlSession::CurlSession()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curl_easy_init();
    if (!m_curl)
        return;
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_buffer);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CurlSession::progress);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
}

CurlSession::~CurlSession()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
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
        return 1;
    }
    return 0;
}

bool CurlSession::perform()
{
    m_error.clear();
    m_stopped = false;
    m_buffer[0] = 0;
    if (!m_curl) {
        m_error = QStringLiteral("無法建立網路連線");
        return false;
    }
    const CURLcode code = curl_easy_perform(m_curl);
    if (code == CURLE_OK)
        return true;
    if (m_stopped)
        m_error = QStringLiteral("作業已取消");
    else
        m_error = QString::fromUtf8(m_buffer[0] ? m_buffer : curl_easy_strerror(code)).trimmed();
    return false;
}

} // namespace qnet::detail
