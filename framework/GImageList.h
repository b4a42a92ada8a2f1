#pragma once
// An ordered list of images. It owns nothing until DeleteAll destroys its
// images. Holds the mipmap levels of an image and the frames of a GIF.
#include <cstddef>
#include <vector>

#include "framework/GBase.h"

class GImage;
class GFileBasic;

class GImageList : public GBase {
public:
    // A null image is ignored.
    bool PushBack(GImage* image);
    // Removes the first occurrence.
    bool Remove(GImage* image);
    // Destroys every image and empties the list; false when it was empty.
    bool DeleteAll();
    // Appends every image of the other list; false when it was empty.
    bool AppendList(GImageList other);
    GImage* At(std::size_t index) const { return index < images_.size() ? images_[index] : nullptr; }
    std::size_t Size() const { return images_.size(); }
    bool Empty() const { return images_.empty(); }
    void Clear() { images_.clear(); }
    // Removes the first image without destroying it.
    void PopFront();

    // Decodes a GIF (87a or 89a) and appends one 32-bit image of the logical
    // screen's size per frame, each with its mipmaps. False when the file is
    // not a GIF, a read fails inside a block, or the frames would take too
    // much memory; the frames appended before stay in the list.
    bool LoadGif(GFileBasic* file);

    auto begin() const { return images_.begin(); }
    auto end() const { return images_.end(); }

private:
    std::vector<GImage*> images_;
};
