// A process-wide variable set for the life of a scope: the previous value
// comes back on every exit, a failed assertion included, so that the next
// test in the same process finds what it would find alone.
#pragma once

template <typename T>
class ScopedValue {
public:
    ScopedValue(T& variable, T value) : variable_(variable), saved_(variable) { variable_ = value; }
    // Only keeps the value to put back; the test changes it as it likes.
    explicit ScopedValue(T& variable) : variable_(variable), saved_(variable) {}
    ~ScopedValue() { variable_ = saved_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& variable_;
    T saved_;
};
