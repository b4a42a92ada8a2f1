#pragma once
// The motion library's node classes enter the node type registry here: the
// game calls it once, before RegisterAllNodeTypes (calling it again, or
// after, is harmless).
void RegisterMotionNodeTypes();
