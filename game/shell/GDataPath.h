#pragma once
// GDataPath: where every part of the game builds the names of its data
// files. It holds the application's folder (the current directory with a
// trailing backslash) and builds "<base>Data\<folder><file>" from it. Paths
// keep the system's own form; plat::ResolvePath turns them into real ones.
#include <string>

class GJ4Scene;
class GSystem;

class GDataPath {
public:
    // The base is the system's current directory with "\" appended unless it
    // ends with a separator; empty when the directory cannot be read.
    explicit GDataPath(GSystem& system);

    const std::string& GetBase() const { return base_; }

    // base + "Data\" + subPath (nothing appended for null); empty when the
    // base is empty.
    std::string MakeDataPath(const char* subPath = nullptr) const;
    // base + "Data\" + the folder + file (nothing appended for null); empty
    // when the base is empty.
    std::string GetVideosPath(const char* file = nullptr) const { return InFolder("Videos\\", file); }
    std::string GetTorerosPath(const char* file = nullptr) const { return InFolder("Toreros\\", file); }
    std::string GetBullsPath(const char* file = nullptr) const { return InFolder("Bulls\\", file); }
    std::string GetBullRingsPath(const char* file = nullptr) const { return InFolder("BullRings\\", file); }
    std::string GetInterfacePath(const char* file = nullptr) const { return InFolder("Interface\\", file); }
    std::string GetMiscPath(const char* file = nullptr) const { return InFolder("Misc\\", file); }
    std::string GetTrastosPath(const char* file = nullptr) const { return InFolder("Trastos\\", file); }

    // The folder of a loader category (1 Misc, 2 BullRings, 3 Trastos, 4
    // Bulls, 5 Toreros, 6 Interface, 7 Videos) with no file; empty for
    // category 0, any other category and an empty base.
    std::string GetCategoryPath(int category) const;
    // Makes the category's folder the scene's (GJ4Scene::SetFolder). Category
    // 0, a category above 7 and an empty base leave the folder as it was.
    // False only for a null scene.
    bool SetSceneFolder(GJ4Scene* scene, int category) const;

private:
    std::string InFolder(const char* folder, const char* file) const;

    std::string base_;
};
