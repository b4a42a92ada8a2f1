#pragma once
// Little-endian byte streams of the save files: a writer that appends to a
// buffer in memory and a reader over bytes in memory that refuses to read
// past their end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class GRecordWriter {
public:
    // Writes into `out` from its current end; Reserve the bytes first.
    explicit GRecordWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    // Grows the buffer by `size` bytes that the calls below then fill.
    void Reserve(std::size_t size)
    {
        const std::size_t at = out_.size();
        out_.resize(at + size);
        p_ = out_.data() + at;
        end_ = out_.data() + out_.size();
    }
    void U8(std::uint8_t v) { Put(&v, 1); }
    void U16(std::uint16_t v)
    {
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
        Put(b, 2);
    }
    void U32(std::uint32_t v)
    {
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        Put(b, 4);
    }
    // A 256-byte text field: the text (at most 255 bytes), then zeros.
    void Name(std::string_view text)
    {
        std::uint8_t field[kNameField] = {};
        if (!text.empty()) {
            std::memcpy(field, text.data(), text.size() < kNameField ? text.size() : kNameField - 1);
        }
        Put(field, kNameField);
    }
    // The next `n` bytes, for the caller to fill.
    std::uint8_t* Take(std::size_t n)
    {
        Put(nullptr, n);
        return p_ - n;
    }
    static constexpr std::size_t kNameField = 256;

private:
    void Put(const std::uint8_t* bytes, std::size_t n)
    {
        if (static_cast<std::size_t>(end_ - p_) < n) {
            // A size worked out wrong: grow rather than write past the end.
            const std::size_t at = static_cast<std::size_t>(p_ - out_.data());
            out_.resize(at + n);
            p_ = out_.data() + at;
            end_ = out_.data() + out_.size();
        }
        if (bytes) {
            std::memcpy(p_, bytes, n);
        }
        p_ += n;
    }
    std::vector<std::uint8_t>& out_;
    std::uint8_t* p_ = nullptr;
    std::uint8_t* end_ = nullptr;
};

class GRecordReader {
public:
    GRecordReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool U8(std::uint8_t& v)
    {
        if (Left() < 1) {
            return false;
        }
        v = data_[at_++];
        return true;
    }
    bool U16(std::uint16_t& v)
    {
        std::uint32_t w = 0;
        if (!Get(w, 2)) {
            return false;
        }
        v = static_cast<std::uint16_t>(w);
        return true;
    }
    bool U32(std::uint32_t& v) { return Get(v, 4); }
    // A 256-byte text field; its last byte counts as zero whatever it holds,
    // so the text has at most 255 bytes.
    bool Name(std::string& text)
    {
        if (Left() < GRecordWriter::kNameField) {
            return false;
        }
        const char* p = reinterpret_cast<const char*>(data_ + at_);
        text.assign(p, strnlen(p, GRecordWriter::kNameField - 1));
        at_ += GRecordWriter::kNameField;
        return true;
    }
    std::size_t Left() const { return size_ - at_; }
    // The next `n` bytes (null when fewer are left), skipped over.
    const std::uint8_t* Take(std::size_t n)
    {
        if (Left() < n) {
            return nullptr;
        }
        const std::uint8_t* p = data_ + at_;
        at_ += n;
        return p;
    }
    std::size_t Position() const { return at_; }

private:
    bool Get(std::uint32_t& v, int n)
    {
        if (Left() < static_cast<std::size_t>(n)) {
            return false;
        }
        v = 0;
        for (int i = 0; i < n; ++i) {
            v |= static_cast<std::uint32_t>(data_[at_ + i]) << (8 * i);
        }
        at_ += n;
        return true;
    }
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};
