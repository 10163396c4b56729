#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace VWL {

// What a resource stream offers: reading, seeking and the total size.
class IStorage {
public:
    virtual ~IStorage() = default;
    // Returns the number of bytes read; fewer than asked only at the end.
    virtual std::size_t read(void* buffer, std::size_t size) = 0;
    virtual bool seek(std::uint64_t position) = 0;
    virtual std::uint64_t position() const = 0;
    virtual std::uint64_t size() const = 0;

    // Reads from the current position to the end.
    std::vector<unsigned char> readAll();
    // What the bytes are, whatever name or link reached them: equal for two
    // streams of the same file or built-in resource. Empty when unknown.
    virtual std::string identity() const { return {}; }
};

// A built-in resource: the bytes live in the program and are never copied.
class ResourceStream : public IStorage {
public:
    ResourceStream(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t read(void* buffer, std::size_t size) override;
    bool seek(std::uint64_t position) override;
    std::uint64_t position() const override { return position_; }
    std::uint64_t size() const override { return size_; }
    std::string identity() const override;

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A file of the file system, opened for reading.
class FileStorage : public IStorage {
public:
    // Empty when the file cannot be opened or is not a regular file.
    static std::shared_ptr<FileStorage> open(const std::string& path);
    ~FileStorage() override;
    FileStorage(const FileStorage&) = delete;
    FileStorage& operator=(const FileStorage&) = delete;

    std::size_t read(void* buffer, std::size_t size) override;
    bool seek(std::uint64_t position) override;
    std::uint64_t position() const override;
    std::uint64_t size() const override { return size_; }
    // The file's device and inode.
    std::string identity() const override;

private:
    FileStorage(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}
    std::FILE* file_;
    std::uint64_t size_;
};

} // namespace VWL
