#include "program_interpreter.h"

#include <stdint.h>

namespace {

const char elfMagic[4] = {0x7f, 'E', 'L', 'F'};
const uint32_t ptInterp = 3;

// The little-endian unsigned number of `size` bytes at `at`; false when the file is shorter.
bool numberAt(const std::string& file, uint64_t at, int size, uint64_t* value) {
    if (at > file.size() || file.size() - at < (uint64_t)size) return false;
    *value = 0;
    for (int i = size - 1; i >= 0; --i) *value = *value << 8 | (unsigned char)file[at + i];
    return true;
}

// Where the ELF header keeps the program headers' table, and where each entry keeps its type,
// for 32-bit files (ELFCLASS32) and 64-bit ones (ELFCLASS64).
struct Layout {
    uint64_t tableOffsetAt;
    int tableOffsetSize;
    uint64_t entrySizeAt;
    uint64_t entryCountAt;
};
const Layout elf32{28, 4, 42, 44};
const Layout elf64{32, 8, 54, 56};

}  // namespace

std::optional<bool> namesProgramInterpreter(const std::string& file) {
    // EI_CLASS (file[4]) says 32 or 64 bits, EI_DATA (file[5]) 1 for little-endian.
    if (file.size() < 6 || file.compare(0, 4, elfMagic, 4) != 0 || file[5] != 1)
        return std::nullopt;
    const Layout* layout = file[4] == 1 ? &elf32 : file[4] == 2 ? &elf64 : nullptr;
    if (!layout) return std::nullopt;
    uint64_t table, entrySize, count;
    if (!numberAt(file, layout->tableOffsetAt, layout->tableOffsetSize, &table) ||
        !numberAt(file, layout->entrySizeAt, 2, &entrySize) ||
        !numberAt(file, layout->entryCountAt, 2, &count) || table > file.size() ||
        (count > 0 && entrySize < 4))
        return std::nullopt;
    bool interpreter = false;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t type;
        if (!numberAt(file, table + i * entrySize, 4, &type)) return std::nullopt;
        interpreter = interpreter || type == ptInterp;
    }
    return interpreter;
}
