/*
 * Implements reading for two resource sources: bytes built into the program, read straight from
 * memory, and regular files read through stdio. readAll, shared by both, drains whatever remains
 * after the current position. identity gives a key that is equal for two streams over the same
 * bytes.
 */
#include "vwl/src/style/Storage.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace VWL {

// Reserving the remaining size up front avoids regrowth. Reading then goes in 64 KiB chunks until
// read returns 0, so a stream whose reported size is off still reads to its true end.
std::vector<unsigned char> IStorage::readAll() {
    std::vector<unsigned char> bytes;
    std::uint64_t total = size(), here = position();
    if (total > here)
        bytes.reserve(static_cast<std::size_t>(total - here));
    unsigned char chunk[65536];
    for (;;) {
        std::size_t n = read(chunk, sizeof chunk);
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

// Clamps to what is left: with size_ 10 and position_ 8, a request for 5 copies 2. At the end it
// copies nothing and returns 0.
std::size_t ResourceStream::read(void* buffer, std::size_t size) {
    std::size_t n = std::min(size, size_ - position_);
    if (n)
        std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    return n;
}

// Keyed on the data's address and length, so two streams over the same built-in bytes compare
// equal.
std::string ResourceStream::identity() const {
    return "resource:" + std::to_string(reinterpret_cast<std::uintptr_t>(data_)) + ":" +
           std::to_string(size_);
}

// Seeking to exactly size_ is allowed and leaves the stream at its end. Past that, the position
// stays unchanged and false is returned.
bool ResourceStream::seek(std::uint64_t position) {
    if (position > size_)
        return false;
    position_ = static_cast<std::size_t>(position);
    return true;
}

// The size is measured once by seeking to the end, and the file is then rewound so reading starts
// at 0. Each failure closes the file before returning empty.
std::shared_ptr<FileStorage> FileStorage::open(const std::string& path) {
    // A folder opens too, and then reads as nothing: only plain files are resources.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {};
    if (std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return {};
    }
    const long size = std::ftell(file);
    std::rewind(file);
    if (size < 0) {
        std::fclose(file);
        return {};
    }
    return std::shared_ptr<FileStorage>(new FileStorage(file, static_cast<std::uint64_t>(size)));
}

FileStorage::~FileStorage() {
    std::fclose(file_);
}

std::size_t FileStorage::read(void* buffer, std::size_t size) {
    return std::fread(buffer, 1, size, file_);
}

// Positions past the recorded size are refused, as in ResourceStream.
bool FileStorage::seek(std::uint64_t position) {
    return position <= size_ && fseeko(file_, static_cast<off_t>(position), SEEK_SET) == 0;
}

std::string FileStorage::identity() const {
    struct stat info {};
    if (fstat(fileno(file_), &info) != 0)
        return {};
    return "file:" + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// A failed ftello reads as position 0.
std::uint64_t FileStorage::position() const {
    off_t p = ftello(file_);
    return p < 0 ? 0 : static_cast<std::uint64_t>(p);
}

} // namespace VWL
