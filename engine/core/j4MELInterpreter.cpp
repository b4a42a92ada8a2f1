/*
 * Runs a small MEL-style scripting language that creates, edits, queries and connects the nodes of
 * a scene graph. ExecuteScript splits the text into statements and tokens and hands each statement
 * to RunStatement, which treats it as an edit or existence query, a variable assignment, a command
 * from the table or the creation of a node. Options and setAttr both end in SetAttribute, which
 * turns text tokens into typed values. One interpreter serves the whole process, so variables and
 * the current graph last from one script to the next. SetGraph has to come before any statement
 * that touches nodes, or that statement fails with MELNoSceneGraphSet.
 */
#include "engine/core/j4MELInterpreter.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "engine/core/j4Base.h"
#include "engine/core/j4Escape.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4MELLexer.h"
#include "engine/core/j4NodeTypes.h"
#include "platform/debug.h"

// The null entry ends the table, so a reader can walk it without knowing its length.
const char* const j4MELResultNames[] = {
    "OK",
    "CommandTooLong",
    "NameNotFound",
    "UnknownAttribute",
    "UsupportedAttributeType",
    "AttributeInitializerError",
    "NoSceneGraphSet",
    "NodeNotFound",
    "UnexpectedVariable",
    "VariableNotFound",
    "VariableSyntaxError",
    "IncorrectNumberOfParameters",
    "TooManyParameters",
    "LineNumberRange",
    "NodeCreateFailiure",
    nullptr,
};

namespace {

// How far a quoted node name or text may run before its closing quote.
constexpr std::size_t kMaxQuoted = 128;
constexpr float kDegreesToRadians = 0.017453292f;

// The whole token read as a number; false when it holds anything else.
bool ParseNumber(const std::string& token, double* value)
{
    // std::from_chars takes no leading plus sign, so one is skipped here; a token of just "+" then
    // counts as empty and is refused.
    const char* begin = token.data();
    const char* end = begin + token.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    if (begin == end) {
        return false;
    }
    const auto [stop, error] = std::from_chars(begin, end, *value);
    // Both tests are needed: from_chars succeeds on a numeric prefix, so "1.5f" parses as 1.5 but
    // stops at the f and is refused. A value outside the range of double, such as 1e999, comes
    // back as an error.
    return error == std::errc() && stop == end;
}

// 1 true, 0 false, -1 no truth value.
int TruthValue(const std::string& token)
{
    // The words are compared case-sensitively, so "True" has no truth value. A number counts as
    // true unless it is zero: "2" gives 1 and "0.0" gives 0.
    if (token == "true" || token == "yes" || token == "on") {
        return 1;
    }
    if (token == "false" || token == "no" || token == "off") {
        return 0;
    }
    double number = 0.0;
    if (ParseNumber(token, &number)) {
        return number != 0.0 ? 1 : 0;
    }
    return -1;
}

// Converts by dropping the fraction and clamping to the range of Int, because casting an
// out-of-range double to an integer is undefined. For a 16-bit target 2.9 becomes 2, -2.7 becomes
// -2 and 70000 becomes 32767.
template <typename Int>
Int IntegerPart(double value)
{
    const double t = std::trunc(value);
    // Only NaN differs from itself. from_chars accepts "nan", and clamp would pass it on to the
    // cast, so it becomes 0 here.
    if (!(t == t)) {
        return 0;
    }
    return static_cast<Int>(std::clamp(t, static_cast<double>(std::numeric_limits<Int>::min()),
                                       static_cast<double>(std::numeric_limits<Int>::max())));
}

// The index of the quote that closes a double-quoted token (the first one
// after the opening one that no backslash protects); npos when none.
std::size_t ClosingQuote(const std::string& token)
{
    // The scan starts behind the opening quote. A backslash skips the character after it, so in
    // the token "a\"b" the quote at index 3 is passed over and index 5 is returned.
    for (std::size_t i = 1; i < token.size(); ++i) {
        if (token[i] == '\\') {
            ++i;
            continue;
        }
        if (token[i] == '"') {
            return i;
        }
    }
    return std::string::npos;
}

// A double-quoted token's text: everything after the opening quote,
// unescaped, without a final double quote.
std::string QuotedText(const std::string& token)
{
    // The token must not be empty, since substr(1) would throw. The buffer has one byte more than
    // the body for the terminator, which relies on the unescaped text never being longer than its
    // source.
    const std::string body = token.substr(1);
    std::string text(body.size() + 1, '\0');
    const int n = UnescapeString(text.data(), body.c_str());
    text.resize(static_cast<std::size_t>(n));
    if (!text.empty() && text.back() == '"') {
        text.pop_back();
    }
    return text;
}

// The test for emptiness comes first, so callers may pass an empty token.
bool BeginsWith(const std::string& token, char c)
{
    return !token.empty() && token[0] == c;
}

// "node.attribute", an enclosing double quote removed; false without a
// "." or without a node name.
bool SplitNodeAttribute(std::string word, std::string* node, std::string* attribute)
{
    // The word is taken by value because the quotes are cut off in place.
    if (BeginsWith(word, '"')) {
        word.erase(0, 1);
        if (!word.empty() && word.back() == '"') {
            word.pop_back();
        }
    }
    // The first dot separates the two parts, so "ball.translate.x" gives node "ball" and attribute
    // "translate.x". "ball." is accepted with an empty attribute name, which is left for the
    // attribute lookup to judge.
    const std::size_t dot = word.find('.');
    if (dot == std::string::npos || dot == 0) {
        return false;
    }
    *node = word.substr(0, dot);
    *attribute = word.substr(dot + 1);
    return true;
}

}  // namespace

