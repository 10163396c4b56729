/*
 * Reads the running program's own ELF file through /proc/self/exe. programFilePath resolves its
 * path. readProgramFileSection finds a section by name through the section header table and its
 * name string table, then returns the section's bytes. Only 64-bit ELF files are accepted, and any
 * read or format failure gives nothing.
 */
#include "gp/src/common/ProgramFile.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace GP {
namespace {

// Reads count objects of type T at a byte offset; returns false on any stream failure, including a
// short read.
template <typename T>
bool readAt(std::ifstream& file, std::uint64_t offset, T* out, std::size_t count = 1) {
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(sizeof(T) * count));
    return static_cast<bool>(file);
}

} // namespace

std::string programFilePath() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // A length equal to the buffer size may mean a cut path, so it counts as failure.
    return length > 0 && static_cast<std::size_t>(length) < sizeof path ? std::string(path, length)
                                                                        : std::string();
}

std::optional<std::string> readProgramFileSection(const char* sectionName) {
    std::ifstream file("/proc/self/exe", std::ios::binary);
    Elf64_Ehdr header;
    if (!file || !readAt(file, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
        header.e_shstrndx >= header.e_shnum)
        return std::nullopt;

    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!readAt(file, header.e_shoff, sections.data(), sections.size()))
        return std::nullopt;

    const Elf64_Shdr& names = sections[header.e_shstrndx];
    std::string nameTable(names.sh_size, '\0');
    if (!readAt(file, names.sh_offset, nameTable.data(), nameTable.size()))
        return std::nullopt;

    for (const Elf64_Shdr& section : sections) {
        // SHT_NOBITS sections take no space in the file, so there is nothing to read.
        if (section.sh_name >= nameTable.size() || section.sh_type == SHT_NOBITS ||
            std::strcmp(nameTable.c_str() + section.sh_name, sectionName) != 0)
            continue;
        std::string contents(section.sh_size, '\0');
        if (!readAt(file, section.sh_offset, contents.data(), contents.size()))
            return std::nullopt;
        return contents;
    }
    return std::nullopt;
}

} // namespace GP
