// The CLAP test host's module loading on Windows: LoadLibraryW, and the module's export directory
// as the loader sees it. The module's heap calls into the C runtime are routed through the
// allocation counter: a DLL carries its own operator new, which the host's cannot replace.

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "clap/module_loader.h"
#include "support/allocation_counter.h"

namespace orvella::test {

namespace {

// Turns a relative virtual address into a typed pointer. An HMODULE is the address at which the
// loader mapped the image, so adding the offset is enough here, where it would not be for the raw
// bytes of a DLL file.
template <typename T>
T* at(HMODULE module, DWORD rva) {
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

// Goes from the DOS header through e_lfanew to the NT headers and their directory table. An absent
// directory still has an entry, with Size 0, so callers test Size before they follow
// VirtualAddress.
const IMAGE_DATA_DIRECTORY& directory(HMODULE module, int entry) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    return at<IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew))
        ->OptionalHeader.DataDirectory[entry];
}

// Each counting version keeps the exact signature of the function it replaces, since the module
// calls it through that function's import slot. No freeing function is routed, so the module
// releases these blocks through its own import.
void* counted_malloc(std::size_t size) {
    note_allocation();
    return std::malloc(size);
}
void* counted_calloc(std::size_t count, std::size_t size) {
    note_allocation();
    return std::calloc(count, size);
}
// Counts every call, including one that shrinks the block or leaves it where it is.
void* counted_realloc(void* block, std::size_t size) {
    note_allocation();
    return std::realloc(block, size);
}
void* counted_aligned_malloc(std::size_t size, std::size_t alignment) {
    note_allocation();
    return _aligned_malloc(size, alignment);
}
void* counted_aligned_realloc(void* block, std::size_t size, std::size_t alignment) {
    note_allocation();
    return _aligned_realloc(block, size, alignment);
}
char* counted_strdup(const char* text) {
    note_allocation();
    return _strdup(text);
}

// An imported name and the address to put in its slot.
struct HeapImport {
    const char* name;
    void* counted;
};
// Names are compared exactly, so both spellings of strdup need an entry of their own.
const HeapImport HEAP_IMPORTS[] = {
    {"malloc", reinterpret_cast<void*>(&counted_malloc)},
    {"calloc", reinterpret_cast<void*>(&counted_calloc)},
    {"realloc", reinterpret_cast<void*>(&counted_realloc)},
    {"_aligned_malloc", reinterpret_cast<void*>(&counted_aligned_malloc)},
    {"_aligned_realloc", reinterpret_cast<void*>(&counted_aligned_realloc)},
    {"_strdup", reinterpret_cast<void*>(&counted_strdup)},
    {"strdup", reinterpret_cast<void*>(&counted_strdup)},
};

// Points the module's import slots of the C runtime's allocating functions at counting versions
// that allocate from the same runtime.
void route_heap_imports(HMODULE module) {
    const IMAGE_DATA_DIRECTORY& imports = directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    // Without imports the directory's address leads to no descriptor list.
    if (imports.Size == 0) return;
    // The descriptor list carries no count; an entry whose Name is 0 ends it.
    for (auto* dll = at<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); dll->Name != 0; ++dll) {
        if (_stricmp(at<char>(module, dll->Name), "msvcrt.dll") != 0) continue;
        // The loader has overwritten FirstThunk with function addresses, while OriginalFirstThunk
        // still leads to the names. The two arrays run in parallel, so they must advance together
        // for a name to match its slot.
        auto* name = at<IMAGE_THUNK_DATA>(module, dll->OriginalFirstThunk);
        auto* slot = at<IMAGE_THUNK_DATA>(module, dll->FirstThunk);
        for (; name->u1.AddressOfData != 0; ++name, ++slot) {
            // An import by ordinal holds a number in place of the name's address, which must not
            // be followed.
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
            const char* function =
                at<IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(name->u1.AddressOfData))->Name;
            for (const HeapImport& heap : HEAP_IMPORTS) {
                if (std::strcmp(function, heap.name) != 0) continue;
                DWORD protection = 0;
                // The import table may be mapped read-only, where a plain write would fault. The
                // old protection is kept and put back after the write.
                VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection);
                slot->u1.Function = reinterpret_cast<ULONG_PTR>(heap.counted);
                VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
            }
        }
    }
}

}  // namespace

LoadedModule::LoadedModule(const std::string& path) : path_(path) {
    // A length of -1 makes the count include the terminating zero, so "a.dll" gives 6.
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), length);
    HMODULE module = LoadLibraryW(wide.c_str());
    if (module == nullptr) {
        std::string reason = "LoadLibraryW failed for ";
        reason.append(path).append(" (error ").append(std::to_string(GetLastError())).append(")");
        throw std::runtime_error(reason);
    }
    // Routing needs the mapped image, so allocations made while LoadLibraryW runs the module's
    // initialisers go uncounted.
    route_heap_imports(module);
    handle_ = module;
}

// Gives back the reference taken by the constructor. Pointers from symbol() must not be used once
// the last reference is gone, since the image is then unmapped.
LoadedModule::~LoadedModule() {
    FreeLibrary(static_cast<HMODULE>(handle_));
}

// Null when the module exports no such name.
void* LoadedModule::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::vector<std::string> LoadedModule::exported_names() const {
    std::vector<std::string> names;
    auto module = static_cast<HMODULE>(handle_);
    const IMAGE_DATA_DIRECTORY& exports = directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (exports.Size == 0) return names;
    const auto* table = at<IMAGE_EXPORT_DIRECTORY>(module, exports.VirtualAddress);
    const auto* name_rvas = at<DWORD>(module, table->AddressOfNames);
    for (DWORD i = 0; i < table->NumberOfNames; ++i) names.emplace_back(at<char>(module, name_rvas[i]));
    // An entry reachable by ordinal only is an export too.
    for (DWORD i = table->NumberOfNames; i < table->NumberOfFunctions; ++i) {
        // The ordinal is the entry's index plus Base: with Base 1, one name and three functions,
        // this adds "#2" and "#3".
        std::string ordinal = "#";
        ordinal.append(std::to_string(table->Base + i));
        names.push_back(std::move(ordinal));
    }
    return names;
}

}  // namespace orvella::test
