/*
 * Keeps a table from card class names to creator functions and makes renderers through it.
 * CreateRenderer enters its three creators on each call before it looks the name up. A creator
 * runs Make, which turns a failed allocation into null, so callers get the same result for an
 * unknown name and for a lack of memory.
 */
#include "engine/render/j4RendererFactory.h"

#include <new>

#include "engine/render/j4GLRenderer.h"
#include "engine/render/j4GeForceRenderer.h"
#include "engine/render/j4TNTRenderer.h"
#include "platform/debug.h"

namespace {

template <class R>
std::unique_ptr<j4Renderer> Make()
{
    try {
        return std::make_unique<R>();
    } catch (const std::bad_alloc&) {
        plat::DebugOutput("CreateRenderer: out of memory\n");
        return nullptr;
    }
}

}  // namespace

std::map<std::string, j4RendererFactory::Creator>& j4RendererFactory::Creators()
{
    // A function-local static is built on first use, so Register also works when static
    // initialisation in another file calls it.
    static std::map<std::string, Creator> creators;
    return creators;
}

void j4RendererFactory::Register(const std::string& name, Creator creator)
{
    Creators()[name] = creator;
}

std::unique_ptr<j4Renderer> j4RendererFactory::Create(const std::string& name)
{
    const auto it = Creators().find(name);
    return it != Creators().end() ? it->second() : nullptr;
}

size_t j4RendererFactory::Size()
{
    return Creators().size();
}

std::unique_ptr<j4Renderer> CreateGenericRenderer() { return Make<j4GLRenderer>(); }
std::unique_ptr<j4Renderer> CreateTNTRenderer() { return Make<j4TNTRenderer>(); }
std::unique_ptr<j4Renderer> CreateGeForceRenderer() { return Make<j4GeForceRenderer>(); }

std::unique_ptr<j4Renderer> CreateRenderer(const char* cardClassName)
{
    j4RendererFactory::Register("Generic", CreateGenericRenderer);
    j4RendererFactory::Register("TNT", CreateTNTRenderer);
    j4RendererFactory::Register("GeForce", CreateGeForceRenderer);
    if (cardClassName == nullptr) {
        return nullptr;
    }
    return j4RendererFactory::Create(cardClassName);
}
