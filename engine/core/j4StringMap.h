#pragma once
// j4StringMap: an ordered map from text to a value, keys compared without
// regard to case (letters A to Z folded, as the C library's case-insensitive
// compare does). Inserting a key that is present replaces its entry. The
// script interpreter's command table is one.
#include <strings.h>

#include <map>
#include <string>
#include <utility>

template <typename Value>
class j4StringMap {
public:
    // Stores value under key, replacing an entry of the same key (in any
    // case; the new spelling is kept).
    void Insert(const char* key, Value value)
    {
        entries_.erase(key);
        entries_.emplace(key, std::move(value));
    }
    // The value under key, or null.
    Value* Find(const char* key)
    {
        const auto it = entries_.find(key ? key : "");
        return it != entries_.end() ? &it->second : nullptr;
    }
    // False when key is not present.
    bool Remove(const char* key) { return entries_.erase(key ? key : "") != 0; }
    std::size_t Count() const { return entries_.size(); }

private:
    struct CaseLess {
        bool operator()(const std::string& a, const std::string& b) const
        {
            return ::strcasecmp(a.c_str(), b.c_str()) < 0;
        }
    };
    std::map<std::string, Value, CaseLess> entries_;
};
