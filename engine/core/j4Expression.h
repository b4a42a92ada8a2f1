#pragma once
// A node that carries an expression text and the attribute arrays of its
// inputs and outputs, so that a scene exported with expressions keeps them
// and their connections. The engine does not evaluate expressions: the
// node's time update does nothing. Graph files store the text escaped, on
// one line.
#include "engine/core/j4Base.h"

class j4Expression : public j4Base {
    J4_NODE_TYPE(j4Expression, j4TypeExpression)
    J4_NODE_ATTRIBUTES(j4Expression)

public:
    j4Expression() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    void SetTime(float time) override;
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    j4Base* Clone(j4Base* target) override;

    // Attributes 8 to 12.
    std::int32_t InputCount = 0;
    float* InputArray = nullptr;
    std::int32_t OutputCount = 0;
    float* OutputArray = nullptr;
    j4String Expression;

protected:
    ~j4Expression() override;
};
