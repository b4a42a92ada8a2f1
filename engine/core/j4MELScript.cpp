/*
 * Keeps a pair of script texts and a type in a graph node, and runs the first text through the
 * program's interpreter. Read unescapes the texts from the file and Write escapes them again,
 * under the same section and field names. SetTime acts only while Pending is set, and it runs
 * Before only for the open/close type.
 */
#include "engine/core/j4MELScript.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/core/j4Escape.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MELInterpreter.h"

// The calls below pass no count of names, so the closing null has to stay last.
const char* const j4MELScriptTypeNames[] = {
    "Demand", "OpenClose", "GUIOpenClose", "UIConfiguration", "SoftwareRender", "SoftwareFrameRender", nullptr,
};

namespace {

// An escaped text from the file into field; an empty one leaves it.
void ReadEscaped(j4GraphReader* reader, const char* name, j4String& field)
{
    j4String stored;
    if (!reader->Read(name, &stored, 1) || stored.Length() == 0) {
        return;
    }
    // One byte more than the stored length, for the terminating zero.
    std::vector<char> text(stored.Length() + 1);
    UnescapeString(text.data(), stored.Text());
    field.Assign(text.data());
}

bool WriteEscaped(j4GraphWriter* writer, const char* name, const j4String& field)
{
    const char* text = field.Text() ? field.Text() : "";
    // Room for every character to become two, plus the zero: 3 characters get 7 bytes.
    std::vector<char> escaped(2 * std::strlen(text) + 1);
    EscapeString(escaped.data(), text);
    return writer->WriteText(name, escaped.data());
}

}  // namespace

j4Base* j4MELScript::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4MELScript;
}

void j4MELScript::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    table.Add("ScriptType", AttributeLong, &AttributeField<&j4MELScript::ScriptType>);
    table.Add("Before", AttributeString, &AttributeField<&j4MELScript::Before>);
    table.Add("After", AttributeString, &AttributeField<&j4MELScript::After>);
}

void j4MELScript::SetTime(float)
{
    if (!Pending) {
        return;
    }
    // Cleared ahead of the checks, so a node with nothing to run uses up its turn too.
    Pending = false;
    if (Before.Length() == 0 || ScriptType != ScriptOpenClose) {
        return;
    }
    std::int32_t result = 0;
    ExecuteScript(Before.Text(), &result, 0);
    // The second run starts again from the first statement, on top of what the failed run already
    // did; its result is dropped.
    if (result != 0) {
        ExecuteScript(Before.Text(), &result, 0);
    }
}

bool j4MELScript::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    reader->BeginSection("MEL_SCRIPT_ATTRIBUTES");
    std::uint32_t type = static_cast<std::uint32_t>(ScriptType);
    if (reader->ReadEnum("ScriptType", &type, j4MELScriptTypeNames, 1)) {
        ScriptType = static_cast<std::int32_t>(type);
    }
    ReadEscaped(reader, "Before", Before);
    ReadEscaped(reader, "After", After);
    reader->EndSection();
    return true;
}

bool j4MELScript::Write(j4GraphWriter* writer)
{
    bool ok = j4Base::Write(writer);
    const std::uint32_t type = static_cast<std::uint32_t>(ScriptType);
    // The call stands before "&& ok" so that later fields are still written after a failure, while
    // ok stays false.
    ok = writer->BeginSection("MEL_SCRIPT_ATTRIBUTES") && ok;
    ok = writer->WriteEnum("ScriptType", &type, j4MELScriptTypeNames, 1) && ok;
    ok = WriteEscaped(writer, "Before", Before) && ok;
    ok = WriteEscaped(writer, "After", After) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}
