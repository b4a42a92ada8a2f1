// The script interpreter's statements and commands run against a small
// graph, and the script node that runs a graph file's script.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/j4Expression.h"
#include "engine/core/j4MELInterpreter.h"
#include "engine/core/j4MELScript.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4Texture.h"
#include "testkit/GraphBuilder.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Counted;
using testkit::NewNode;

constexpr float kPi = 3.14159265f;

// A graph with the transforms myNode, a, b and c, the texture myTex and the
// expression e, set as the interpreter's graph while it lives.
class j4MELInterpreterTest : public ::testing::Test {
protected:
    // The interpreter gets the graph last, when the nodes that the scripts refer to are already in
    // it. The names matter to the tests: a script that creates another myNode gets a suffixed name
    // instead.
    void SetUp() override
    {
        RegisterAllNodeTypes();
        graph = NewNode<j4Graph>();
        for (const char* name : {"myNode", "a", "b", "c"}) {
            testkit::AddNode(*graph, NewNode<j4Transform>(name));
        }
        testkit::AddNode(*graph, NewNode<j4Texture>("myTex"));
        testkit::AddNode(*graph, NewNode<j4Expression>("e"));
        j4MELInterpreter::Get().SetGraph(graph.get());
    }
    // The interpreter is reached through Get() and outlives the fixture, so it is detached here,
    // before the graph member is destroyed.
    void TearDown() override { j4MELInterpreter::Get().SetGraph(nullptr); }

    // Returns the result code and, if asked, hands out the node that the run returned. A null
    // return is stored as well, so the caller's earlier value never survives.
    std::int32_t Run(const char* text, j4Base** node = nullptr)
    {
        std::int32_t result = -1;
        j4Base* returned = ExecuteScript(text, &result);
        if (node) {
            *node = returned;
        }
        return result;
    }
    // Gives null if the graph has no node of that name. The cast is unchecked, so T must match the
    // type the node was created with.
    template <class T = j4Base>
    T* Node(const char* name)
    {
        return static_cast<T*>(graph->FindNode(NameToID(name)));
    }
    // "(none)" keeps a variable that does not exist apart from one that exists but prints as empty
    // text, as $x does after "$x = abc".
    static std::string Printed(const char* name)
    {
        const j4MELVariable* v = j4MELInterpreter::Get().FindVariable(name);
        return v ? v->ToString() : "(none)";
    }
    static std::int32_t KindOf(const char* name)
    {
        const j4MELVariable* v = j4MELInterpreter::Get().FindVariable(name);
        return v ? v->Kind : -1;
    }

    Counted<j4Graph> graph;
};

TEST_F(j4MELInterpreterTest, VariablesAreDeclaredAssignedAndReplaced)
{
    // Variables stay in the interpreter after the run, which is why they can be looked up once
    // ExecuteScript has returned.
    ASSERT_EQ(Run("int $i = 3; float $f = 2.5; vector $v = <<1,2,3>>;"), MELOk);
    EXPECT_EQ(Printed("$i"), "3");
    EXPECT_EQ(Printed("$f"), "2.500000");
    EXPECT_EQ(Printed("$v"), "1.000000 2.000000 3.000000");

    // A String attribute accepts only quoted text, so the variable has to go into the statement
    // with its quotes, although ToString prints it without them.
    ASSERT_EQ(Run("string $s = \"ab\"; setAttr e.Expression $s;"), MELOk);
    EXPECT_EQ(Printed("$s"), "ab");
    EXPECT_STREQ(Node<j4Expression>("e")->Expression.Text(), "ab");  // replaced with its quotes

    // The declared kind does not bind later assignments: $k starts as an int and becomes a float
    // because 2.5 is one.
    ASSERT_EQ(Run("int $k = 3; $k = 2.5;"), MELOk);
    EXPECT_EQ(KindOf("$k"), j4MELVariable::KindFloat);
    // Text that is no value does not fail the statement. The variable is still made, with
    // KindNone, and a declared float ends the same way because "-1" does not read as a number.
    ASSERT_EQ(Run("$x = abc; float $n = -1;"), MELOk);
    EXPECT_EQ(KindOf("$x"), j4MELVariable::KindNone);
    EXPECT_EQ(Printed("$x"), "");
    EXPECT_EQ(KindOf("$n"), j4MELVariable::KindNone);
    // Variable names are case-sensitive, unlike command names, so these are two variables with
    // their own values.
    ASSERT_EQ(Run("int $case = 0; $CASE = 1;"), MELOk);
    EXPECT_EQ(Printed("$case"), "0");
    EXPECT_EQ(Printed("$CASE"), "1");
    // A declaration without a value still fixes the kind. $h is neither declared nor set off by
    // blanks, yet it works as a number in the next statement.
    ASSERT_EQ(Run("float $g; $h=7; setAttr myNode.TranslateX $h;"), MELOk);
    EXPECT_EQ(KindOf("$g"), j4MELVariable::KindFloat);
    EXPECT_FLOAT_EQ(Node<j4Transform>("myNode")->Translate.x, 7.0f);
}