// ------------------------------------------------------------- the program

j4MELInterpreter& j4MELInterpreter::Get()
{
    // Created at the first call and never deleted, so its destructor does not run at program exit
    // and the graph it holds is not released then.
    static j4MELInterpreter* interpreter = new j4MELInterpreter;
    return *interpreter;
}

// The result pointer and line number go on unchanged; their rules are those of the member function
// of the same name.
j4Base* ExecuteScript(const char* text, std::int32_t* result, std::int32_t line)
{
    return j4MELInterpreter::Get().ExecuteScript(text, result, line);
}

// RunStatement looks here before it tries node types, so a command hides a node type of the same
// name.
j4MELInterpreter::j4MELInterpreter()
{
    commands_.Insert("int", &j4MELInterpreter::CommandInt);
    commands_.Insert("float", &j4MELInterpreter::CommandFloat);
    commands_.Insert("string", &j4MELInterpreter::CommandString);
    commands_.Insert("vector", &j4MELInterpreter::CommandVector);
    commands_.Insert("playbackOptions", &j4MELInterpreter::CommandPlaybackOptions);
    commands_.Insert("play", &j4MELInterpreter::CommandPlay);
    commands_.Insert("setAttr", &j4MELInterpreter::CommandSetAttr);
    commands_.Insert("connectAttr", &j4MELInterpreter::CommandConnectAttr);
    commands_.Insert("disconnectAttr", &j4MELInterpreter::CommandNeedsGraph);
    commands_.Insert("playButtonStart", &j4MELInterpreter::CommandNeedsGraph);
    commands_.Insert("playButtonEnd", &j4MELInterpreter::CommandNeedsGraph);
    // These commands are accepted without effect. Without an entry the word would be taken for a
    // node type, and an unknown one ends the script with MELNameNotFound.
    commands_.Insert("columnLayout", &j4MELInterpreter::CommandNothing);
    commands_.Insert("editMenuUpdate", &j4MELInterpreter::CommandNothing);
    commands_.Insert("grid", &j4MELInterpreter::CommandNothing);
    commands_.Insert("showWindow", &j4MELInterpreter::CommandShowWindow);
}

// The interpreter holds one count on its graph, and null detaches it. The new graph is counted and
// stored before the old one is released, so graph_ never points to a graph whose count has already
// been given up.
void j4MELInterpreter::SetGraph(j4Graph* graph)
{
    if (graph == graph_) {
        return;
    }
    if (graph) {
        graph->AddRef();
    }
    j4Graph* old = graph_;
    graph_ = graph;
    if (old) {
        old->Release();
    }
}

// --------------------------------------------------------------- variables

j4MELVariable* j4MELInterpreter::DeclareVariable(const char* name, std::int32_t kind, const char* value)
{
    // The map key is the whole token as the script writes it, with its "$" prefix. Declaring a
    // name again replaces and destroys the earlier variable, so a pointer from an earlier
    // declaration or FindVariable must not be kept across this call.
    auto variable = std::make_unique<j4MELVariable>(value, kind);
    j4MELVariable* stored = variable.get();
    variables_[name ? name : ""] = std::move(variable);
    return stored;
}

