#include "platform/db/rowstore.h"

#include <QArrayDataPointer>

#include <algorithm>
#include <utility>

namespace qdb {

namespace {

// Chunks grow from a small dataset's few rows to a long read's megabytes.
constexpr std::size_t kFirstChunk = 4096, kLargestChunk = 4u << 20;
// Text blocks (UTF-16 units) likewise; a text kept out of a dataset keeps
// its block, so they stay small.
constexpr qsizetype kFirstBlock = 1024, kLargestBlock = 32768;
constexpr std::size_t kAlignment = alignof(std::max_align_t);

} // namespace

RowStore::~RowStore()
{
    releaseTextBlock();
}

void *RowStore::allocate(std::size_t bytes)
{
    bytes = (bytes + kAlignment - 1) & ~(kAlignment - 1);
    if (m_chunks.empty() || m_chunks.back().size - m_used < bytes)
        newChunk(bytes);
    void *at = m_chunks.back().memory.get() + m_used;
    m_used += bytes;
    return at;
}

void RowStore::newChunk(std::size_t atLeast)
{
    m_nextChunk = m_nextChunk ? std::min(m_nextChunk * 2, kLargestChunk) : kFirstChunk;
    const std::size_t size = std::max(m_nextChunk, atLeast);
    // new[] of bytes aligns for any fundamental type
    m_chunks.push_back({std::unique_ptr<std::byte[]>(new std::byte[size]), size});
    m_used = 0;
}

void RowStore::reset()
{
    m_chunks.clear();
    m_used = 0;
    m_nextChunk = 0;
    releaseTextBlock();
    m_nextBlock = 0;
}

void RowStore::swap(RowStore &other) noexcept
{
    // Both decoders are stateless: each store keeps its own.
    std::swap(m_chunks, other.m_chunks);
    std::swap(m_used, other.m_used);
    std::swap(m_nextChunk, other.m_nextChunk);
    std::swap(m_block, other.m_block);
    std::swap(m_blockData, other.m_blockData);
    std::swap(m_blockUsed, other.m_blockUsed);
    std::swap(m_blockCapacity, other.m_blockCapacity);
    std::swap(m_nextBlock, other.m_nextBlock);
}

void RowStore::releaseTextBlock()
{
    if (m_block && !m_block->deref())
        QTypedArrayData<char16_t>::deallocate(m_block);
    m_block = nullptr;
    m_blockData = nullptr;
    m_blockUsed = m_blockCapacity = 0;
}

void RowStore::newTextBlock(qsizetype atLeast)
{
    releaseTextBlock();
    m_nextBlock = m_nextBlock ? std::min(m_nextBlock * 2, kLargestBlock) : kFirstBlock;
    const qsizetype capacity = std::max(m_nextBlock, atLeast);
    const auto [header, data] = QTypedArrayData<char16_t>::allocate(capacity);
    m_block = header; // the reference this store holds
    m_blockData = data;
    m_blockCapacity = capacity;
}

QString RowStore::text(const char *utf8, qsizetype size)
{
    if (size == 0)
        return QString(QLatin1String(""));
    // UTF-8 never takes fewer units than UTF-16; one more for the '\0' every
    // QString's data ends with.
    if (m_blockCapacity - m_blockUsed < size + 1)
        newTextBlock(size + 1);
    char16_t *const begin = m_blockData + m_blockUsed;
    QChar *const end = m_utf8.appendToBuffer(reinterpret_cast<QChar *>(begin), QByteArrayView(utf8, size));
    const qsizetype length = reinterpret_cast<char16_t *>(end) - begin;
    begin[length] = u'\0';
    m_blockUsed += length + 1;
    // The string's own reference keeps the block alive as long as it (or a
    // copy) lives; a change to it copies it out first, as to any shared text.
    m_block->ref();
    return QString(QString::DataPointer(static_cast<QTypedArrayData<char16_t> *>(m_block), begin, length));
}

} // namespace qdb
