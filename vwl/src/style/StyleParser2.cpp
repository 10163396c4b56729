/*
 * Turns stylesheet bytes into styles, constants and errors. Every entry point ends in parseBytes,
 * which runs a fresh StyleGrammar over one buffer, and the grammar calls back into reportError,
 * defineConstant, constant, addStyle and importStylesheet. An import nests a whole parse inside
 * the current one, so importStylesheet saves and restores the current path, encoding and source
 * mode around it. The file count, byte total, read identities and imported paths accumulate over
 * all calls on one parser and bound the whole load.
 */
#include "vwl/src/style/StyleParser2.h"

#include "vwl/src/style/LogListeners.h"
#include "vwl/src/style/Storage.h"
#include "vwl/src/style/StyleGrammar.h"
#include "vwl/src/style/StylesheetSource.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace VWL {

namespace {
const char kProcessStringName[] = "(StyleParser2::processString)";
// Each level of import nests a whole parse on the stack. A skin stylesheet in
// a sub-folder that imports itself gets a new resolved path every level, so
// the set of imported paths alone would not stop it.
constexpr int kMaxImportDepth = 16;

std::string prefixed(int line, const std::string& text) {
    return "PARSER ERROR at line " + std::to_string(line) + ": " + text;
}
} // namespace

StyleParser2::StyleParser2(IStylesheetSource* source) : source_(source) {}

// Buffers under four bytes count as unmarked. FF FE 00 00 is tested before falling back to
// UTF-16LE because the UTF-32LE mark begins with the UTF-16LE one.
StyleParser2::eEncoding StyleParser2::detectEncoding(const unsigned char* d, std::size_t size) {
    if (size < 4)
        return NoMark;
    if (d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF)
        return Utf8;
    if (d[0] == 0xFE && d[1] == 0xFF)
        return Utf16BE;
    if (d[0] == 0xFF && d[1] == 0xFE)
        return (d[2] == 0 && d[3] == 0) ? Utf32LE : Utf16LE;
    if (d[0] == 0 && d[1] == 0 && d[2] == 0xFE && d[3] == 0xFF)
        return Utf32BE;
    return NoMark;
}

std::size_t StyleParser2::markLength(eEncoding encoding) {
    // Indexed by the eEncoding value, so this order must follow the enum: no mark, UTF-8 (3),
    // UTF-16BE and LE (2), UTF-32BE and LE (4).
    static const std::size_t lengths[] = {0, 3, 2, 2, 4, 4};
    return lengths[encoding];
}

StyleParser2::eRead StyleParser2::readLimited(IStorage& stream, std::vector<unsigned char>& bytes) {
    const std::string identity = stream.identity();
    // The identity is recorded before the limits are checked, so a stylesheet refused here gives
    // kAlreadyRead on later attempts; an empty identity is never deduplicated.
    if (!identity.empty() && !readIdentities_.insert(identity).second)
        return kAlreadyRead;
    if (++filesRead_ > kMaxFiles) {
        reportError(0, "too many stylesheets: a load reads at most " + std::to_string(kMaxFiles));
        return kNotRead;
    }
    const std::uint64_t left =
        stream.size() > stream.position() ? stream.size() - stream.position() : 0;
    // bytesRead_ never exceeds kMaxBytes, so the subtraction cannot wrap; with 1,000,000 bytes
    // already read, a 50,000-byte file exceeds the 48,576 left and is refused.
    if (left > kMaxBytes - bytesRead_) {
        reportError(0, "stylesheet too large: a load reads at most " + std::to_string(kMaxBytes) +
                           " bytes");
        return kNotRead;
    }
    bytes = stream.readAll();
    // Clamped so a stream that delivers more than it reported still leaves bytesRead_ within
    // kMaxBytes.
    bytesRead_ += std::min(bytes.size(), kMaxBytes - bytesRead_);
    return kRead;
}

bool StyleParser2::parseFile(const std::string& path) {
    auto file = FileStorage::open(path);
    if (!file)
        return false;
    currentPath_ = path;
    std::vector<unsigned char> bytes;
    if (readLimited(*file, bytes) != kRead)
        return false;
    // Imports of a file are opened as files, never through the source.
    currentThroughSource_ = false;
    return parseBuffer(reinterpret_cast<const char*>(bytes.data()), bytes.size(), path);
}

bool StyleParser2::parseStream(IStorage& stream, const std::string& name) {
    currentPath_ = name;
    std::vector<unsigned char> bytes;
    if (readLimited(stream, bytes) != kRead)
        return false;
    currentThroughSource_ = source_ != nullptr;
    return parseBuffer(reinterpret_cast<const char*>(bytes.data()), bytes.size(), name);
}