// An assignment needs no earlier declaration. It replaces the stored variable and passes KindNone,
// not the kind the name was declared with.
j4MELVariable* j4MELInterpreter::AssignVariable(const char* name, const char* value)
{
    return DeclareVariable(name, j4MELVariable::KindNone, value);
}

// The result belongs to the map and stays valid until the same name is declared or assigned again.
const j4MELVariable* j4MELInterpreter::FindVariable(const char* name) const
{
    const auto it = variables_.find(name ? name : "");
    return it != variables_.end() ? it->second.get() : nullptr;
}

// Replaces a variable token by the variable's text and passes other tokens through unchanged. On
// failure value is left as it was.
std::int32_t j4MELInterpreter::EvaluateToken(const std::string& token, std::string* value) const
{
    if (!BeginsWith(token, '$') && !BeginsWith(token, '#')) {
        *value = token;
        return MELOk;
    }
    const j4MELVariable* variable = FindVariable(token.c_str());
    if (!variable) {
        return MELVariableNotFound;
    }
    *value = variable->ToString();
    // The quotes give a string variable the form of a literal token: the text hello becomes
    // "hello" in double quotes, which is what SetAttribute demands for text and node attributes.
    if (variable->Kind == j4MELVariable::KindString) {
        *value = '"' + *value + '"';
    }
    return MELOk;
}

// ------------------------------------------------------------------ running

j4Base* j4MELInterpreter::ExecuteScript(const char* text, std::int32_t* result, std::int32_t line)
{
    std::int32_t local = MELOk;
    // Lets the rest of the function write a code whether or not the caller wants one.
    std::int32_t& code = result ? *result : local;
    code = MELOk;
    if (!text) {
        return nullptr;
    }
    std::string_view source(text);
    if (line != 0) {
        // Check mode: only that line, without touching the graph.
        std::size_t start = 0;
        for (std::int32_t n = 1; n < line && start != std::string_view::npos; ++n) {
            start = source.find('\n', start);
            start = start == std::string_view::npos ? start : start + 1;
        }
        if (line < 0 || start == std::string_view::npos) {
            code = MELLineNumberRange;
            return nullptr;
        }
        // On the last line find returns npos, and substr cuts the resulting large count down to
        // the end of the text.
        source = source.substr(start, source.find('\n', start) - start);
        // RunStatement reads this member, so each way out of the loop below has to clear it, or
        // the next full run would only check.
        checkOnly_ = true;
    }
    j4Base* last = nullptr;
    Tokens tokens;  // a run's own, should a statement start another run
    for (const std::string& statement : MELSplitStatements(source)) {
        MELTokenize(statement, tokens);
        if (tokens.empty()) {
            continue;
        }
        bool exists = false;
        j4Base* node = nullptr;
        const bool ok = RunStatement(tokens, &code, &node, &exists);
        // An existence query ends the script even on success, because its answer is the return
        // value: the node, or null with MELOk when there is none.
        if (!ok || exists) {
            checkOnly_ = false;
            return ok ? node : nullptr;
        }
        if (node) {
            last = node;
        }
    }
    checkOnly_ = false;
    code = MELOk;
    return last;
}

