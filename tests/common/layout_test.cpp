// Parsing of record layouts: descriptor tree, reversion point, cache, malformed layouts.
#include "common/layout.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace kx {
namespace {

// A compact rendering of a tree, so that a table of cases can state the expected shape.
std::string render(const LayoutNode& n) {
    switch (n.kind) {
        case LayoutNode::Data: {
            std::string s = n.repeat != 1 ? std::to_string(n.repeat) : "";
            s += n.code;
            // The flags decide, not the numbers, because a written 0 has to show: I0 and F8.0 keep
            // their zeros, while a plain A has neither width nor decimals.
            if (n.has_w) s += std::to_string(n.w);
            if (n.has_d) {
                s += ".";
                s += std::to_string(n.d);
            }
            return s;
        }
        case LayoutNode::Slash:
            return n.repeat != 1 ? std::to_string(n.repeat) + "/" : "/";
        case LayoutNode::Skip:
            // A skip keeps its count in w and not in repeat, so a bare X renders as "1X".
            return std::to_string(n.w) + "X";
        case LayoutNode::Tab: {
            std::string s = "T";
            s += std::to_string(n.w);
            return s;
        }
        case LayoutNode::Colon:
            return ":";
        case LayoutNode::Literal: {
            // The brackets replace the quotes, so that 'It''s' shows as <It's> and the doubled
            // quote is seen to have become one.
            std::string s = "<";
            s += n.text;
            s += ">";
            return s;
        }
        case LayoutNode::Group: {
            std::string s = n.repeat != 1 ? std::to_string(n.repeat) : "";
            s += "(";
            for (std::size_t i = 0; i < n.items.size(); ++i) {
                if (i) s += " ";
                s += render(n.items[i]);
            }
            return s + ")";
        }
    }
    // Reached only by a kind outside the cases above; no expected tree contains this text.
    return "?";
}

TEST(Layout, parses_input_and_output_descriptors_into_a_tree) {
    struct Case {
        const char* layout;
        const char* tree;
        // Index, from 0, of the top-level item where the layout starts again when values remain:
        // the last group, or 0 if there is none. In "(3X,'a',(I4),2(F8.2,/),A)" that is 3, the
        // group with its repeat count.
        std::size_t reversion;
    };
    const Case cases[] = {
        {"(//(:8X,9F8.0))", "(/ / (: 8X 9F8.0))", 2},
        {"(10F8.0:/(8X,9F8.0))", "(10F8.0 : / (8X 9F8.0))", 3},
        {"(A8,(:9A8))", "(A8 (: 9A8))", 1},
        {"(///(8X,A72))", "(/ / / (8X A72))", 3},
        {"(//8X,4I8)", "(/ / 8X 4I8)", 0},
        {"(/)", "(/)", 0},
        {"(I0,F0.3,E10.3,G8.3,L2,A,T12,X)", "(I0 F0.3 E10.3 G8.3 L2 A T12 1X)", 0},
        {"(5X,'  Layer',12I7,/,(33X,12I7))", "(5X <  Layer> 12I7 / (33X 12I7))", 4},
        {"('It''s',2/)", "(<It's> 2/)", 0},
        {"(1000(2X,A))", "(1000(2X A))", 0},
        {"(A,27X,A,5X,A,1000(1X,'Elevation',2X,A7))", "(A 27X A 5X A 1000(1X <Elevation> 2X A7))",
         5},
        {"(3X,'a',(I4),2(F8.2,/),A)", "(3X <a> (I4) 2(F8.2 /) A)", 3},
        {" ( 2 F8 . 0 , 3X ) ", "(2F8.0 3X)", 0},
    };
    for (const Case& c : cases) {
        const Layout& l = parse_layout(c.layout);
        EXPECT_EQ(render(l.root), c.tree) << c.layout;
        EXPECT_EQ(l.reversion, c.reversion) << c.layout;
    }
}

TEST(Layout, marks_where_data_descriptors_stand) {
    const Layout& l = parse_layout("(5X,'x',/,(33X,12I7))");
    EXPECT_TRUE(l.root.has_data);
    // Item 0 is the skip 5X; item 3 is the group, which has data only through the 12I7 inside it.
    EXPECT_FALSE(l.root.items[0].has_data);
    EXPECT_TRUE(l.root.items[3].has_data);
    EXPECT_TRUE(l.reversion_has_data);
    EXPECT_FALSE(parse_layout("(//)").reversion_has_data);
    // The A gives the root data, but the last group holds only a slash, so repeating it could
    // never take up another value.
    EXPECT_FALSE(parse_layout("(A,(/))").reversion_has_data);
}

TEST(Layout, caches_each_layout_string_once) {
    const Layout& a = parse_layout("(8X,9F8.0)");
    // Built at run time in a buffer of its own, so the equal addresses below show that the cache
    // goes by the characters and not by the pointer.
    const Layout& b = parse_layout(std::string("(8X,") + "9F8.0)");
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.source, "(8X,9F8.0)");
}

TEST(Layout, malformed_layouts_are_programming_errors) {
    const char* bad[] = {"",       "8X,I8", "(I8",    "(I8))", "(F8)", "(I8.2)",
                         "(E0.3)", "(Q8)",  "('abc)", "(0I8)", "(T)",  "(3:)",
                         "(2'a')", "(A0)",  "(L)",    "(F8.)", "(i8)"};
    for (const char* s : bad) EXPECT_THROW(parse_layout(s), std::logic_error) << s;
}

// A malformed layout is named with the column where the parse stopped, counted from 1.
TEST(Layout, a_malformed_layout_names_its_column) {
    try {
        parse_layout("(I8,Q8)");
        ADD_FAILURE() << "accepted";
    } catch (const std::logic_error& e) {
        const std::string what = e.what();
        // rfind with position 0 matches only at the start of the message, which leaves the wording
        // after the column free. Q is the fifth character of "(I8,Q8)".
        EXPECT_EQ(what.rfind("malformed record layout \"(I8,Q8)\" at column 5: ", 0), 0u) << what;
    }
}

}  // namespace
}  // namespace kx
