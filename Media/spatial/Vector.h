#pragma once

#include <algorithm>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace msm {

// An owned array with its element count. Unlike std::vector it never keeps
// spare capacity: resizing allocates exactly the new count, and assignment
// between vectors of equal count reuses the storage, so the render path can
// copy spectra and frames without touching the allocator.
template <typename T>
class Vector {
  public:
    Vector() = default;
    explicit Vector(uint64_t count) : data_(count ? new T[count]() : nullptr), count_(count) {}
    Vector(const Vector& other) : Vector(other.count_) {
        std::copy(other.begin(), other.end(), begin());
    }
    Vector(Vector&& other) noexcept = default;
    Vector& operator=(const Vector& other) {
        if (this != &other) {
            if (count_ != other.count_) {
                Vector fresh(other.count_);
                data_ = std::move(fresh.data_);
                count_ = other.count_;
            }
            std::copy(other.begin(), other.end(), begin());
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept = default;

    // Keeps the common prefix and zero-fills the rest.
    void resize(uint64_t count) {
        if (count == count_) {
            return;
        }
        Vector fresh(count);
        std::copy_n(begin(), std::min(count, count_), fresh.begin());
        *this = std::move(fresh);
    }

    void fill(const T& value) { std::fill(begin(), end(), value); }

    uint64_t size() const { return count_; }
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    T* begin() { return data_.get(); }
    T* end() { return data_.get() + count_; }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + count_; }
    T& operator[](uint64_t i) { return data_[i]; }
    const T& operator[](uint64_t i) const { return data_[i]; }
    std::span<T> span() { return {begin(), static_cast<size_t>(count_)}; }
    std::span<const T> span() const { return {begin(), static_cast<size_t>(count_)}; }

  private:
    std::unique_ptr<T[]> data_;
    uint64_t count_ = 0;
};

struct Mul {
    template <typename T>
    static T apply(const T& a, const T& b) {
        return a * b;
    }
    // The textbook product: std::complex's own operator also rescues infinite
    // and NaN parts, which costs a library call per bin on the render path.
    static std::complex<double> apply(const std::complex<double>& a,
                                      const std::complex<double>& b) {
        return {a.real() * b.real() - a.imag() * b.imag(),
                a.real() * b.imag() + a.imag() * b.real()};
    }
};

// A deferred element-wise operation; a Spectrum evaluates it straight into its
// own storage, so a product of two spectra costs no temporary.
template <typename Op, typename A, typename B>
struct VectorBinaryExpression {
    const A& left;
    const B& right;
};

using ComplexVector = Vector<std::complex<double>>;

template <typename T>
VectorBinaryExpression<Mul, Vector<T>, Vector<T>> operator*(const Vector<T>& a,
                                                            const Vector<T>& b) {
    return {a, b};
}

class Spectrum : public ComplexVector {
  public:
    using ComplexVector::ComplexVector;
    using ComplexVector::operator=;
    Spectrum() = default;
    Spectrum(const ComplexVector& other) : ComplexVector(other) {}

    // Evaluates over this spectrum's own count; the operands hold at least as
    // many elements. Never reallocates.
    template <typename Op>
    Spectrum& operator=(const VectorBinaryExpression<Op, ComplexVector, ComplexVector>& e) {
        const auto n = size();
        auto* out = data();
        const auto* a = e.left.data();
        const auto* b = e.right.data();
        for (uint64_t i = 0; i < n; ++i) {
            out[i] = Op::apply(a[i], b[i]);
        }
        return *this;
    }
};

}  // namespace msm
