/*
 * Keeps an expression's text and exposes its input and output arrays as attributes, without
 * computing anything from them. The text is held unescaped in memory; Write escapes it into the
 * node's file section and Read undoes that.
 */
#include "engine/core/j4Expression.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/core/j4Escape.h"
#include "engine/core/j4GraphStream.h"

j4Base* j4Expression::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Expression;
}

j4Expression::~j4Expression()
{
    // The node owns both arrays, so whoever fills these pointers must allocate with new[].
    delete[] InputArray;
    delete[] OutputArray;
}

void j4Expression::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    table.Add("InputCount", AttributeLong, &AttributeField<&j4Expression::InputCount>);
    // The last arguments, 8 and 10, are the attribute numbers of InputCount and OutputCount, which
    // hold the arrays' lengths. Adding or moving an entry before them would make these numbers
    // wrong.
    table.Add("InputArray", AttributeFloatPointer, &AttributeField<&j4Expression::InputArray>, 8);
    table.Add("OutputCount", AttributeLong, &AttributeField<&j4Expression::OutputCount>);
    table.Add("OutputArray", AttributeFloatPointer, &AttributeField<&j4Expression::OutputArray>, 10);
    table.Add("Expression", AttributeString, &AttributeField<&j4Expression::Expression>);
}

void j4Expression::SetTime(float) {}

bool j4Expression::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    reader->BeginSection("EXPRESSION_ATTRIBUTES");
    j4String stored;
    reader->Read("Expression", &stored, 1);
    // An empty stored text leaves Expression as it was. Unescaping never lengthens a text, so
    // length + 1 bytes are enough.
    if (const std::size_t length = stored.Length()) {
        std::vector<char> text(length + 1);
        UnescapeString(text.data(), stored.Text());
        Expression.Assign(text.data());
    }
    reader->EndSection();
    return true;
}

bool j4Expression::Write(j4GraphWriter* writer)
{
    bool ok = j4Base::Write(writer);
    ok = writer->BeginSection("EXPRESSION_ATTRIBUTES") && ok;
    const char* text = Expression.Text() ? Expression.Text() : "";
    // Room for the worst case, in which each character gains a backslash, plus the final zero.
    std::vector<char> escaped(2 * std::strlen(text) + 1);
    EscapeString(escaped.data(), text);
    ok = writer->WriteText("Expression", escaped.data()) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

j4Base* j4Expression::Clone(j4Base* target)
{
    // A given target must really be a j4Expression, since the cast does not check it.
    auto* copy = target ? static_cast<j4Expression*>(target) : new j4Expression;
    j4Base::Clone(copy);
    copy->Expression = Expression;
    return copy;
}
