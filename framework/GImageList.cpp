/*
 * Keeps raw image pointers in order. Removing an entry leaves its image alive, so whoever takes it
 * out must see to its deletion.
 */
#include "framework/GImageList.h"

#include <algorithm>

#include "framework/GImage.h"

bool GImageList::PushBack(GImage* image)
{
    if (image) {
        images_.push_back(image);
    }
    return true;
}

bool GImageList::Remove(GImage* image)
{
    const auto it = std::find(images_.begin(), images_.end(), image);
    if (!image || it == images_.end()) {
        return false;
    }
    images_.erase(it);
    return true;
}

bool GImageList::DeleteAll()
{
    if (images_.empty()) {
        return false;
    }
    for (GImage* image : images_) {
        delete image;
    }
    images_.clear();
    return true;
}

// `other` is a copy, so a list can be appended to itself; the images are then shared, not
// duplicated.
bool GImageList::AppendList(GImageList other)
{
    if (other.images_.empty()) {
        return false;
    }
    images_.insert(images_.end(), other.images_.begin(), other.images_.end());
    return true;
}

void GImageList::PopFront()
{
    if (!images_.empty()) {
        images_.erase(images_.begin());
    }
}
