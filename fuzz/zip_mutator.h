#pragma once
// A libFuzzer mutator for inputs that are zip packages (workbooks): the package is opened, one
// entry's bytes are mutated and the package is written again with stored entries, so the reader
// sees a package whose checksums hold and mutations reach the parts inside. An input that is no
// package, or whose rewrite does not fit, is mutated as plain bytes.
//
// Included by a fuzz target only when it is built for libFuzzer (ZELTO_LIBFUZZER).
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace fuzz {

struct ZipEntry {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

inline bool UnzipEntries(const std::uint8_t* data, std::size_t size, std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(data, size, 0, &error);
    if (src == nullptr) return false;
    zip_t* zip = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (zip == nullptr) {
        zip_source_free(src);
        return false;
    }
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            !(st.valid & ZIP_STAT_NAME) || st.size > (1u << 20)) {
            ok = false;
            break;
        }
        ZipEntry e{st.name, std::vector<std::uint8_t>(static_cast<std::size_t>(st.size))};
        zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        if (f == nullptr) {
            ok = false;
            break;
        }
        const zip_int64_t got = e.bytes.empty() ? 0 : zip_fread(f, e.bytes.data(), e.bytes.size());
        zip_fclose(f);
        ok = got == static_cast<zip_int64_t>(e.bytes.size());
        entries.push_back(std::move(e));
    }
    zip_discard(zip);  // frees the source too
    return ok && !entries.empty();
}

// The entries as a package with stored (uncompressed) entries; empty when it cannot be written.
inline std::vector<std::uint8_t> ZipEntries(const std::vector<ZipEntry>& entries) {
    std::vector<std::uint8_t> out;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (src == nullptr) return out;
    zip_source_keep(src);
    zip_t* zip = zip_open_from_source(src, ZIP_TRUNCATE, &error);
    if (zip == nullptr) {
        zip_source_free(src);
        zip_source_free(src);
        return out;
    }
    for (const ZipEntry& e : entries) {
        zip_source_t* part = zip_source_buffer(zip, e.bytes.data(), e.bytes.size(), 0);
        const zip_int64_t index =
            part == nullptr ? -1 : zip_file_add(zip, e.name.c_str(), part, ZIP_FL_OVERWRITE);
        if (index < 0) {
            if (part != nullptr) zip_source_free(part);
            zip_discard(zip);
            zip_source_free(src);
            return out;
        }
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        zip_source_free(src);
        return out;
    }
    zip_stat_t st;
    if (zip_source_stat(src, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(src) == 0) {
        out.resize(static_cast<std::size_t>(st.size));
        if (zip_source_read(src, out.data(), out.size()) != static_cast<zip_int64_t>(out.size())) out.clear();
        zip_source_close(src);
    }
    zip_source_free(src);
    return out;
}

inline std::size_t MutateZip(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed) {
    std::vector<ZipEntry> entries;
    if (UnzipEntries(data, size, entries)) {
        ZipEntry& e = entries[seed % entries.size()];
        const std::size_t room = e.bytes.size() + 256;
        e.bytes.resize(room);
        e.bytes.resize(LLVMFuzzerMutate(e.bytes.data(), e.bytes.size() - 256, room));
        const std::vector<std::uint8_t> out = ZipEntries(entries);
        if (!out.empty() && out.size() <= maxSize) {
            std::memcpy(data, out.data(), out.size());
            return out.size();
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

}  // namespace fuzz

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    return fuzz::MutateZip(data, size, maxSize, seed);
}