// Tries the readings of a statement in a fixed order: edit or existence flags, assignment,
// command, node type. The tokens must not be empty. result is written on failure and by an
// existence query; node is set only when a node was created, edited or queried.
bool j4MELInterpreter::RunStatement(Tokens& tokens, std::int32_t* result, j4Base** node, bool* exists)
{
    const auto fail = [result](std::int32_t code) {
        *result = code;
        return false;
    };
    // The flag may stand anywhere in the statement. It is taken out so that ApplyOptions does not
    // look it up as an attribute; one occurrence goes per call, the long form being preferred.
    const auto removeFlag = [&tokens](const char* longForm, const char* shortForm) {
        for (const char* form : {longForm, shortForm}) {
            const auto it = std::find(tokens.begin(), tokens.end(), form);
            if (it != tokens.end()) {
                tokens.erase(it);
                return true;
            }
        }
        return false;
    };
    const bool edit = removeFlag("-edit", "-e");
    const bool existence = removeFlag("-exists", "-ex");

    if (edit || existence) {
        if (checkOnly_) {
            return true;
        }
        if (!graph_) {
            return fail(MELNoSceneGraphSet);
        }
        // The node's name is the last token. After "-e" is removed, "type -size 2 ball" finds
        // ball, drops the name and applies the options from index 1. The leading type word is
        // skipped, not compared with the type of the node found.
        j4Base* found = tokens.empty() ? nullptr : FindNodeByName(tokens.back());
        // With both flags present the query wins and nothing is edited.
        if (existence) {
            *exists = true;
            *node = found;
            *result = MELOk;
            return true;
        }
        if (!found) {
            return fail(MELNodeNotFound);
        }
        tokens.pop_back();
        std::size_t next = 0;
        if (const std::int32_t code = ApplyOptions(found, tokens, 1, &next)) {
            return fail(code);
        }
        *node = found;
        return true;
    }

    if (BeginsWith(tokens[0], '$')) {
        // The tokenized form must be the variable, "=" and a value, so a lone variable name is an
        // error. The right side may itself be a variable.
        if (tokens.size() < 3 || tokens[1] != "=") {
            return fail(MELUnexpectedVariable);
        }
        std::string value;
        if (const std::int32_t code = EvaluateToken(tokens[2], &value)) {
            return fail(code);
        }
        AssignVariable(tokens[0].c_str(), value.c_str());
        return true;
    }

    if (Handler* handler = commands_.Find(tokens[0].c_str())) {
        // Declarations run even in check mode, as assignments do: they change variables but not
        // the graph, and they report their own syntax errors. Other commands are accepted there by
        // name alone.
        const bool declaration = *handler == &j4MELInterpreter::CommandInt ||
                                 *handler == &j4MELInterpreter::CommandFloat ||
                                 *handler == &j4MELInterpreter::CommandString ||
                                 *handler == &j4MELInterpreter::CommandVector;
        if (checkOnly_ && !declaration) {
            return true;
        }
        const Tokens args(tokens.begin() + 1, tokens.end());
        const std::int32_t code = (this->*(*handler))(args);
        return code == MELOk ? true : fail(code);
    }

    // Check mode confirms that the node type exists, but does not look at the options or the name.
    if (checkOnly_) {
        return FindNodeFactory(tokens[0].c_str()) ? true : fail(MELNameNotFound);
    }
    // The new node's count belongs to this function until it is released, on the failure path as
    // well as after the graph has taken the node.
    j4Base* created = CreateNodeByTypeName(tokens[0].c_str(), 0);
    if (!created) {
        return fail(MELNameNotFound);
    }
    // Has to come before the options, because SetAttribute reads the attribute table to learn each
    // value's type.
    created->BindAttributeTable();
    std::size_t next = 0;
    std::int32_t code = ApplyOptions(created, tokens, 1, &next);
    // What follows the options may be one token, the name. A type, an option with one value and a
    // name make four tokens, so next is 3 and left is 1. When ApplyOptions fails, next stays 0 and
    // left is not used.
    const std::size_t left = tokens.size() - next;
    if (code == MELOk && left > 1) {
        code = MELTooManyParameters;
    }
    if (code == MELOk && !graph_) {
        code = MELNoSceneGraphSet;
    }
    if (code != MELOk) {
        created->Release();
        return fail(code);
    }
    // Without a name the type word serves as one. The unique name is chosen before the node joins
    // the graph, so the search cannot find the node itself.
    created->SetName(UniqueName(left == 1 ? tokens[next] : tokens[0]).c_str());
    graph_->AddNode(created);
    created->Release();  // the graph holds it
    *node = created;
    return true;
}

// Applies "-attribute value" options from first on and sets next to the first token that is no
// option. It stops at the first error, leaving next unset and the options already applied in
// place.
std::int32_t j4MELInterpreter::ApplyOptions(j4Base* node, const Tokens& tokens, std::size_t first,
                                            std::size_t* next)
{
    std::size_t i = first;
    while (i < tokens.size() && BeginsWith(tokens[i], '-')) {
        const std::int32_t attribute = node->FindAttribute(tokens[i].c_str() + 1);
        if (attribute < 0) {
            return MELUnknownAttribute;
        }
        std::size_t used = 0;
        if (const std::int32_t code = SetAttribute(node, attribute, tokens, i + 1, &used)) {
            return code;
        }
        // Moves past the option and the values it consumed. A three-component option at index 1
        // continues at 5, so negative components such as -1 are never mistaken for options.
        i += 1 + used;
    }
    *next = i;
    return MELOk;
}

