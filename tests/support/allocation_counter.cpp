/*
 * Replaces the program's global operator new and delete with malloc and free, and counts the
 * allocations made while a count is open. The replaced forms of new reach note_allocation()
 * through counted_malloc(), and it adds to one shared total only while open_counts is above zero.
 * Because the total is shared, opening a second count restarts it for the first as well.
 */
#include "support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// A number rather than a flag, so ending one of several overlapping counts leaves the others
// counting.
std::atomic<int> open_counts{0};
std::atomic<long> allocations{0};
}  // namespace

namespace orvella::test {

void note_allocation() {
    if (open_counts.load(std::memory_order_relaxed) > 0) allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace orvella::test

#if !defined(ORVELLA_SANITIZED)
namespace {
// Out of line, so that the compiler does not pair an inlined free() with a new-expression.
[[gnu::noinline]] void* counted_malloc(std::size_t size) {
    orvella::test::note_allocation();
    // malloc(0) may return null, which operator new would take for exhausted memory and throw.
    return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void counted_free(void* p) {
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = counted_malloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return counted_malloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return counted_malloc(size);
}
void operator delete(void* p) noexcept {
    counted_free(p);
}
void operator delete[](void* p) noexcept {
    counted_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    counted_free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    counted_free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    counted_free(p);
}
#endif

namespace orvella::test {

AllocationCount::AllocationCount() {
    // Zeroed before opening, since an earlier count leaves its total behind.
    allocations.store(0, std::memory_order_relaxed);
    open_counts.fetch_add(1, std::memory_order_relaxed);
}

AllocationCount::~AllocationCount() {
    open_counts.fetch_sub(1, std::memory_order_relaxed);
}

long AllocationCount::count() const {
    return allocations.load(std::memory_order_relaxed);
}

}  // namespace orvella::test