TEST_F(j4MELInterpreterTest, NodeStatementsCreateAndEditNodes)
{
    j4Base* node = nullptr;
    ASSERT_EQ(Run("j4Transform -TranslateX 2 -RotateY 90 newNode;", &node), MELOk);
    auto* created = Node<j4Transform>("newNode");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(node, created);
    EXPECT_FLOAT_EQ(created->Translate.x, 2.0f);
    // The script gives degrees and the node stores radians: 90 becomes pi / 2. The tolerance
    // allows for float rounding.
    EXPECT_NEAR(created->Rotate.y, kPi / 2, 1e-6f);

    ASSERT_EQ(Run("j4Transform -TranslateX 3 myNode;", &node), MELOk);
    // A taken name is no error: the new node gets "#1" appended and the existing myNode keeps its
    // name.
    EXPECT_STREQ(node->NodeName.Text(), "myNode#1");

    // Only Float attributes named rotate... take degrees.
    ASSERT_EQ(Run("j4Transform -Rotate 0 90 0; j4Transform;", &node), MELOk);
    // Neither statement names its node, so the type name is used. The first node becomes
    // j4Transform, the second finds that taken and becomes j4Transform#1, and the run returns the
    // later one.
    EXPECT_STREQ(node->NodeName.Text(), "j4Transform#1");
    ASSERT_NE(Node<j4Transform>("j4Transform"), nullptr);
    EXPECT_FLOAT_EQ(Node<j4Transform>("j4Transform")->Rotate.y, 90.0f);

    // With -e the name selects an existing node to change, so no second node and no "#1" suffix
    // come into being.
    ASSERT_EQ(Run("j4Transform -e -TranslateX 5 myNode;", &node), MELOk);
    EXPECT_EQ(node, Node("myNode"));
    EXPECT_FLOAT_EQ(Node<j4Transform>("myNode")->Translate.x, 5.0f);
    EXPECT_STREQ(Node("myNode")->NodeName.Text(), "myNode");

    // An existence test ends the run with what it found.
    ASSERT_EQ(Run("j4Transform -ex myNode; j4Transform other;", &node), MELOk);
    EXPECT_EQ(node, Node("myNode"));
    EXPECT_EQ(Node("other"), nullptr);
    // Finding nothing is also a successful result that ends the run. A caller learns the answer
    // from the returned node, not from the code.
    ASSERT_EQ(Run("j4Transform -exists nobody; j4Transform other;", &node), MELOk);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(Node("other"), nullptr);
}

