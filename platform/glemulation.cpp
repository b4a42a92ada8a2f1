/*
 * Stands between the program and the driver's OpenGL entries: each wrapper looks at the current
 * context's GLEmulation and either handles the call itself or forwards it to the saved driver
 * table. Register-combiner calls only record state and set dirty flags; the work waits until a
 * draw, when BeforeDraw finds or compiles the matching fragment program and binds it. Fences
 * become sync objects kept by name, and the vertex array range is merely remembered.
 * InstallGLEmulation has to run before any wrapper forwards, and Start decides per context which
 * extensions are emulated. The table is shared by all contexts, while the recorded state belongs
 * to one GLEmulation each, so the current one must be switched together with the context.
 */
#include "platform/glemulation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/debug.h"
#include "platform/gl.h"

namespace plat {

namespace {

// The driver's entries, which the emulated ones forward to.
GLApi g_driver;
// Not owned. Null while no context is current, and then the wrappers just forward.
GLEmulation* g_current = nullptr;

// Null means "forward to the driver", whether because no context is current or because this
// context does not emulate the extension. The two helpers below follow the same pattern for their
// own flags.
GLEmulation* EmulatedCombiners()
{
    return g_current != nullptr && g_current->combiners ? g_current : nullptr;
}

GLEmulation* EmulatedRange()
{
    return g_current != nullptr && g_current->vertexArrayRange ? g_current : nullptr;
}

GLEmulation* EmulatedFences()
{
    return g_current != nullptr && g_current->fences ? g_current : nullptr;
}

// Returns void so that a check can end its entry with "return Refuse(...)". It raises no GL error;
// the recorded state stays as it was.
void Refuse(const char* entry, const char* what, GLenum value)
{
    DebugPrintf("%s: %s 0x%x is not accepted; the call is ignored\n", entry, what, static_cast<unsigned>(value));
}

// Both names share the one rangeEnabled switch, so an array enabled under one name can be disabled
// under the other.
bool IsRangeArray(GLenum array)
{
    return array == GL_VERTEX_ARRAY_RANGE_NV || array == GL_VERTEX_ARRAY_RANGE_WITHOUT_FLUSH_NV;
}

// ---- Register combiners ------------------------------------------------------

template <class T>
void Assign(GLEmulation& e, T& slot, const T& value)
{
    // Writing an equal value leaves programDirty alone, so repeating the same set-up before each
    // draw costs no key building or lookup.
    if (!(slot == value)) {
        slot = value;
        e.programDirty = true;
    }
}

void SetConstant(GLEmulation& e, float* slot, const float* color)
{
    // Components are held to [0, 1]: -0.25 is stored as 0 and 1.5 as 1. Only constantsDirty is
    // set, because the colours reach the program as environment parameters and are not part of its
    // text.
    for (int i = 0; i < 4; ++i) {
        const float v = std::clamp(color[i], 0.0f, 1.0f);
        if (slot[i] != v) {
            slot[i] = v;
            e.constantsDirty = true;
        }
    }
}

void SetGeneralCount(GLEmulation& e, int count, const char* entry)
{
    // Checked before storing, since the count says how many entries of the fixed array
    // state.general are in use.
    if (count < 1 || count > CombinerState::kMaxGeneralCombiners) {
        Refuse(entry, "general combiner count", static_cast<GLenum>(count));
        return;
    }
    Assign(e, e.state.generalCount, count);
}

// The parameters every form of glCombinerParameter*NV shares; colour holds
// four values for the two constant colours.
void SetCombinerParameter(const char* entry, GLenum pname, const float* values, int count)
{
    // Callers must have seen EmulatedCombiners() succeed; g_current is not tested again here.
    GLEmulation& e = *g_current;
    switch (pname) {
    case GL_CONSTANT_COLOR0_NV:
    case GL_CONSTANT_COLOR1_NV:
        // The scalar forms pass a single value, so a colour asked for through them is refused
        // rather than read past that value.
        if (count < 4) {
            Refuse(entry, "parameter", pname);
            return;
        }
        SetConstant(e, pname == GL_CONSTANT_COLOR0_NV ? e.state.constant0 : e.state.constant1, values);
        break;
    case GL_NUM_GENERAL_COMBINERS_NV:
        // Adding one half before truncating rounds to the nearest count: 2.0 gives 2.5 and then 2,
        // while 0.4 gives 0.9 and then 0, which SetGeneralCount refuses.
        SetGeneralCount(e, static_cast<int>(values[0] + 0.5f), entry);
        break;
    case GL_COLOR_SUM_CLAMP_NV:
        Assign(e, e.state.colorSumClamp, values[0] != 0.0f);
        break;
    default:
        Refuse(entry, "parameter", pname);
        break;
    }
}

void GLAPIENTRY EmuCombinerParameterfv(GLenum pname, const GLfloat* params)
{
    if (!EmulatedCombiners()) {
        g_driver.CombinerParameterfvNV(pname, params);
        return;
    }
    if (params == nullptr) {
        Refuse("glCombinerParameterfvNV", "null parameters for", pname);
        return;
    }
    // Tells how many values may be read: the caller's array need hold only one unless a constant
    // colour is set.
    const bool color = pname == GL_CONSTANT_COLOR0_NV || pname == GL_CONSTANT_COLOR1_NV;
    SetCombinerParameter("glCombinerParameterfvNV", pname, params, color ? 4 : 1);
}

void GLAPIENTRY EmuCombinerParameterf(GLenum pname, GLfloat param)
{
    if (!EmulatedCombiners()) {
        g_driver.CombinerParameterfNV(pname, param);
        return;
    }
    SetCombinerParameter("glCombinerParameterfNV", pname, &param, 1);
}

void GLAPIENTRY EmuCombinerParameteriv(GLenum pname, const GLint* params)
{
    if (!EmulatedCombiners()) {
        g_driver.CombinerParameterivNV(pname, params);
        return;
    }
    if (params == nullptr) {
        Refuse("glCombinerParameterivNV", "null parameters for", pname);
        return;
    }
    // Only the first element is read until pname is known to be a colour, as the caller may have
    // passed a pointer to a single integer.
    float values[4] = {static_cast<float>(params[0]), 0, 0, 0};
    int count = 1;
    if (pname == GL_CONSTANT_COLOR0_NV || pname == GL_CONSTANT_COLOR1_NV) {
        // Integer colours map their full range onto [-1, 1].
        for (int i = 0; i < 4; ++i)
            values[i] = static_cast<float>(params[i]) / 2147483647.0f;
        count = 4;
    }
    // SetConstant then clamps the mapped colour, so negative integers end as 0: 1073741824 becomes
    // 0.5 and is stored so, -1073741824 becomes -0.5 and is stored as 0.
    SetCombinerParameter("glCombinerParameterivNV", pname, values, count);
}

void GLAPIENTRY EmuCombinerParameteri(GLenum pname, GLint param)
{
    if (!EmulatedCombiners()) {
        g_driver.CombinerParameteriNV(pname, param);
        return;
    }
    const float value = static_cast<float>(param);
    SetCombinerParameter("glCombinerParameteriNV", pname, &value, 1);
}

// Turns a stage name into an index into state.general, or -1 when it is none of the eight:
// GL_COMBINER0_NV gives 0, GL_COMBINER0_NV + 7 gives 7, and + 8 gives -1. The subtraction is
// signed so that a smaller value comes out negative instead of wrapping to a large index.
int CombinerIndex(GLenum stage)
{
    const int index = static_cast<int>(stage) - static_cast<int>(GL_COMBINER0_NV);
    return index >= 0 && index < CombinerState::kMaxGeneralCombiners ? index : -1;
}

void GLAPIENTRY EmuCombinerInput(GLenum stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping,
                                 GLenum usage)
{
    GLEmulation* e = EmulatedCombiners();
    if (!e) {
        g_driver.CombinerInputNV(stage, portion, variable, input, mapping, usage);
        return;
    }
    const char* entry = "glCombinerInputNV";
    const int index = CombinerIndex(stage);
    // General combiners have only the variables A to D, 0 to 3 here; E to G belong to the final
    // combiner.
    const int v = static_cast<int>(variable) - static_cast<int>(GL_VARIABLE_A_NV);
    const bool rgb = portion == GL_RGB;
    if (index < 0)
        return Refuse(entry, "stage", stage);
    if (!rgb && portion != GL_ALPHA)
        return Refuse(entry, "portion", portion);
    if (v < 0 || v > 3)
        return Refuse(entry, "variable", variable);
    if (!IsGeneralCombinerInput(input))
        return Refuse(entry, "input", input);
    if (!IsGeneralCombinerMapping(mapping))
        return Refuse(entry, "mapping", mapping);
    // An RGB variable takes a register's colour or its alpha spread over the three components; an
    // alpha variable needs a single number, so it takes alpha or blue.
    if (rgb ? (usage != GL_RGB && usage != GL_ALPHA) : (usage != GL_ALPHA && usage != GL_BLUE))
        return Refuse(entry, "component usage", usage);
    // Reached only when all arguments passed, so index and v are within their arrays.
    GeneralCombiner& c = e->state.general[index];
    Assign(*e, (rgb ? c.rgb : c.alpha).variables[v], CombinerInput{input, mapping, usage});
}

void GLAPIENTRY EmuCombinerOutput(GLenum stage, GLenum portion, GLenum abOutput, GLenum cdOutput, GLenum sumOutput,
                                  GLenum scale, GLenum bias, GLboolean abDotProduct, GLboolean cdDotProduct,
                                  GLboolean muxSum)
{
    GLEmulation* e = EmulatedCombiners();
    if (!e) {
        g_driver.CombinerOutputNV(stage, portion, abOutput, cdOutput, sumOutput, scale, bias, abDotProduct,
                                  cdDotProduct, muxSum);
        return;
    }
    const char* entry = "glCombinerOutputNV";
    const int index = CombinerIndex(stage);
    const bool rgb = portion == GL_RGB;
    if (index < 0)
        return Refuse(entry, "stage", stage);
    if (!rgb && portion != GL_ALPHA)
        return Refuse(entry, "portion", portion);
    // All checks come before the first Assign, so a refused call never leaves a portion half
    // changed.
    for (GLenum output : {abOutput, cdOutput, sumOutput}) {
        if (!IsCombinerOutput(output))
            return Refuse(entry, "output", output);
    }
    // Two outputs of one portion cannot go to the same register.
    if ((abOutput != GL_DISCARD_NV && (abOutput == cdOutput || abOutput == sumOutput)) ||
        (cdOutput != GL_DISCARD_NV && cdOutput == sumOutput))
        return Refuse(entry, "repeated output", abOutput == cdOutput || abOutput == sumOutput ? abOutput : cdOutput);
    if (!IsCombinerScale(scale))
        return Refuse(entry, "scale", scale);
    if (!IsCombinerBias(bias))
        return Refuse(entry, "bias", bias);
    // A bias goes only with no scale or with a scale by two; the other two scales are refused
    // alongside it.
    if (bias != GL_NONE && (scale == GL_SCALE_BY_ONE_HALF_NV || scale == GL_SCALE_BY_FOUR_NV))
        return Refuse(entry, "bias with scale", scale);
    // A dot product adds up three colour components, and the alpha portion has just one.
    if (!rgb && (abDotProduct || cdDotProduct))
        return Refuse(entry, "dot product in the alpha portion", portion);
    GeneralCombiner& c = e->state.general[index];
    CombinerPortion& p = rgb ? c.rgb : c.alpha;
    // Each field is compared by itself, so programDirty is set if at least one of the eight
    // differs.
    Assign(*e, p.abOutput, abOutput);
    Assign(*e, p.cdOutput, cdOutput);
    Assign(*e, p.sumOutput, sumOutput);
    Assign(*e, p.scale, scale);
    Assign(*e, p.bias, bias);
    Assign(*e, p.abDotProduct, abDotProduct != GL_FALSE);
    Assign(*e, p.cdDotProduct, cdDotProduct != GL_FALSE);
    Assign(*e, p.muxSum, muxSum != GL_FALSE);
}

void GLAPIENTRY EmuFinalCombinerInput(GLenum variable, GLenum input, GLenum mapping, GLenum usage)
{
    GLEmulation* e = EmulatedCombiners();
    if (!e) {
        g_driver.FinalCombinerInputNV(variable, input, mapping, usage);
        return;
    }
    const char* entry = "glFinalCombinerInputNV";
    // The final combiner has one set of seven variables, A to G as 0 to 6, and neither stage nor
    // portion. The index also goes to IsFinalCombinerInput, because the accepted registers depend
    // on the variable.
    const int v = static_cast<int>(variable) - static_cast<int>(GL_VARIABLE_A_NV);
    if (v < 0 || v > 6)
        return Refuse(entry, "variable", variable);
    if (!IsFinalCombinerInput(input, v))
        return Refuse(entry, "input", input);
    if (!IsFinalCombinerMapping(mapping))
        return Refuse(entry, "mapping", mapping);
    // G feeds the alpha result and so needs a single number, alpha or blue; A to F feed colour and
    // take RGB or alpha.
    const bool g = v == 6;
    if (g ? (usage != GL_ALPHA && usage != GL_BLUE) : (usage != GL_RGB && usage != GL_ALPHA))
        return Refuse(entry, "component usage", usage);
    Assign(*e, e->state.final[v], CombinerInput{input, mapping, usage});
}

// The two switches are kept apart, so turning the cube map off brings a still enabled 2D texture
// back into effect.
TextureTarget TargetOf(const GLEmulation& e, int unit)
{
    if (e.textureCube[unit])
        return TextureTarget::CubeMap;  // a cube map wins over a 2D texture
    return e.texture2D[unit] ? TextureTarget::Texture2D : TextureTarget::None;
}

// Compiles one program; 0 when the driver refuses it (with a debugger line).
GLuint CompileProgram(const std::string& text)
{
    GLuint id = 0;
    g_driver.GenProgramsARB(1, &id);
    g_driver.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, id);
    g_driver.ProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()),
                              text.data());
    GLint errorPosition = -1;
    // A position of -1 means the driver accepted the text; otherwise it is the offset of the error
    // in it.
    g_driver.GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
    if (errorPosition == -1)
        return id;
    const GLubyte* message = g_driver.GetString(GL_PROGRAM_ERROR_STRING_ARB);
    DebugPrintf("register combiners: the driver refuses the program at %d: %s\n", static_cast<int>(errorPosition),
                message != nullptr ? reinterpret_cast<const char*>(message) : "");
    g_driver.GetError();  // the refusal's INVALID_OPERATION is ours, not the caller's
    // Leaves program 0 bound, which agrees with the 0 returned and stored by ApplyCombiners as
    // boundProgram.
    g_driver.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    g_driver.DeleteProgramsARB(1, &id);
    return 0;
}

