#pragma once
// Fills the node registry's factory slots of the rendering library's node
// classes (call it with the other libraries' before graphs are read).
void RegisterRenderNodeTypes();
