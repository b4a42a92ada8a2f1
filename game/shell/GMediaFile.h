#pragma once
// Plays a full-screen video (the intro, the career's interludes) in the
// window at 640x480, blocking until it ends or a button skips it. A file
// that is not there is skipped before the window is touched.
#include <string>

class GApplicationCommon;
class GJ4Renderer;
class GWindow;

// With a renderer, it is detached from the window while the video plays and
// attached again after; with careerSizes the window passes 320x200 before
// 640x480. True when the video opened.
bool PlayMediaFile(GApplicationCommon* application, GWindow* window, GJ4Renderer* renderer, const std::string& path,
                   bool careerSizes);