// Before a draw while register combiners are on: the program of the
// recorded state, bound and enabled, with the constant colours.
void ApplyCombiners(GLEmulation& e)
{
    // If the state does not read fog, the defaults stay and the driver is not queried, sparing
    // ordinary draws the round trip.
    CombinerEnvironment environment;
    if (CombinerStateReadsFog(e.state)) {
        // Fog set-up is not followed through the entries: read it.
        environment.fogEnabled = g_driver.IsEnabled(GL_FOG) == GL_TRUE;
        GLint mode = GL_EXP;
        g_driver.GetIntegerv(GL_FOG_MODE, &mode);
        environment.fogMode = static_cast<GLenum>(mode);
        e.programDirty = true;  // the key tells whether it changed
    }
    // Dirty means only that the program may differ. The key decides: going back to a combination
    // used earlier finds its program in the map without compiling.
    if (e.programDirty) {
        for (int u = 0; u < CombinerState::kTextureUnits; ++u)
            environment.units[u] = TargetOf(e, u);
        std::vector<uint32_t> key = CombinerProgramKey(e.state, environment);
        auto it = e.programs_.find(key);
        if (it == e.programs_.end()) {
            const GLuint id = CompileProgram(TranslateCombiners(e.state, environment));
            e.boundProgram = id;  // compiling binds it
            // A refusal is stored too, as 0, so a state the driver rejects is compiled once and
            // not again at every draw.
            it = e.programs_.emplace(std::move(key), id).first;
        }
        e.currentProgram = it->second;
        e.programDirty = false;
    }
    // May be 0 from an earlier draw as well: with nothing dirty, the last outcome, good or bad,
    // still holds.
    const GLuint current = e.currentProgram;
    if (current == 0) {
        // Not translatable by this driver: the draw goes without the program.
        if (e.programEnabled) {
            g_driver.Disable(GL_FRAGMENT_PROGRAM_ARB);
            e.programEnabled = false;
        }
        return;
    }
    // Programs switch without compiling: if 3 is bound and the lookup gave 5, only this bind is
    // needed.
    if (e.boundProgram != current) {
        g_driver.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, current);
        e.boundProgram = current;
    }
    if (!e.programEnabled) {
        g_driver.Enable(GL_FRAGMENT_PROGRAM_ARB);
        e.programEnabled = true;
    }
    // Environment parameters are shared by all fragment programs of the context, so a change of
    // program needs no new upload. When a draw goes without a program the flag stays set, and the
    // colours follow with the next program that runs.
    if (e.constantsDirty) {
        g_driver.ProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 0, e.state.constant0);
        g_driver.ProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 1, e.state.constant1);
        e.constantsDirty = false;
    }
}

