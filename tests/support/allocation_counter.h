#pragma once
// Counts heap allocations for tests of real-time code. Linking orvella_allocation_counter replaces
// the global operator new/delete of the test program (on Linux exported too, so a module the program
// loads binds to them); an AllocationCount counts the calls made on any thread while it lives.
// Sanitizer runtimes own the allocator, so those builds replace nothing and the tests skip.

namespace orvella::test {

#if defined(ORVELLA_SANITIZED)
inline constexpr bool ALLOCATIONS_COUNTED = false;
#else
inline constexpr bool ALLOCATIONS_COUNTED = true;
#endif

class AllocationCount {
  public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    // Allocations since this count began.
    long count() const;
};

// Counts one allocation made past this program's operator new: a loaded module's own calls into the
// C runtime's heap, where the system cannot bind them to ours (Windows DLLs carry their own
// operator new; the CLAP host routes their heap imports here).
void note_allocation();

}  // namespace orvella::test