// Converts the tokens from at on to the attribute's type and stores them. used receives how many
// tokens were read; surplus ones are left for the caller to judge.
std::int32_t j4MELInterpreter::SetAttribute(j4Base* node, std::int32_t attribute, const Tokens& tokens,
                                            std::size_t at, std::size_t* used)
{
    const j4AttributeEntry* entry =
        node->GetAttributeTable() ? node->GetAttributeTable()->Entry(static_cast<std::uint32_t>(attribute)) : nullptr;
    if (!entry) {
        return MELUnknownAttribute;
    }
    const auto a = static_cast<std::uint32_t>(attribute);
    // The value tokens, variables replaced.
    std::string value;
    // Fetches value token k into the shared value string, overwriting the one before. Since k
    // rises from 0, used ends as the number of tokens taken.
    const auto take = [&](std::size_t k) -> std::int32_t {
        if (at + k >= tokens.size()) {
            return MELAttributeInitializerError;
        }
        *used = k + 1;
        return EvaluateToken(tokens[at + k], &value);
    };
    const auto number = [&](std::size_t k, double* out) -> std::int32_t {
        if (const std::int32_t code = take(k)) {
            return code;
        }
        return ParseNumber(value, out) ? MELOk : MELAttributeInitializerError;
    };
    // A setter that refuses the value is reported as an unsupported type, apart from text that
    // could not be parsed.
    const auto stored = [](bool ok) { return ok ? MELOk : MELUnsupportedAttributeType; };

    switch (entry->type) {
    case AttributeBool: {
        if (const std::int32_t code = take(0)) {
            return code;
        }
        const int truth = TruthValue(value);
        return truth < 0 ? MELAttributeInitializerError : stored(node->SetBoolAttribute(a, truth == 1));
    }
    case AttributeChar:
        if (const std::int32_t code = take(0)) {
            return code;
        }
        // The token must be exactly one character between single quotes; an escape such as '\n'
        // has four characters and is refused.
        if (value.size() != 3 || value[0] != '\'' || value[2] != '\'') {
            return MELAttributeInitializerError;
        }
        return stored(node->SetCharAttribute(a, value[1]));
    case AttributeShort:
    case AttributeLong: {
        double v = 0.0;
        if (const std::int32_t code = number(0, &v)) {
            return code;
        }
        return entry->type == AttributeShort ? stored(node->SetShortAttribute(a, IntegerPart<std::int16_t>(v)))
                                             : stored(node->SetLongAttribute(a, IntegerPart<std::int32_t>(v)));
    }
    case AttributeFloat: {
        double v = 0.0;
        if (const std::int32_t code = number(0, &v)) {
            return code;
        }
        float f = static_cast<float>(v);
        // Single floats whose name begins with "rotate", in any letter case, are written in
        // degrees and stored in radians: 90 becomes about 1.5708. The vector types below are
        // stored as written.
        if (::strncasecmp(entry->name, "rotate", 6) == 0) {
            f *= kDegreesToRadians;
        }
        return stored(node->SetFloatAttribute(a, f));
    }
    case AttributeVector2D:
    case AttributeVector3D:
    case AttributeVector4D: {
        const std::size_t n = entry->type == AttributeVector2D ? 2 : entry->type == AttributeVector3D ? 3 : 4;
        double v[4] = {};
        // All components are parsed before anything is stored, so a bad or absent one leaves the
        // attribute unchanged.
        for (std::size_t k = 0; k < n; ++k) {
            if (const std::int32_t code = number(k, &v[k])) {
                return code;
            }
        }
        const auto f = [&](int k) { return static_cast<float>(v[k]); };
        if (n == 2) {
            return stored(node->SetVector2DAttribute(a, Vector2D{f(0), f(1)}));
        }
        if (n == 3) {
            return stored(node->SetVector3DAttribute(a, Vector3D{f(0), f(1), f(2)}));
        }
        return stored(node->SetVector4DAttribute(a, Vector4D{f(0), f(1), f(2), f(3)}));
    }
    case AttributeCharPointer: {
        if (const std::int32_t code = take(0)) {
            return code;
        }
        const std::size_t close = BeginsWith(value, '"') ? ClosingQuote(value) : std::string::npos;
        // The closing quote may stand at index 128 at most, which allows 127 characters between
        // the quotes, with escapes counted as written.
        if (close == std::string::npos || close > kMaxQuoted) {
            return MELAttributeInitializerError;
        }
        // The node's text is copied into a field of known size only.
        char* field = node->GetCharArrayAttribute(a, 0);
        if (!field || entry->capacity == 0) {
            return MELUnsupportedAttributeType;
        }
        const std::string text = QuotedText(value);
        // One byte is kept for the terminator, so longer text is cut: a capacity of 16 stores 15
        // bytes.
        const std::size_t n = std::min<std::size_t>(text.size(), entry->capacity - 1);
        std::memcpy(field, text.data(), n);
        field[n] = '\0';
        // The text was written straight into the field and not through a setter, so the node has
        // to be marked changed here.
        node->Flags |= j4Base::FlagChanged;
        return MELOk;
    }
    case AttributeString:
        if (const std::int32_t code = take(0)) {
            return code;
        }
        // Unlike the fixed-size text above, a string attribute has no length limit here.
        if (!BeginsWith(value, '"') || ClosingQuote(value) == std::string::npos) {
            return MELAttributeInitializerError;
        }
        return stored(node->SetStringAttribute(a, QuotedText(value).c_str()));
    case AttributeBaseNodePointer: {
        if (!graph_) {
            return MELNoSceneGraphSet;
        }
        if (const std::int32_t code = take(0)) {
            return code;
        }
        const std::size_t close = BeginsWith(value, '"') ? ClosingQuote(value) : std::string::npos;
        if (close == std::string::npos || close > kMaxQuoted) {
            return MELAttributeInitializerError;
        }
        // The name is the raw text between the quotes, without unescaping. For "ball" in quotes
        // close is 5, and the four characters from index 1 are taken.
        j4Base* target = FindNodeByName(value.substr(1, close - 1));
        if (!target) {
            return MELNodeNotFound;
        }
        return stored(node->SetNodeAttribute(a, target));
    }
    default: return MELUnsupportedAttributeType;
    }
}

