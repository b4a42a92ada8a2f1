/*
 * Finds files whose paths were written with backslashes or in another letter case, on systems
 * where case matters. ResolvePath first tries the path as given and otherwise walks it part by
 * part, matching names against folded directory listings in a shared cache. If the result does not
 * exist, it walks again with fresh listings. ListFiles resolves its folder the same way but reads
 * the directory anew on each call.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace plat {
namespace {

// Folds the letters A to Z alone, whatever the locale; other bytes, such as those of UTF-8 text,
// must match exactly.
std::string FoldCase(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

bool Exists(const std::string& path)
{
    // lstat does not follow links, so a link whose target is missing still counts as existing.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Folded name -> name on disk, for one directory. When several names fold to
// the same key the smallest (byte order) wins, so the choice is stable.
using Listing = std::unordered_map<std::string, std::string>;

class PathCache {
public:
    // The name on disk of `name` inside `dir`, or empty. Reads the directory
    // again when the cached listing lacks the name (it may be new).
    std::string Find(const std::string& dir, std::string_view name)
    {
        const std::string key = FoldCase(name);
        std::lock_guard lock(mutex_);
        auto it = listings_.find(dir);
        if (it != listings_.end()) {
            auto hit = it->second.find(key);
            if (hit != it->second.end()) {
                return hit->second;
            }
        }
        // A miss costs a directory read, even for a name that was missing before. A hit above is
        // returned unchecked and may be stale, which ResolvePath handles with its second walk.
        Listing& listing = listings_[dir];
        listing = Read(dir);
        auto hit = listing.find(key);
        return hit != listing.end() ? hit->second : std::string();
    }

    void Forget(const std::string& dir)
    {
        std::lock_guard lock(mutex_);
        listings_.erase(dir);
    }

    void Clear()
    {
        std::lock_guard lock(mutex_);
        listings_.clear();
    }

private:
    static Listing Read(const std::string& dir)
    {
        Listing listing;
        // A directory that cannot be opened gives an empty listing, so the caller sees no match
        // and not an error.
        DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
        if (!d) {
            return listing;
        }
        while (const dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            // With both "Data" and "DATA" on disk, "DATA" is kept, whichever is read first.
            auto [it, added] = listing.try_emplace(FoldCase(name), name);
            if (!added && name < it->second) {
                it->second = std::move(name);
            }
        }
        ::closedir(d);
        return listing;
    }

    std::mutex mutex_;
    std::unordered_map<std::string, Listing> listings_;
};

PathCache& Cache()
{
    static PathCache cache;
    return cache;
}

// Walks the components one by one. `prefix` is the directory resolved so far
// ("" for the current directory, "/" for the root).
std::string Walk(const std::string& path, bool refresh)
{
    // Holds the real spelling so far, with its slash, and doubles as the cache key. With
    // "data/maps" on disk, "Data/MAPS/New.txt" becomes "data/maps/New.txt" if no such file exists
    // yet.
    std::string result;
    size_t pos = 0;
    if (!path.empty() && path[0] == '/') {
        result.push_back('/');
        pos = 1;
    }
    bool matching = true;
    // The bound includes the end of the path, so that "a/" yields a last, empty part and keeps its
    // slash.
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string_view component(path.data() + pos, end - pos);
        const bool last = end == path.size();
        std::string name(component);
        // Empty parts, "." and ".." are copied as they stand.
        if (matching && !component.empty() && component != "." && component != "..") {
            const std::string candidate = result + name;
            if (!Exists(candidate)) {
                if (refresh) {
                    Cache().Forget(result.empty() ? std::string(".") : result);
                }
                std::string found = Cache().Find(result.empty() ? std::string(".") : result, component);
                if (found.empty()) {
                    matching = false;  // the rest does not exist yet
                } else {
                    name = std::move(found);
                }
            }
        }
        result += name;
        if (!last) {
            result += '/';
        }
        pos = end + 1;
    }
    return result;
}

}  // namespace

std::string ResolvePath(std::string_view path)
{
    std::string slashed(path);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // An exact match wins over other spellings and does not touch the cache.
    if (slashed.empty() || Exists(slashed)) {
        return slashed;
    }
    std::string resolved = Walk(slashed, false);
    if (!Exists(resolved)) {
        // A cached listing may name an entry that was since removed or renamed.
        resolved = Walk(slashed, true);
    }
    // May still name nothing on disk; a caller creating a file then gets the existing folders in
    // their real spelling.
    return resolved;
}

void ClearPathCache()
{
    Cache().Clear();
}

}  // namespace plat

namespace plat {

// Returns bare names without the folder, in the order the directory gives them. A folder that
// cannot be opened gives an empty list.
std::vector<std::string> ListFiles(std::string_view folder, std::string_view suffix)
{
    std::vector<std::string> names;
    std::string real = ResolvePath(folder);
    if (real.empty()) {
        real.push_back('.');
    }
    DIR* dir = opendir(real.c_str());
    if (!dir) {
        return names;
    }
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        // Keeps the subtraction below from going under zero.
        if (name.size() < suffix.size()) {
            continue;
        }
        std::string_view tail = name.substr(name.size() - suffix.size());
        if (!std::equal(tail.begin(), tail.end(), suffix.begin(), suffix.end(),
                        [&](char a, char b) { return lower(a) == lower(b); })) {
            continue;
        }
        struct stat st {};
        std::string full = real + (real.back() == '/' ? "" : "/") + std::string(name);
        // stat follows links, so a link to a regular file is listed, while folders are left out.
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            names.emplace_back(name);
        }
    }
    closedir(dir);
    return names;
}

}  // namespace plat