void BeforeDraw()
{
    // Called ahead of glBegin as well as the array draws, since programs cannot be bound or
    // enabled between glBegin and glEnd.
    GLEmulation* e = EmulatedCombiners();
    if (e != nullptr && e->combinersEnabled)
        ApplyCombiners(*e);
}

// ---- Wrapped OpenGL 1.1 entries ----------------------------------------------

// Follows the texture targets each unit enables, which the programs depend on.
void FollowTexturing(GLEmulation& e, GLenum cap, bool on)
{
    // The active unit may lie beyond the four that combiners can name; its switches do not affect
    // the program and would fall outside the arrays.
    if (e.activeUnit < 0 || e.activeUnit >= CombinerState::kTextureUnits)
        return;
    bool* slot = cap == GL_TEXTURE_2D ? &e.texture2D[e.activeUnit]
                 : cap == GL_TEXTURE_CUBE_MAP ? &e.textureCube[e.activeUnit]
                                              : nullptr;
    if (slot != nullptr && *slot != on) {
        *slot = on;
        e.programDirty = true;
    }
}

void GLAPIENTRY EmuEnable(GLenum cap)
{
    // The combiner switch is kept from the driver, which does not know it. Enabling only notes the
    // wish; the program is turned on at the next draw. Other capabilities are followed if they
    // matter and still forwarded.
    if (GLEmulation* e = EmulatedCombiners()) {
        if (cap == GL_REGISTER_COMBINERS_NV) {
            e->combinersEnabled = true;
            return;
        }
        FollowTexturing(*e, cap, true);
    }
    g_driver.Enable(cap);
}

