#pragma once
// j4MELInterpreter: runs the scripts graph files carry, written in a small
// subset of MEL. A script creates nodes of the engine's types with attribute
// options, edits nodes, sets and connects attributes, declares and assigns
// variables and sets the scene's playback range and play state; commands
// that only drove the authoring tool's interface are accepted and do
// nothing.
//
// There is one interpreter per program, made on first use and never
// destroyed; its variables live as long as the program and are shared by
// every script. It works on one graph, which its owner (the game's scene)
// sets before the graph's scripts run and clears before the graph goes.
// Scripts run on one thread at a time.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/j4MELVariable.h"
#include "engine/core/j4StringMap.h"

class j4Base;
class j4Graph;

// Result codes of a script run.
enum j4MELResult : std::int32_t {
    MELOk = 0,
    MELCommandTooLong = 1,
    MELNameNotFound = 2,
    MELUnknownAttribute = 3,
    MELUnsupportedAttributeType = 4,
    MELAttributeInitializerError = 5,
    MELNoSceneGraphSet = 6,
    MELNodeNotFound = 7,
    MELUnexpectedVariable = 8,
    MELVariableNotFound = 9,
    MELVariableSyntaxError = 10,
    MELIncorrectNumberOfParameters = 11,
    MELTooManyParameters = 12,
    MELLineNumberRange = 13,
    MELNodeCreateFailure = 14,
};
// The names the program keeps for the codes, by code.
extern const char* const j4MELResultNames[];

class j4MELInterpreter {
public:
    using Tokens = std::vector<std::string>;
    // A command: the tokens after its word; returns a result code.
    using Handler = std::int32_t (j4MELInterpreter::*)(const Tokens& args);

    // The program's interpreter, made on first use.
    static j4MELInterpreter& Get();

    // Runs text (line 0: all of it; a line number: only that line, checked
    // without touching the graph). The node of the last node statement, or
    // null; result gets the code (0 on success). A run stops at the first
    // failing statement; what earlier statements did stays done.
    j4Base* ExecuteScript(const char* text, std::int32_t* result, std::int32_t line = 0);

    // Stores a variable made from value text (null: an empty one of kind)
    // under name, replacing one of that name.
    j4MELVariable* DeclareVariable(const char* name, std::int32_t kind, const char* value);
    // The same with the value's own kind.
    j4MELVariable* AssignVariable(const char* name, const char* value);
    // The variable of that name (compared with case), or null.
    const j4MELVariable* FindVariable(const char* name) const;

    // The graph scripts create nodes in and look nodes up in. The
    // interpreter holds a count on it until it is set to another or null.
    void SetGraph(j4Graph* graph);
    j4Graph* GetGraph() const { return graph_; }

private:
    j4MELInterpreter();
    ~j4MELInterpreter() = default;  // never called: it lives as long as the program

    // One statement; false ends the run (with result set). exists: the run
    // ends with the existence test's node.
    bool RunStatement(Tokens& tokens, std::int32_t* result, j4Base** node, bool* exists);
    // The options "-Name value..." from tokens[first] on; the index after
    // them through next.
    std::int32_t ApplyOptions(j4Base* node, const Tokens& tokens, std::size_t first, std::size_t* next);
    // Reads the value of attribute from tokens[at] on into node; used counts
    // the tokens it took.
    std::int32_t SetAttribute(j4Base* node, std::int32_t attribute, const Tokens& tokens, std::size_t at,
                              std::size_t* used);
    // A token's value: a "$" or "#" token is its variable's printed value
    // (a string's in double quotes); any other token itself.
    std::int32_t EvaluateToken(const std::string& token, std::string* value) const;
    j4Base* FindNodeByName(const std::string& name) const;
    // A name not yet taken in the graph: name, or name#1, name#2, ...
    std::string UniqueName(const std::string& name) const;

    std::int32_t Declare(const Tokens& args, std::int32_t kind);
    std::int32_t CommandInt(const Tokens& args) { return Declare(args, j4MELVariable::KindInt); }
    std::int32_t CommandFloat(const Tokens& args) { return Declare(args, j4MELVariable::KindFloat); }
    std::int32_t CommandString(const Tokens& args) { return Declare(args, j4MELVariable::KindString); }
    std::int32_t CommandVector(const Tokens& args) { return Declare(args, j4MELVariable::KindVector); }
    std::int32_t CommandPlaybackOptions(const Tokens& args);
    std::int32_t CommandPlay(const Tokens& args);
    std::int32_t CommandSetAttr(const Tokens& args);
    std::int32_t CommandConnectAttr(const Tokens& args);
    std::int32_t CommandNeedsGraph(const Tokens& args);
    std::int32_t CommandNothing(const Tokens& args);
    std::int32_t CommandShowWindow(const Tokens& args);

    j4StringMap<Handler> commands_;
    std::map<std::string, std::unique_ptr<j4MELVariable>> variables_;
    j4Graph* graph_ = nullptr;
    bool checkOnly_ = false;
};

// ExecuteScript of the program's interpreter.
j4Base* ExecuteScript(const char* text, std::int32_t* result, std::int32_t line = 0);