TEST_F(j4MELInterpreterTest, CommandsOfTheTable)
{
    ASSERT_EQ(Run("setAttr myTex.WrapU off;"), MELOk);
    EXPECT_FALSE(Node<j4Texture>("myTex")->WrapU);
    // Command names ignore case, the target may be quoted, and a fraction given to an integer
    // attribute is cut off, not rounded: 18.9 is stored as 18.
    ASSERT_EQ(Run("SETATTR myTex.WrapU on; setAttr \"myTex.Format\" 18.9;"), MELOk);
    EXPECT_TRUE(Node<j4Texture>("myTex")->WrapU);
    EXPECT_EQ(Node<j4Texture>("myTex")->Format, 18);

    ASSERT_EQ(Run("connectAttr a.TranslateX b.TranslateY;"), MELOk);
    // The connection hangs on the destination node b and refers back to its source a, so the first
    // operand is the source.
    j4Connection* link = Node("b")->GetConnections();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Source.Get(), Node("a"));
    EXPECT_FLOAT_EQ(link->ConversionFactor, 1.0f);
    EXPECT_EQ(Run("connectAttr a.TranslateX b.TranslateY c.TranslateZ;"), MELIncorrectNumberOfParameters);

    ASSERT_EQ(Run("playbackOptions -animationStartTime 0 -animationEndTime 4.5 -loop continuous;"), MELOk);
    EXPECT_FLOAT_EQ(graph->StartTime, 0.0f);
    EXPECT_FLOAT_EQ(graph->EndTime, 4.5f);
    EXPECT_EQ(Run("playbackOptions -animationEndTime soon;"), MELAttributeInitializerError);
    // The failed option still overwrites the attribute: EndTime was 4.5 and is 0 after "soon", so
    // an error does not mean that the old value was kept.
    EXPECT_FLOAT_EQ(graph->EndTime, 0.0f);

    ASSERT_EQ(Run("play -state on;"), MELOk);
    EXPECT_TRUE(graph->Paused);
    ASSERT_EQ(Run("play -state off;"), MELOk);
    EXPECT_FALSE(graph->Paused);
    // Only acceptance is checked for these commands. showWindow still looks up its operand, so it
    // needs a name that exists in the graph; an unknown one gives MELNodeNotFound.
    EXPECT_EQ(Run("grid -toggle 1; columnLayout; editMenuUpdate x; disconnectAttr a b; showWindow a;"), MELOk);

    // BaseNodePointer attributes take a quoted node name.
    ASSERT_EQ(Run("setAttr myNode.InfluenceNodeArray \"a\";"), MELOk);
    // A value set on the array attribute without an index lands in element 0.
    EXPECT_EQ(Node("myNode")->InfluenceNodeArray[0].Get(), Node("a"));
    // A String value: the quoted text unescaped.
    ASSERT_EQ(Run("setAttr e.Expression \"a\\\"b\";"), MELOk);
    EXPECT_STREQ(Node<j4Expression>("e")->Expression.Text(), "a\"b");
    // A backslash does not keep a ";" from ending the statement.
    ASSERT_EQ(Run("grid \\;setAttr myNode.TranslateY 6"), MELOk);
    // The last statement has no closing ";" and runs all the same.
    EXPECT_FLOAT_EQ(Node<j4Transform>("myNode")->Translate.y, 6.0f);
}