void GLAPIENTRY EmuDisable(GLenum cap)
{
    if (GLEmulation* e = EmulatedCombiners()) {
        if (cap == GL_REGISTER_COMBINERS_NV) {
            e->combinersEnabled = false;
            // Has to happen now: BeforeDraw does nothing while combiners are off, so the next draw
            // would otherwise still run through the program.
            if (e->programEnabled) {
                g_driver.Disable(GL_FRAGMENT_PROGRAM_ARB);
                e->programEnabled = false;
            }
            return;
        }
        FollowTexturing(*e, cap, false);
    }
    g_driver.Disable(cap);
}

GLboolean GLAPIENTRY EmuIsEnabled(GLenum cap)
{
    // Emulated switches are answered from our own record, because the driver was never told of
    // them.
    if (GLEmulation* e = EmulatedCombiners(); e && cap == GL_REGISTER_COMBINERS_NV)
        return e->combinersEnabled ? GL_TRUE : GL_FALSE;
    if (GLEmulation* e = EmulatedRange(); e && IsRangeArray(cap))
        return e->rangeEnabled ? GL_TRUE : GL_FALSE;
    return g_driver.IsEnabled(cap);
}

void GLAPIENTRY EmuEnableClientState(GLenum array)
{
    // The range switch is only recorded; ordinary arrays such as the vertex array go on to the
    // driver.
    if (GLEmulation* e = EmulatedRange(); e && IsRangeArray(array)) {
        e->rangeEnabled = true;
        return;
    }
    g_driver.EnableClientState(array);
}

