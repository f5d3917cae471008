#pragma once

// Private to the data layer: the storage a dataset's read rows live in.
//
// A read of a million rows made several small allocations per row (the row,
// its values, each distinct text), and glibc's malloc and free were then
// most of what a long read cost. Here the rows and their values are carved
// one after the other from chunks of a dataset's own, and the texts are
// decoded one after the other into shared blocks of UTF-16: each text value
// is a QString pointing into a block and holding a reference to it through
// Qt's own counting, so a text copied out of the dataset stays valid after
// the dataset went, and reading a row allocates nothing. Rows made by
// editing (append, insert) and the copies of values an edit keeps live on
// the heap as before.

#include <QString>
#include <QStringDecoder>
#include <QVariant>

#include <cstddef>
#include <memory>
#include <vector>

namespace qdb {

/// Chunks of memory handed out one after the other and freed together, and
/// the text block texts are decoded into.
class RowStore {
public:
    RowStore() = default;
    ~RowStore();
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    /// `bytes` aligned for any value; kept till reset().
    void *allocate(std::size_t bytes);
    /// Frees every chunk: only once nothing allocated here is in use. The
    /// texts handed out stay valid (their blocks go with their last copy).
    void reset();
    /// Trades everything held with `other` (rows read into a store of their
    /// own taking the place of a dataset's rows).
    void swap(RowStore &other) noexcept;

    /// The UTF-8 text as a QString in the current text block ('' for an
    /// empty one, never a null QString).
    QString text(const char *utf8, qsizetype size);

private:
    void newChunk(std::size_t atLeast);
    void newTextBlock(qsizetype atLeast);
    void releaseTextBlock();

    struct Chunk {
        std::unique_ptr<std::byte[]> memory;
        std::size_t size = 0;
    };
    std::vector<Chunk> m_chunks;
    std::size_t m_used = 0; // in the last chunk
    std::size_t m_nextChunk = 0;

    QArrayData *m_block = nullptr; // holds one reference while current
    char16_t *m_blockData = nullptr;
    qsizetype m_blockUsed = 0, m_blockCapacity = 0, m_nextBlock = 0;
    // as QString::fromUtf8 reads: a leading byte order mark is kept
    QStringDecoder m_utf8{QStringDecoder::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom};
};

/// The allocator of a row's values: from a RowStore (deallocation then
/// frees nothing; the store's reset() does), or the heap when it has none.
/// A copy of the values goes to the heap.
template <class T>
class RowAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;
    using is_always_equal = std::false_type;

    RowAllocator() noexcept = default;
    explicit RowAllocator(RowStore *store) noexcept : m_store(store) {}
    template <class U>
    RowAllocator(const RowAllocator<U> &other) noexcept : m_store(other.store())
    {}

    T *allocate(std::size_t n)
    {
        if (m_store)
            return static_cast<T *>(m_store->allocate(n * sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T *p, std::size_t n) noexcept
    {
        if (!m_store)
            std::allocator<T>().deallocate(p, n);
    }
    RowAllocator select_on_container_copy_construction() const noexcept { return RowAllocator(); }
    RowStore *store() const noexcept { return m_store; }

    template <class U>
    bool operator==(const RowAllocator<U> &other) const noexcept
    {
        return m_store == other.store();
    }

private:
    RowStore *m_store = nullptr;
};

/// A row's values, one per field.
using Values = std::vector<QVariant, RowAllocator<QVariant>>;

} // namespace qdb
