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
    explicit GRecordWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void U8(std::uint8_t v) { out_.push_back(v); }
    void U16(std::uint16_t v) { Put(v, 2); }
    void U32(std::uint32_t v) { Put(v, 4); }
    // A 256-byte text field: the text (at most 255 bytes), then zeros.
    void Name(std::string_view text)
    {
        const std::size_t n = text.size() < kNameField ? text.size() : kNameField - 1;
        const std::size_t at = out_.size();
        out_.resize(at + kNameField, 0);
        std::memcpy(out_.data() + at, text.data(), n);
    }
    std::size_t Size() const { return out_.size(); }
    std::vector<std::uint8_t>& Bytes() { return out_; }

    static constexpr std::size_t kNameField = 256;

private:
    void Put(std::uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i) {
            out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    std::vector<std::uint8_t>& out_;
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
