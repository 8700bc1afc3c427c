// Range-checked growable array. Two words wide: the capacity is not stored
// but read from the allocator's block size, so growth follows the pools'
// size classes. Every slot of the capacity holds a constructed element while
// the buffer lives, and bad indices are logged instead of stopping the server.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "memory/clsmanager.h"
#include "util.h"

// How a fresh slot is filled. Specialise for element types whose empty slot
// is not their default value.
template <class T>
struct VectorSlot {
    static void construct(T* slot) { ::new (static_cast<void*>(slot)) T(); }
    static T make() { return T(); }
};

// Pairs of 32-bit integers start as (1, 0).
template <class A, class B>
    requires std::is_integral_v<A> && std::is_integral_v<B> && (sizeof(A) == 4) && (sizeof(B) == 4)
struct VectorSlot<std::pair<A, B>> {
    static void construct(std::pair<A, B>* slot) { ::new (static_cast<void*>(slot)) std::pair<A, B>(1, 0); }
    static std::pair<A, B> make() { return std::pair<A, B>(1, 0); }
};

template <class T>
class Vector {
    static_assert(alignof(T) <= 16, "allocator blocks are 16-byte aligned");

public:
    Vector() = default;

    Vector(const Vector& other)
    {
        buffer_ = copy_of(other);
        length_ = other.length_;
    }

    Vector(Vector&& other) noexcept : length_(other.length_), buffer_(other.buffer_)
    {
        other.length_ = 0;
        other.buffer_ = nullptr;
    }

    ~Vector() { release_buffer(buffer_); }

    // The new buffer is sized for the other's length, not its capacity. It is
    // filled before the old one goes, so a failure leaves this vector as it was.
    Vector& operator=(const Vector& other)
    {
        if (this == &other)
            return *this;
        T* fresh = copy_of(other);
        release_buffer(buffer_);
        buffer_ = fresh;
        length_ = other.length_;
        return *this;
    }

    Vector& operator=(Vector&& other) noexcept
    {
        if (this == &other)
            return *this;
        release_buffer(buffer_);
        length_ = other.length_;
        buffer_ = other.buffer_;
        other.length_ = 0;
        other.buffer_ = nullptr;
        return *this;
    }

    unsigned size() const { return length_; }
    bool empty() const { return length_ == 0; }
    unsigned capacity() const { return capacity_of(buffer_); }

    T* data() { return buffer_; }
    const T* data() const { return buffer_; }
    T* begin() { return buffer_; }
    T* end() { return buffer_ + length_; }
    const T* begin() const { return buffer_; }
    const T* end() const { return buffer_ + length_; }

    // An index at or past the length is logged; the reference then points at a
    // spare slot or a dummy element reset to the empty value, never at a live
    // element and never outside the buffer.
    T& operator[](unsigned index)
    {
        if (index < length_)
            return buffer_[index];
        return out_of_range(index);
    }
    const T& operator[](unsigned index) const
    {
        if (index < length_)
            return buffer_[index];
        return out_of_range(index);
    }
    T& at(unsigned index) { return (*this)[index]; }
    const T& at(unsigned index) const { return (*this)[index]; }

    // Grows to a buffer for exactly n elements (the pools round it up). On
    // failure the vector is unchanged.
    void reserve(unsigned n)
    {
        if (capacity() >= n)
            return;
        T* fresh = take_buffer(n);
        try {
            copy_range(fresh, buffer_, length_);
        } catch (...) {
            release_buffer(fresh);
            throw;
        }
        release_buffer(buffer_);
        buffer_ = fresh;
    }

    void push_back(const T& value) { insert(length_, value); }

    // Index equal to the length appends; past it is logged and ignored.
    void insert(unsigned index, const T& value)
    {
        if (index > length_) {
            log_bug("Index out of range: index = %d, len = %d", int(index), int(length_));
            return;
        }
        if (length_ < capacity()) {
            if (inside_buffer(&value)) {
                T copy(value);
                shift_up_and_store(index, copy);
            } else {
                shift_up_and_store(index, value);
            }
            return;
        }
        T* fresh = take_buffer(length_ + 1);
        try {
            copy_range(fresh, buffer_, index);
            fresh[index] = value;
            copy_range(fresh + index + 1, buffer_ + index, length_ - index);
        } catch (...) {
            release_buffer(fresh);
            throw;
        }
        release_buffer(buffer_);
        buffer_ = fresh;
        length_++;
    }

    // Removes num elements at index; a bad range is logged and nothing changes.
    // The slots left past the new length stay constructed.
    void remove(unsigned index, unsigned num)
    {
        if (index >= length_) {
            log_bug("Index out of range: index = %d, len = %d", int(index), int(length_));
            return;
        }
        if (uint64_t(index) + num > length_) {
            log_bug("Trying to delete more elements, than there are present: pos = %d, num = %d, len = %d",
                    int(index), int(num), int(length_));
            return;
        }
        copy_range(buffer_ + index, buffer_ + index + num, length_ - index - num);
        length_ -= num;
    }
    void erase(unsigned index, unsigned num) { remove(index, num); }