TEST_F(j4MELInterpreterTest, FailuresReportTheirCodeAndStopTheRun)
{
    // The code tells which step gave up: "setAttr nobody.TranslateX 1" stops at the node, "setAttr
    // myNode.Bogus 1" at the attribute, and "setAttr myNode.Translate 1 2" at the value, because a
    // vector needs three numbers. A target without its node or attribute part also counts as an
    // initializer error. The cases share one graph and interpreter, so $undefined must not be
    // declared by any of them.
    const struct {
        const char* script;
        std::int32_t result;
    } cases[] = {
        {"nonsense 1 2;", MELNameNotFound},
        {"setAttr myNode.Translate 1 2;", MELAttributeInitializerError},
        {"setAttr myNode.Bogus 1;", MELUnknownAttribute},
        {"setAttr nobody.TranslateX 1;", MELNodeNotFound},
        {"setAttr myNode 1;", MELAttributeInitializerError},
        {"setAttr .TranslateX 1;", MELAttributeInitializerError},
        {"setAttr myNode.TranslateX;", MELAttributeInitializerError},
        {"setAttr myNode.TranslateX 1x;", MELAttributeInitializerError},
        {"setAttr myNode.TranslateX $undefined;", MELVariableNotFound},
        {"setAttr myTex.WrapU maybe;", MELAttributeInitializerError},
        {"setAttr myTex.PixelMapArray 1;", MELUnsupportedAttributeType},
        {"setAttr e.Expression plain;", MELAttributeInitializerError},
        {"setAttr e.Expression \"open;", MELAttributeInitializerError},
        {"setAttr myNode.InfluenceNodeArray \"nobody\";", MELNodeNotFound},
        {"setAttr myNode.InfluenceNodeArray a;", MELAttributeInitializerError},
        {"j4Transform -Bogus 1;", MELUnknownAttribute},
        {"j4Transform one two;", MELTooManyParameters},
        {"j4Transform -e nobody;", MELNodeNotFound},
        {"int i = 3;", MELVariableSyntaxError},
        {"$a 5;", MELUnexpectedVariable},
        {"$a = $undefined;", MELVariableNotFound},
        {"connectAttr a.TranslateX nobody.TranslateY;", MELNodeNotFound},
        {"connectAttr a.Bogus b.TranslateY;", MELUnknownAttribute},
        {"playbackOptions -foo 1;", MELUnknownAttribute},
        {"play -foo on;", MELUnknownAttribute},
        {"play -state;", MELAttributeInitializerError},
        {"showWindow nobody;", MELNodeNotFound},
    };
    for (const auto& test : cases) {
        // Starts as a real node, so the null check below proves that the failed run returned null
        // and did not merely leave the pointer alone.
        j4Base* node = Node("a");
        EXPECT_EQ(Run(test.script, &node), test.result) << test.script;
        EXPECT_EQ(node, nullptr) << test.script;
    }
    // The surplus name in "j4Transform one two" is rejected without leaving a half-made node
    // behind.
    EXPECT_EQ(Node("one"), nullptr);

    // What ran before the failing statement stays done; nothing after runs.
    EXPECT_EQ(Run("setAttr b.TranslateX 8; nonsense; setAttr b.TranslateX 9;"), MELNameNotFound);
    EXPECT_FLOAT_EQ(Node<j4Transform>("b")->Translate.x, 8.0f);

    // Statements that touch the graph must report its absence, while grid and variable
    // declarations, run last, work without one.
    j4MELInterpreter::Get().SetGraph(nullptr);
    for (const char* script : {"j4Transform x;", "setAttr a.TranslateX 1;", "j4Transform -e a;", "play -state on;",
                               "playButtonStart;"}) {
        EXPECT_EQ(Run(script), MELNoSceneGraphSet) << script;
    }
    EXPECT_EQ(Run("grid; int $stillWorks = 1;"), MELOk);
}

TEST_F(j4MELInterpreterTest, CheckModeRunsOneLineWithoutTheGraph)
{
    // One statement on each line, so the line number passed to ExecuteScript picks exactly one of
    // them. Lines count from 1, and 4 is already out of range.
    const char* script = "j4Transform checked;\nnonsense;\nint $checkedVar = 4;";
    std::int32_t result = -1;
    EXPECT_EQ(ExecuteScript(script, &result, 1), nullptr);
    EXPECT_EQ(result, MELOk);
    // The line passes the check with MELOk, yet no node is made and none is returned.
    EXPECT_EQ(Node("checked"), nullptr);
    ExecuteScript(script, &result, 2);
    EXPECT_EQ(result, MELNameNotFound);
    ExecuteScript(script, &result, 3);
    EXPECT_EQ(result, MELOk);
    // Declarations do take effect in check mode, so a checked line can change the interpreter's
    // variables.
    EXPECT_EQ(Printed("$checkedVar"), "4");
    ExecuteScript(script, &result, 4);
    EXPECT_EQ(result, MELLineNumberRange);
}