void GLAPIENTRY EmuDisableClientState(GLenum array)
{
    if (GLEmulation* e = EmulatedRange(); e && IsRangeArray(array)) {
        e->rangeEnabled = false;
        return;
    }
    g_driver.DisableClientState(array);
}

void GLAPIENTRY EmuPushAttrib(GLbitfield mask)
{
    if (GLEmulation* e = EmulatedCombiners()) {
        // An entry is pushed whatever the mask, so that this stack stays level with the driver's;
        // the mask decides at the pop what is taken back.
        GLEmulation::SavedAttributes saved;
        saved.mask = mask;
        saved.activeUnit = e->activeUnit;
        std::copy(std::begin(e->texture2D), std::end(e->texture2D), saved.texture2D);
        std::copy(std::begin(e->textureCube), std::end(e->textureCube), saved.textureCube);
        saved.combinersEnabled = e->combinersEnabled;
        saved.programEnabled = e->programEnabled;
        e->savedAttributes.push_back(saved);
    }
    g_driver.PushAttrib(mask);
}

void GLAPIENTRY EmuPopAttrib()
{
    GLEmulation* e = EmulatedCombiners();
    // With nothing saved, the pop is left to the driver alone.
    if (e != nullptr && !e->savedAttributes.empty()) {
        // A copy, because pop_back destroys the element.
        const GLEmulation::SavedAttributes saved = e->savedAttributes.back();
        e->savedAttributes.pop_back();
        // The units' switches are in both groups; the active unit in the
        // texture group only.
        if ((saved.mask & (GL_ENABLE_BIT | GL_TEXTURE_BIT)) != 0) {
            std::copy(std::begin(saved.texture2D), std::end(saved.texture2D), e->texture2D);
            std::copy(std::begin(saved.textureCube), std::end(saved.textureCube), e->textureCube);
            // The restored targets may call for another program; the next draw looks it up by key.
            e->programDirty = true;
        }
        if ((saved.mask & GL_TEXTURE_BIT) != 0)
            e->activeUnit = saved.activeUnit;
        if ((saved.mask & GL_ENABLE_BIT) != 0) {
            // The driver's own pop restores GL_FRAGMENT_PROGRAM_ARB without passing through
            // EmuEnable or EmuDisable. If programEnabled did not follow, ApplyCombiners could skip
            // an Enable that the next draw needs.
            e->combinersEnabled = saved.combinersEnabled;
            e->programEnabled = saved.programEnabled;
        }
    }
    g_driver.PopAttrib();
}