    // Removes every element equal to the value, keeping the order of the rest.
    void remove_value(const T& value)
    {
        if (inside_buffer(&value)) {
            T copy(value);
            remove_equal(copy);
        } else {
            remove_equal(value);
        }
    }

    // Shrinking keeps the slots; growing fills the new elements with value.
    void resize(unsigned n, const T& value)
    {
        if (n <= length_) {
            length_ = n;
            return;
        }
        if (n > capacity() && inside_buffer(&value)) {
            T copy(value);
            grow_filled(n, copy);
        } else {
            grow_filled(n, value);
        }
    }

    void append(const Vector& other)
    {
        unsigned count = other.length_; // other may be this vector
        if (count == 0)
            return;
        if (uint64_t(length_) + count > UINT32_MAX)
            throw PoolExhausted();
        reserve(length_ + count);
        copy_range(buffer_ + length_, other.buffer_, count);
        length_ += count;
    }
    Vector& operator+=(const Vector& other)
    {
        append(other);
        return *this;
    }

    // Releases the buffer.
    void clear()
    {
        release_buffer(buffer_);
        buffer_ = nullptr;
        length_ = 0;
    }

    // Empties the list but keeps the buffer and its slots for a rebuild.
    void reset_length() { length_ = 0; }

private:
    static constexpr const char* SOURCE = "src\\std\\vector";
    static constexpr int SOURCE_LINE = 78;

    static unsigned capacity_of(const T* buffer)
    {
        return FF_ALLOCATOR::instance().block_size(buffer) / unsigned(sizeof(T));
    }

    // A buffer for n elements with every slot of its capacity constructed.
    static T* take_buffer(unsigned n)
    {
        if (n == 0)
            return nullptr;
        uint64_t bytes = uint64_t(n) * sizeof(T);
        if (bytes > UINT32_MAX)
            throw PoolExhausted();
        FF_ALLOCATOR& manager = FF_ALLOCATOR::instance();
        T* slots = static_cast<T*>(manager.allocate(unsigned(bytes), MC_UNMANAGED, SOURCE, SOURCE_LINE));
        unsigned count = capacity_of(slots);
        unsigned built = 0;
        try {
            for (; built < count; built++)
                VectorSlot<T>::construct(slots + built);
        } catch (...) {
            std::destroy_n(slots, built);
            manager.deallocate(slots, MC_UNMANAGED);
            throw;
        }
        return slots;
    }

    static void release_buffer(T* buffer)
    {
        if (!buffer)
            return;
        std::destroy_n(buffer, capacity_of(buffer));
        FF_ALLOCATOR::instance().deallocate(buffer, MC_UNMANAGED);
    }

    static T* copy_of(const Vector& other)
    {
        T* fresh = take_buffer(other.length_);
        try {
            copy_range(fresh, other.buffer_, other.length_);
        } catch (...) {
            release_buffer(fresh);
            throw;
        }
        return fresh;
    }

    // Copy by assignment in index order; ranges may overlap when moving down.
    static void copy_range(T* to, const T* from, unsigned count)
    {
        if (count == 0 || to == from)
            return;
        if constexpr (std::is_trivially_copyable_v<T>) {
            std::memmove(static_cast<void*>(to), static_cast<const void*>(from), size_t(count) * sizeof(T));
        } else {
            for (unsigned i = 0; i < count; i++)
                to[i] = from[i];
        }
    }

    bool inside_buffer(const T* p) const
    {
        return buffer_ && !std::less<const T*>()(p, buffer_) && std::less<const T*>()(p, buffer_ + capacity());
    }

    // Needs a spare slot; value does not live in this buffer.
    void shift_up_and_store(unsigned index, const T& value)
    {
        for (unsigned i = length_; i > index; i--)
            buffer_[i] = buffer_[i - 1];
        buffer_[index] = value;
        length_++;
    }

    void remove_equal(const T& value)
    {
        unsigned kept = 0;
        for (unsigned i = 0; i < length_; i++) {
            if (buffer_[i] == value)
                continue;
            if (kept != i)
                buffer_[kept] = buffer_[i];
            kept++;
        }
        length_ = kept;
    }

    // value does not live in the buffer that reserve may release.
    void grow_filled(unsigned n, const T& value)
    {
        reserve(n);
        for (unsigned i = length_; i < n; i++)
            buffer_[i] = value;
        length_ = n;
    }

    T& out_of_range(unsigned index) const
    {
        log_bug("Index out of range: index = %d, len = %d", int(index), int(length_));
        T* slot;
        if (length_ < capacity()) {
            slot = buffer_ + length_;
        } else {
            static T dummy = VectorSlot<T>::make();
            slot = &dummy;
        }
        // Spare slots may still hold removed elements (stale pointers).
        *slot = VectorSlot<T>::make();
        return *slot;
    }

    uint32_t length_ = 0;
    T* buffer_ = nullptr;
};

static_assert(sizeof(Vector<int>) == 2 * sizeof(void*));