// Script nodes, run as the graph evaluates them.
TEST_F(j4MELInterpreterTest, OpenCloseScriptsRunOnceAtTheirFirstTime)
{
    Counted<j4MELScript> script = NewNode<j4MELScript>("script");
    script->ScriptType = ScriptOpenClose;
    script->Before.Assign("j4Transform madeByScript;");
    script->SetTime(0.0f);
    script->SetTime(1.0f);
    EXPECT_NE(Node("madeByScript"), nullptr);
    // Node names count the runs: a second run would find madeByScript taken and leave
    // madeByScript#1. The same trick serves the tests below.
    EXPECT_EQ(Node("madeByScript#1"), nullptr);

    Counted<j4MELScript> demand = NewNode<j4MELScript>("demand");
    demand->Before.Assign("j4Transform onDemand;");
    // No ScriptType is set on this node, and with the default one SetTime does not run the script.
    demand->SetTime(0.0f);
    EXPECT_EQ(Node("onDemand"), nullptr);

    // A failing script runs exactly twice: the node made before the failure
    // is made again.
    Counted<j4MELScript> failing = NewNode<j4MELScript>("failing");
    failing->ScriptType = ScriptOpenClose;
    failing->Before.Assign("j4Transform twice; nonsense;");
    failing->SetTime(0.0f);
    failing->SetTime(1.0f);
    EXPECT_NE(Node("twice"), nullptr);
    EXPECT_NE(Node("twice#1"), nullptr);
    EXPECT_EQ(Node("twice#2"), nullptr);
}

TEST_F(j4MELInterpreterTest, ScriptNodeInAGraphFileRunsOnce)
{
    Counted<j4Graph> scene = NewNode<j4Graph>();
    Counted<j4MELScript> script = NewNode<j4MELScript>("setup");
    script->ScriptType = ScriptOpenClose;
    // The line break and the quotes are there to make the file writer escape them; After adds a
    // tab for the same reason.
    script->Before.Assign("j4Transform -TranslateY 3 fromScript;\nsetAttr \"fromScript.TranslateX\" 1;");
    script->After.Assign("tab\there");
    testkit::AddNode(*scene, script);
    scene->RebuildLists();
    testkit::TempDir dir;
    const std::string path = dir.File("scene.zna");
    ASSERT_TRUE(testkit::SaveGraph(*scene, path));
    const std::string text = testkit::ReadBytes(path);
    // The file must hold the escapes spelled out, a backslash followed by n, a quote or t, and not
    // the raw characters.
    EXPECT_NE(text.find("\\n"), std::string::npos);
    EXPECT_NE(text.find("\\\"fromScript.TranslateX\\\""), std::string::npos);
    EXPECT_NE(text.find("tab\\there"), std::string::npos);

    Counted<j4Graph> loaded = testkit::LoadGraph(path);
    ASSERT_TRUE(loaded);
    auto* read = static_cast<j4MELScript*>(loaded->FindNode(NameToID("setup")));
    ASSERT_NE(read, nullptr);
    // Reading must undo the escapes exactly, or the script would run with different text than was
    // saved.
    EXPECT_STREQ(read->Before.Text(), script->Before.Text());
    EXPECT_STREQ(read->After.Text(), "tab\there");
    EXPECT_EQ(read->ScriptType, ScriptOpenClose);

    // Scripts create nodes in the interpreter's graph, not in the graph that holds the script
    // node. Without this call fromScript would go into the fixture's graph and the lookup in
    // loaded would find nothing.
    j4MELInterpreter::Get().SetGraph(loaded.get());
    loaded->SetTime(0.0f);
    loaded->SetTime(0.5f);
    loaded->SetTime(1.0f);
    auto* made = static_cast<j4Transform*>(loaded->FindNode(NameToID("fromScript")));
    ASSERT_NE(made, nullptr);
    // The 3 comes from the creating statement and the 1 from the setAttr on the second line, so
    // both lines of the script ran, in order.
    EXPECT_FLOAT_EQ(made->Translate.y, 3.0f);
    EXPECT_FLOAT_EQ(made->Translate.x, 1.0f);
    EXPECT_EQ(loaded->FindNode(NameToID("fromScript#1")), nullptr);
}

}  // namespace