void GLAPIENTRY EmuActiveTexture(GLenum unit)
{
    // Followed in every context, emulating combiners or not. GL_TEXTURE2_ARB gives 2; values
    // outside the arrays are stored too and filtered out in FollowTexturing.
    if (g_current != nullptr)
        g_current->activeUnit = static_cast<int>(unit) - static_cast<int>(GL_TEXTURE0_ARB);
    g_driver.ActiveTextureARB(unit);
}

void GLAPIENTRY EmuDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    BeforeDraw();
    g_driver.DrawArrays(mode, first, count);
}

void GLAPIENTRY EmuDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    BeforeDraw();
    g_driver.DrawElements(mode, count, type, indices);
}

void GLAPIENTRY EmuBegin(GLenum mode)
{
    BeforeDraw();
    g_driver.Begin(mode);
}

// ---- Vertex array range ---------------------------------------------------------

void GLAPIENTRY EmuVertexArrayRange(GLsizei length, const void* pointer)
{
    // Start sets vertexArrayRange for every context, so forwarding is left for calls made with no
    // context current or before Start.
    GLEmulation* e = EmulatedRange();
    if (!e) {
        g_driver.VertexArrayRangeNV(length, pointer);
        return;
    }
    // The arrays are ordinary memory: the driver reads them as any client
    // array, so the range is only remembered.
    e->rangeLength = length;
    e->rangePointer = pointer;
}

void GLAPIENTRY EmuFlushVertexArrayRange()
{
    // Nothing to do when emulated: the driver takes the arrays as plain client memory, so there is
    // no range to flush.
    if (!EmulatedRange())
        g_driver.FlushVertexArrayRangeNV();
}

// ---- Fences -----------------------------------------------------------------------