// Nodes are found by the hash of their name, so case matters: "Ball" and "ball" are different
// nodes. Without a graph nothing is found.
j4Base* j4MELInterpreter::FindNodeByName(const std::string& name) const
{
    return graph_ ? graph_->FindNode(NameToID(name.c_str())) : nullptr;
}

std::string j4MELInterpreter::UniqueName(const std::string& name) const
{
    if (!FindNodeByName(name)) {
        return name;
    }
    // Takes the first free number from 1: if "ball" and "ball#1" exist, the result is "ball#2".
    // Numbers freed by removed nodes are used again.
    for (std::uint32_t k = 1;; ++k) {
        std::string candidate = name + "#" + std::to_string(k);
        if (!FindNodeByName(candidate)) {
            return candidate;
        }
    }
}

// ----------------------------------------------------------------- commands

std::int32_t j4MELInterpreter::Declare(const Tokens& args, std::int32_t kind)
{
    if (args.empty() || !BeginsWith(args[0], '$')) {
        return MELVariableSyntaxError;
    }
    // For "$n = 5" the value is args[2]. With fewer than three arguments, or without "=", the
    // variable is declared with a null value.
    if (args.size() >= 3 && args[1] == "=") {
        std::string value;
        if (const std::int32_t code = EvaluateToken(args[2], &value)) {
            return code;
        }
        DeclareVariable(args[0].c_str(), kind, value.c_str());
    } else {
        DeclareVariable(args[0].c_str(), kind, nullptr);
    }
    return MELOk;
}

