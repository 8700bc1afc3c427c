// Sets a process-wide value for the life of a scope and puts the previous
// one back on every exit, an exception or a Lua error included.
#pragma once

template <class T>
class ScopedValue {
public:
    ScopedValue(T& place, T value) : place_(place), saved_(place) { place_ = value; }
    // Only keeps the value to put back; the scope changes it as it likes.
    explicit ScopedValue(T& place) : place_(place), saved_(place) {}
    ~ScopedValue() { place_ = saved_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& place_;
    T saved_;
};
