/*
 * Tests how an expression node keeps its text through a graph file, and how the node behaves in
 * memory. The parameterized tests run once per file extension, text and binary, and share a helper
 * that writes one node alone and reads it back. The plain test at the end needs no file: it checks
 * the attribute table, connections, time updates and cloning. Node types are registered before a
 * node is made or read.
 */
#include "engine/core/j4Expression.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/DebugCapture.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

class j4ExpressionTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { RegisterAllNodeTypes(); }

    // Writes the node alone and reads it back through the registry.
    Ref<j4Expression> RoundTrip(j4Expression& node, std::string* fileText = nullptr)
    {
        testkit::TempDir dir;
        const std::string path = dir.File(std::string("expr") + GetParam());
        {
            testkit::NodeSet out;
            out.Add(&node);
            EXPECT_TRUE(testkit::WriteGraphFile(out, path));
        }
        if (fileText) {
            *fileText = testkit::ReadBytes(path);
        }
        testkit::NodeSet in;
        EXPECT_TRUE(testkit::ReadGraphFile(in, path));
        if (in.Nodes().size() != 1 || !in.Nodes()[0]->IsExactType(j4TypeExpression)) {
            ADD_FAILURE() << "no expression read back";
            return Ref<j4Expression>();
        }
        // The set's own reference ends with the set when this function returns, so the node needs
        // one more for the Ref handed to the caller.
        in.Nodes()[0]->AddRef();
        return Ref<j4Expression>(static_cast<j4Expression*>(in.Nodes()[0]));
    }
};

// Test name suffixes may hold only letters, digits and underscores, so the pointer is moved one
// past the dot: ".zna" becomes "zna".
INSTANTIATE_TEST_SUITE_P(Forms, j4ExpressionTest, ::testing::Values(".zna", ".znb"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST_P(j4ExpressionTest, TheTextIsStoredEscapedOnOneLineAndReadsBackUnchanged)
{
    Ref<j4Expression> node = MakeNode<j4Expression>("expression1");
    const char* text = "ty = time * 2;\nprint(\"it's \\ ok?\");\r\n\t// done";
    node->Expression.Assign(text);
    std::string file;
    Ref<j4Expression> back = RoundTrip(*node, &file);
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->Expression.Text(), text);
    EXPECT_STREQ(back->NodeName.Text(), "expression1");
    // Nine characters gain a backslash, so the 45 characters of text become 54. The text form's
    // count is that of the escaped text, 54.
    const std::string escaped = "ty = time * 2;\\nprint(\\\"it\\'s \\\\ ok\\?\\\");\\r\\n\\t// done";
    EXPECT_NE(file.find(escaped), std::string::npos);
    if (std::string(GetParam()) == ".zna") {
        EXPECT_NE(file.find("begin_section_EXPRESSION_ATTRIBUTES\n  Expression " + std::to_string(escaped.size()) +
                            " " + escaped + "\nend_section\n"),
                  std::string::npos);
    }
}

TEST_P(j4ExpressionTest, AnEmptyExpressionIsWrittenEmptyAndReadsBackEmpty)
{
    Ref<j4Expression> node = MakeNode<j4Expression>("e");
    std::string file;
    Ref<j4Expression> back = RoundTrip(*node, &file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Expression.Length(), 0u);
    if (std::string(GetParam()) == ".zna") {
        // The space after the count stays even when no text follows it.
        EXPECT_NE(file.find("\n  Expression 0 \n"), std::string::npos);
    }
}

TEST(j4ExpressionNodeTest, ItsTableHoldsTheArraysAndItsTimeUpdateDoesNothing)
{
    RegisterAllNodeTypes();
    Ref<j4Expression> node = MakeNode<j4Expression>("e");
    const j4AttributeTable* table = node->GetAttributeTable();
    ASSERT_EQ(table->Count(), 13u);
    EXPECT_STREQ(table->Entry(9)->name, "InputArray");
    EXPECT_EQ(table->Entry(9)->countAttribute, 8u);
    EXPECT_EQ(table->Entry(11)->countAttribute, 10u);
    EXPECT_EQ(node->FindAttribute("expression"), 12);
    EXPECT_STREQ(node->GetTypeName(), "j4Expression");
    EXPECT_TRUE(node->IsA(j4TypeBase));

    Ref<j4Base> source = MakeNode<j4Base>("clock");
    source->CurrentTime = 3;
    // Output attribute 6 is StartTime. The connection is accepted, yet SetTime(5) leaves both
    // times at 0: it neither stores the time nor pulls the input.
    ASSERT_TRUE(node->Connect(source.get(), 4, 6, 0, 0, 1));
    node->SetTime(5);
    EXPECT_EQ(node->CurrentTime, 0.0f);
    EXPECT_EQ(node->StartTime, 0.0f);

    // The arrays are never sized (files do not store them), so no
    // connection can address their elements.
    testkit::DebugCapture debug;
    EXPECT_FALSE(node->Connect(source.get(), 4, 9, 0, 0, 1));

    node->Expression.Assign("a = b;");
    Ref<j4Base> copy(node->Clone(nullptr));
    EXPECT_TRUE(copy->IsExactType(j4TypeExpression));
    EXPECT_STREQ(static_cast<j4Expression*>(copy.get())->Expression.Text(), "a = b;");
    // The clone carries over the one accepted connection; the refused one left nothing behind.
    EXPECT_EQ(copy->GetConnectionCount(), 1);
}

}  // namespace