std::int32_t j4MELInterpreter::CommandPlaybackOptions(const Tokens& args)
{
    if (!graph_) {
        return MELNoSceneGraphSet;
    }
    // These flags are accepted without effect but still need a value, because the loop steps over
    // flag and value in pairs.
    static const char* const ignored[] = {"-loop", "-minTime", "-maxTime", "-playbackSpeed", "-framesPerSecond"};
    // Pairs take effect as they are read, so a later bad flag does not undo an earlier start or
    // end time.
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string& flag = args[i];
        const bool start = flag == "-animationStartTime";
        const bool end = flag == "-animationEndTime";
        const bool known = start || end || std::find(std::begin(ignored), std::end(ignored), flag) != std::end(ignored);
        if (!known) {
            return MELUnknownAttribute;
        }
        if (i + 1 >= args.size()) {
            return MELAttributeInitializerError;  // a flag without its value
        }
        if (!start && !end) {
            continue;
        }
        std::string value;
        if (const std::int32_t code = EvaluateToken(args[i + 1], &value)) {
            return code;
        }
        double v = 0.0;
        const bool parsed = ParseNumber(value, &v);
        (start ? graph_->StartTime : graph_->EndTime) = parsed ? static_cast<float>(v) : 0.0f;
        if (!parsed) {
            return MELAttributeInitializerError;
        }
    }
    return MELOk;
}

std::int32_t j4MELInterpreter::CommandPlay(const Tokens& args)
{
    if (!graph_) {
        return MELNoSceneGraphSet;
    }
    if (args.empty() || args[0] != "-state") {
        return MELUnknownAttribute;
    }
    if (args.size() < 2) {
        return MELAttributeInitializerError;
    }
    std::string value;
    if (const std::int32_t code = EvaluateToken(args[1], &value)) {
        return code;
    }
    const int truth = TruthValue(value);
    if (truth < 0) {
        return MELAttributeInitializerError;
    }
    graph_->Paused = truth == 1;
    return MELOk;
}

std::int32_t j4MELInterpreter::CommandSetAttr(const Tokens& args)
{
    if (!graph_) {
        return MELNoSceneGraphSet;
    }
    std::string nodeName, attributeName;
    if (args.empty() || !SplitNodeAttribute(args[0], &nodeName, &attributeName)) {
        return MELAttributeInitializerError;
    }
    j4Base* node = FindNodeByName(nodeName);
    if (!node) {
        return MELNodeNotFound;
    }
    const std::int32_t attribute = node->FindAttribute(attributeName.c_str());
    if (attribute < 0) {
        return MELUnknownAttribute;
    }
    std::size_t used = 0;
    // Values start behind the "node.attribute" word and follow the same rules as creation options,
    // including the conversion of rotations from degrees.
    return SetAttribute(node, attribute, args, 1, &used);
}

std::int32_t j4MELInterpreter::CommandConnectAttr(const Tokens& args)
{
    if (!graph_) {
        return MELNoSceneGraphSet;
    }
    if (args.size() != 2) {
        return MELIncorrectNumberOfParameters;
    }
    // The source comes first and the target second, as in "a.out b.in". Both nodes and both
    // attributes are resolved before the connection is made, so a failed lookup changes nothing.
    std::string sourceName, sourceAttribute, targetName, targetAttribute;
    if (!SplitNodeAttribute(args[0], &sourceName, &sourceAttribute) ||
        !SplitNodeAttribute(args[1], &targetName, &targetAttribute)) {
        return MELAttributeInitializerError;
    }
    j4Base* source = FindNodeByName(sourceName);
    j4Base* target = FindNodeByName(targetName);
    if (!source || !target) {
        return MELNodeNotFound;
    }
    const std::int32_t from = source->FindAttribute(sourceAttribute.c_str());
    const std::int32_t to = target->FindAttribute(targetAttribute.c_str());
    if (from < 0 || to < 0) {
        return MELUnknownAttribute;
    }
    // The connection is made on the target, which receives the source and both attribute indices.
    // The casts are valid because negative indices were refused above.
    return target->Connect(source, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to), 0, 0, 1.0f)
               ? MELOk
               : MELUnsupportedAttributeType;
}

std::int32_t j4MELInterpreter::CommandNeedsGraph(const Tokens&)
{
    return graph_ ? MELOk : MELNoSceneGraphSet;
}

// Succeeds even without a graph, whatever the arguments.
std::int32_t j4MELInterpreter::CommandNothing(const Tokens&)
{
    return MELOk;
}

std::int32_t j4MELInterpreter::CommandShowWindow(const Tokens& args)
{
    if (!graph_) {
        return MELNoSceneGraphSet;
    }
    // No node of this system carries a window: finding it is all there is.
    return !args.empty() && FindNodeByName(args[0]) ? MELOk : MELNodeNotFound;
}