bool StyleParser2::parseBuffer(const char* data, std::size_t size, const std::string& name) {
    currentPath_ = name;
    // This per-buffer cap also covers buffers passed in directly, which bypass readLimited's
    // running total.
    if (size > kMaxBytes) {
        reportError(0, "stylesheet too large: a load reads at most " + std::to_string(kMaxBytes) +
                           " bytes");
        return false;
    }
    currentEncoding_ = detectEncoding(reinterpret_cast<const unsigned char*>(data), size);
    if (currentEncoding_ != NoMark && currentEncoding_ != Utf8) {
        reportError(0, "Unsupported buffer encoding");
        return false;
    }
    std::size_t skip = markLength(currentEncoding_);
    return parseBytes(data + skip, size - skip, name);
}

bool StyleParser2::processString(std::string_view text) {
    currentPath_ = kProcessStringName;
    currentEncoding_ = NoMark;
    currentThroughSource_ = false;
    // The fixed name serves as the error path and as the base folder for imports.
    return parseBytes(text.data(), text.size(), currentPath_);
}

bool StyleParser2::parseBytes(const char* data, std::size_t size, const std::string& name) {
    // Each buffer, an imported one included, gets its own grammar, so line numbers and half-built
    // records restart there.
    StyleGrammar grammar(*this, name);
    return grammar.parse(data, data + size);
}

void StyleParser2::reportError(int line, const std::string& message) {
    errors_.push_back({currentPath_, line, message});
    notifyLogListeners(
        GP::formatText(u"Stylesheet error: %1%:%2% - %3%",
                       {GP::fromUtf8(currentPath_), GP::toString(line), GP::fromUtf8(message)}));
}

void StyleParser2::defineConstant(const std::string& name, const tPropertyValue& value, int line) {
    // The first definition is kept; a later one only reports an error.
    if (!constants_.emplace(name, value).second)
        reportError(line, prefixed(line, "constant already defined"));
}

tPropertyValue StyleParser2::constant(const std::string& name, int line) {
    auto it = constants_.find(name);
    if (it != constants_.end())
        return it->second;
    // An undefined constant yields a default value so parsing continues.
    reportError(line, prefixed(line, "use of undefined constant " + name));
    return {};
}

StyleParser2::eRead StyleParser2::readImport(const std::string& name, const std::string& resolved,
                                             bool throughSource) {
    std::shared_ptr<IStorage> stream;
    // Through the source the import is asked for by its name as written; otherwise the file at the
    // resolved path is opened.
    if (throughSource && source_)
        stream = source_->openStylesheet(name);
    else
        stream = FileStorage::open(resolved);
    if (!stream)
        return kNotRead;
    std::vector<unsigned char> bytes;
    const eRead read = readLimited(*stream, bytes);
    if (read != kRead)
        return read;
    // Decides how the imported buffer's own imports are opened.
    currentThroughSource_ = throughSource && source_;
    return parseBuffer(reinterpret_cast<const char*>(bytes.data()), bytes.size(), resolved)
               ? kRead
               : kNotRead;
}

void StyleParser2::importStylesheet(const std::string& name, int line) {
    // The importing stylesheet's state, given back once the import is read.
    const std::string savedPath = currentPath_;
    const eEncoding savedEncoding = currentEncoding_;
    const bool savedThroughManager = currentThroughSource_;

    // Relative to the importing stylesheet's folder. The imported path is the
    // current one from here on, so its import errors are filed under it.
    namespace fs = std::filesystem;
    // For example, importing "../common.css" from "skins/a/main.css" resolves to
    // "skins/common.css".
    const std::string resolved =
        (fs::path(savedPath).parent_path() / fs::path(name)).lexically_normal().generic_string();
    currentPath_ = resolved;

    // A path already in imported_ is one being read or already handled, so it is reported rather
    // than parsed again.
    if (!imported_.insert(resolved).second) {
        reportError(line, prefixed(line, "recursive import of stylesheet " + resolved));
    } else {
        eRead read = kNotRead;
        // Past kMaxImportDepth nothing is read, and the import is reported as failed.
        if (importDepth_ < kMaxImportDepth) {
            ++importDepth_;
            read = readImport(name, resolved, savedThroughManager);
            --importDepth_;
        }
        if (read == kAlreadyRead) {
            // Set again so the error is filed under the imported path whatever the nested read
            // left current.
            currentPath_ = resolved;
            reportError(line, prefixed(line, "recursive import of stylesheet " + resolved));
        } else if (read == kNotRead) {
            currentPath_ = resolved;
            reportError(line, prefixed(line, "Failed to import stylesheet " + resolved));
            // Erased so a later import of the same path can try again.
            imported_.erase(resolved);
        }
    }
    // Restored so the rest of the importing buffer reports errors under its own path and opens its
    // imports the same way as before.
    currentPath_ = savedPath;
    currentEncoding_ = savedEncoding;
    currentThroughSource_ = savedThroughManager;
}

} // namespace VWL
