#pragma once

#include "vwl/src/style/StyleRecords.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace VWL {

class IStorage;
class IStylesheetSource;

// Reads one top-level stylesheet with its imports into style rules, constants
// and errors. Every error also goes to the log listeners as
// "Stylesheet error: PATH:LINE - MESSAGE".
//
// Each stylesheet is read at most once per load, known by what it is (the
// file's device and inode, the built-in resource), not by the name or link
// that reached it. A load reads at most kMaxFiles stylesheets and kMaxBytes
// bytes in all; what lies beyond is refused with an error.
class StyleParser2 {
public:
    static constexpr int kMaxFiles = 64;
    static constexpr std::size_t kMaxBytes = std::size_t(1) << 20;

    enum eEncoding { NoMark = 0, Utf8 = 1, Utf16BE = 2, Utf16LE = 3, Utf32BE = 4, Utf32LE = 5 };

    struct tError {
        std::string path;
        int line = 0;
        std::string message;
    };

    // Imports of a stylesheet read through the source are opened through it too.
    explicit StyleParser2(IStylesheetSource* source = nullptr);

    bool parseFile(const std::string& path);
    bool parseStream(IStorage& stream, const std::string& name);
    bool parseBuffer(const char* data, std::size_t size, const std::string& name);
    // No byte-order-mark detection; used for the built-in default style.
    bool processString(std::string_view text);

    const std::vector<tStyle>& styles() const { return styles_; }
    std::vector<tStyle> takeStyles() { return std::move(styles_); }
    const std::map<std::string, tPropertyValue>& constants() const { return constants_; }
    const std::vector<tError>& errors() const { return errors_; }

    static eEncoding detectEncoding(const unsigned char* data, std::size_t size);
    static std::size_t markLength(eEncoding encoding);

    // Called by the grammar while it reads a buffer.
    void reportError(int line, const std::string& message);
    void defineConstant(const std::string& name, const tPropertyValue& value, int line);
    tPropertyValue constant(const std::string& name, int line);
    void addStyle(tStyle style) { styles_.push_back(std::move(style)); }
    void importStylesheet(const std::string& name, int line);

private:
    bool parseBytes(const char* data, std::size_t size, const std::string& name);
    enum eRead { kRead, kAlreadyRead, kNotRead };
    eRead readImport(const std::string& name, const std::string& resolved, bool throughSource);
    // Reads a whole stylesheet within the load's limits.
    eRead readLimited(IStorage& stream, std::vector<unsigned char>& bytes);

    IStylesheetSource* source_;
    std::map<std::string, tPropertyValue> constants_;
    std::vector<tStyle> styles_;
    std::vector<tError> errors_;
    std::string currentPath_;
    eEncoding currentEncoding_ = NoMark;
    bool currentThroughSource_ = false;
    std::set<std::string> imported_;
    std::set<std::string> readIdentities_;
    int filesRead_ = 0;
    std::size_t bytesRead_ = 0;
    int importDepth_ = 0;
};

} // namespace VWL
