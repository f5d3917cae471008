/*
 * Turns the data layer's critical and fatal log messages into test results. A message handler is
 * placed in front of the handler installed before it and always passes messages on first. For a
 * "quelt.db" message it then records the text in the innermost live collector, or else fails the
 * running test. Collectors stack through m_outer, so they must end in reverse order of creation.
 */
#include "support/datalayercheck.h"

#include <QMutex>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstring>

namespace qtest {

struct DataLayerCheckAccess {
    static void add(DataLayerErrorCollector *c, const QString &m) { c->m_messages << m; }
};

namespace {

QtMessageHandler g_previous = nullptr;
QMutex g_mutex;
DataLayerErrorCollector *g_collector = nullptr;

void checkMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Chained first, so every message still reaches the earlier handler, whether or not it is then
    // counted.
    if (g_previous)
        g_previous(type, context, message);
    const bool dataLayer = context.category && std::strcmp(context.category, "quelt.db") == 0;
    if (!dataLayer || (type != QtCriticalMsg && type != QtFatalMsg))
        return;
    {
        QMutexLocker lock(&g_mutex);
        if (g_collector) {
            DataLayerCheckAccess::add(g_collector, message);
            return;
        }
    }
    // Reached only when no collector lives. The failure is reported after the lock has been
    // released.
    ADD_FAILURE() << "data layer programming error: " << message.toStdString();
}

} // namespace

void installDataLayerCheck()
{
    g_previous = qInstallMessageHandler(checkMessage);
}

DataLayerErrorCollector::DataLayerErrorCollector()
{
    QMutexLocker lock(&g_mutex);
    m_outer = g_collector;
    g_collector = this;
}

DataLayerErrorCollector::~DataLayerErrorCollector()
{
    QMutexLocker lock(&g_mutex);
    g_collector = m_outer;
}

} // namespace qtest