void GLAPIENTRY EmuGenFences(GLsizei n, GLuint* fences)
{
    GLEmulation* e = EmulatedFences();
    if (!e) {
        g_driver.GenFencesNV(n, fences);
        return;
    }
    // A count of 0 is fine even with a null array, as nothing is then written.
    if (n < 0 || (n > 0 && fences == nullptr))
        return Refuse("glGenFencesNV", "count", static_cast<GLenum>(n));
    for (GLsizei i = 0; i < n; ++i) {
        // Skips 0, which is never a fence name, and names in use, which may include some that
        // glSetFenceNV added without generating them. With nextFence at 1 and fence 2 already set,
        // asking for two names gives 1 and 3.
        while (e->fenceSyncs.count(e->nextFence) != 0 || e->nextFence == 0)
            ++e->nextFence;
        fences[i] = e->nextFence;
        // The null entry reserves the name until glSetFenceNV gives it a sync object.
        e->fenceSyncs[e->nextFence] = nullptr;
        ++e->nextFence;
    }
}

void GLAPIENTRY EmuDeleteFences(GLsizei n, const GLuint* fences)
{
    GLEmulation* e = EmulatedFences();
    if (!e) {
        g_driver.DeleteFencesNV(n, fences);
        return;
    }
    if (n < 0 || (n > 0 && fences == nullptr))
        return Refuse("glDeleteFencesNV", "count", static_cast<GLenum>(n));
    for (GLsizei i = 0; i < n; ++i) {
        auto it = e->fenceSyncs.find(fences[i]);
        // Unknown names, 0 among them, are passed over silently.
        if (it == e->fenceSyncs.end())
            continue;
        if (it->second != nullptr)
            g_driver.DeleteSync(it->second);
        e->fenceSyncs.erase(it);
    }
}

