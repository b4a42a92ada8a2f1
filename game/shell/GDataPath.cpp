/*
 * Reads the application's folder once, in the constructor, and builds the data paths from it
 * afterwards. MakeDataPath does the joining, InFolder puts a file name behind a folder, and the
 * category functions choose that folder by number. With an empty base the paths they build are
 * empty too.
 */
#include "game/shell/GDataPath.h"

#include <cstring>

#include "framework/GSystem.h"
#include "game/shell/GJ4Scene.h"

GDataPath::GDataPath(GSystem& system)
{
    char buffer[kSystemBufferSize + 1] = {};
    const char* directory = system.GetCurrentDirectory(buffer);
    if (!directory) {
        return;
    }
    // The system promises a terminated text within its buffer; trust no more.
    base_.assign(directory, strnlen(directory, kSystemBufferSize));
    // A drive root such as "C:\" already ends with a separator and stays as it is; "C:\Game"
    // becomes "C:\Game\".
    if (!base_.empty() && base_.back() != '\\' && base_.back() != '/') {
        base_ += '\\';
    }
}

std::string GDataPath::MakeDataPath(const char* subPath) const
{
    if (base_.empty()) {
        return {};
    }
    std::string path = base_ + "Data\\";
    if (subPath) {
        path += subPath;
    }
    return path;
}

std::string GDataPath::InFolder(const char* folder, const char* file) const
{
    std::string path = MakeDataPath(folder);
    if (!path.empty() && file) {
        path += file;
    }
    return path;
}

std::string GDataPath::GetCategoryPath(int category) const
{
    static constexpr const char* kFolders[8] = {nullptr,       "Misc\\",     "BullRings\\", "Trastos\\",
                                                "Bulls\\",     "Toreros\\",  "Interface\\", "Videos\\"};
    // Slot 0 of the table is null, so the range check has to come before the lookup.
    if (category < 1 || category > 7) {
        return {};
    }
    return InFolder(kFolders[category], nullptr);
}

bool GDataPath::SetSceneFolder(GJ4Scene* scene, int category) const
{
    if (scene == nullptr) {
        return false;
    }
    const std::string folder = GetCategoryPath(category);
    if (!folder.empty()) {
        scene->SetFolder(folder.c_str());
    }
    return true;
}