void GLAPIENTRY EmuSetFence(GLuint fence, GLenum condition)
{
    GLEmulation* e = EmulatedFences();
    if (!e) {
        g_driver.SetFenceNV(fence, condition);
        return;
    }
    if (fence == 0)
        return Refuse("glSetFenceNV", "fence", fence);
    if (condition != GL_ALL_COMPLETED_NV)
        return Refuse("glSetFenceNV", "condition", condition);
    // Creates the entry if the name was never generated. Setting a fence again drops its old sync
    // object, so later tests and waits concern the newest setting only.
    GLsync& sync = e->fenceSyncs[fence];
    if (sync != nullptr)
        g_driver.DeleteSync(sync);
    sync = g_driver.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

GLboolean GLAPIENTRY EmuTestFence(GLuint fence)
{
    GLEmulation* e = EmulatedFences();
    if (!e)
        return g_driver.TestFenceNV(fence);
    auto it = e->fenceSyncs.find(fence);
    if (it == e->fenceSyncs.end() || it->second == nullptr)
        return GL_TRUE;  // never set: nothing to wait for
    // Flushing makes sure the fence completes without a later call.
    const GLenum result = g_driver.ClientWaitSync(it->second, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
    // The zero timeout makes this a mere query. Everything except an expired timeout counts as
    // done, a failed wait included, so a caller polling in a loop does not spin forever on an
    // error.
    return result == GL_TIMEOUT_EXPIRED ? GL_FALSE : GL_TRUE;
}

void GLAPIENTRY EmuFinishFence(GLuint fence)
{
    GLEmulation* e = EmulatedFences();
    if (!e) {
        g_driver.FinishFenceNV(fence);
        return;
    }
    auto it = e->fenceSyncs.find(fence);
    if (it == e->fenceSyncs.end() || it->second == nullptr)
        return;
    constexpr GLuint64 kStepNanoseconds = 100'000'000;
    // Waits in steps of a tenth of a second for as long as the driver reports a timeout;
    // completion or a failed wait ends the loop.
    while (g_driver.ClientWaitSync(it->second, GL_SYNC_FLUSH_COMMANDS_BIT, kStepNanoseconds) == GL_TIMEOUT_EXPIRED) {
    }
}

}  // namespace

size_t VectorKeyHash::operator()(const std::vector<uint32_t>& key) const
{
    // FNV-1a over the words.
    uint64_t h = 1469598103934665603ull;
    // Mixes in a whole 32-bit word at a time, and the order of the words matters. Two keys with
    // the same hash cost only an extra comparison, since the map compares the full vectors.
    for (uint32_t word : key) {
        h ^= word;
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

void GLEmulation::Start(const GLApi& driver)
{
    started_ = true;
    // A missing entry or a null string counts as no extensions, so combiners and fences are then
    // not emulated.
    const GLubyte* text = driver.GetString != nullptr ? driver.GetString(GL_EXTENSIONS) : nullptr;
    const std::string_view extensions = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    combiners = !HasExtensionWord(extensions, "GL_NV_register_combiners") &&
                HasExtensionWord(extensions, "GL_ARB_fragment_program");
    // Always ours: a driver's own range wants memory from its own allocator.
    vertexArrayRange = true;
    // Remembered so that SuppliedExtensions does not list a name the driver already lists.
    driverHasRange_ = HasExtensionWord(extensions, "GL_NV_vertex_array_range");
    fences = !HasExtensionWord(extensions, "GL_NV_fence") && HasExtensionWord(extensions, "GL_ARB_sync");
}

// Relies on the flags set by Start; before it the result is empty.
std::string GLEmulation::SuppliedExtensions() const
{
    std::string names;
    if (combiners)
        names += " GL_NV_register_combiners";
    if (vertexArrayRange && !driverHasRange_)
        names += " GL_NV_vertex_array_range";
    if (fences)
        names += " GL_NV_fence";
    return names;
}

void InstallGLEmulation(GLApi& table)
{
    // The copy must be taken before the entries are replaced. Given a table that already holds the
    // wrappers, they would be saved as the driver's and forward to themselves without end.
    g_driver = table;
    table.Enable = EmuEnable;
    table.Disable = EmuDisable;
    table.IsEnabled = EmuIsEnabled;
    table.EnableClientState = EmuEnableClientState;
    table.DisableClientState = EmuDisableClientState;
    table.ActiveTextureARB = EmuActiveTexture;
    table.PushAttrib = EmuPushAttrib;
    table.PopAttrib = EmuPopAttrib;
    table.DrawArrays = EmuDrawArrays;
    table.DrawElements = EmuDrawElements;
    table.Begin = EmuBegin;
    table.CombinerParameterfvNV = EmuCombinerParameterfv;
    table.CombinerParameterfNV = EmuCombinerParameterf;
    table.CombinerParameterivNV = EmuCombinerParameteriv;
    table.CombinerParameteriNV = EmuCombinerParameteri;
    table.CombinerInputNV = EmuCombinerInput;
    table.CombinerOutputNV = EmuCombinerOutput;
    table.FinalCombinerInputNV = EmuFinalCombinerInput;
    table.VertexArrayRangeNV = EmuVertexArrayRange;
    table.FlushVertexArrayRangeNV = EmuFlushVertexArrayRange;
    table.GenFencesNV = EmuGenFences;
    table.DeleteFencesNV = EmuDeleteFences;
    table.SetFenceNV = EmuSetFence;
    table.TestFenceNV = EmuTestFence;
    table.FinishFenceNV = EmuFinishFence;
}

void ResetGLEmulation()
{
    // Wrappers must not be called after this until InstallGLEmulation has filled the table again.
    g_driver = GLApi{};
    g_current = nullptr;
}

void SetCurrentGLEmulation(GLEmulation* emulation)
{
    // Only the pointer is kept: the emulation must outlive its time as current, and its program
    // names and sync objects are meant for its own context.
    g_current = emulation;
}

void* AllocateMemoryNV(GLsizei size, GLfloat, GLfloat, GLfloat)
{
    if (size <= 0)
        return nullptr;
    constexpr size_t kAlignment = 64;
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100
    // becomes 163 / 64 = 2 blocks, 128 bytes, while 64 stays 64. The three float arguments have no
    // effect on ordinary memory.
    const size_t rounded = (static_cast<size_t>(size) + kAlignment - 1) / kAlignment * kAlignment;
    return std::aligned_alloc(kAlignment, rounded);
}

void FreeMemoryNV(void* pointer)
{
    // Matches aligned_alloc above; a null pointer is allowed and does nothing.
    std::free(pointer);
}

}  // namespace plat
