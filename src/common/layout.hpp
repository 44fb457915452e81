// Record layouts: the parsed form of the format notation that drives every fixed-column read
// and write ("(//(:8X,9F8.0))", "(A8,I4,/,(8F10.2))", "(5X,'  Layer',12I7,/,(33X,12I7))").
//
// A layout string is parsed once into a small tree of descriptors and kept for the life of the
// process, so a read or write looks its layout up and walks the tree. Layouts are constants of the
// code: a malformed one is a programming error and throws std::logic_error.
//
// Grammar: "(" list ")", where a list holds descriptors separated by commas or written one after
// another; blanks outside literals are ignored.
//   [r]Iw  [r]I0  [r]Fw.d  [r]F0.d  [r]Ew.d  [r]Gw.d  [r]Lw  [r]A  [r]Aw   data descriptors
//   nX  X                                                             skip n columns (1 for X)
//   Tn                                                                continue at column n
//   [r]/                                                              end of record (r times)
//   :                                                                 stop when no items remain
//   'text'                                                            literal ('' is one quote)
//   [r](list)                                                         group, repeated r times
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

struct LayoutNode {
    enum Kind {
        Data,     // a field: code I, F, E, G, L or A, width w, decimals d
        Slash,    // end of the current record, `repeat` times
        Skip,     // nX: w columns
        Tab,      // Tn: continue at column w (1-based)
        Colon,    // ':' ends the read or write when no items remain
        Literal,  // 'text': written as is (output only)
        Group     // parenthesised list `items`, taken `repeat` times
    };

    Kind kind = Data;
    char code = 0;       // Data: 'I', 'F', 'E', 'G', 'L' or 'A'
    int repeat = 1;      // Data: consecutive fields; Group: passes; Slash: records ended
    int w = 0;           // Data: field width (0 for I0, F0.d and for A without width); Skip, Tab: n
    int d = 0;           // Data: decimals of F, E and G
    bool has_w = false;  // Data: a width was written (false only for plain A)
    bool has_d = false;  // Data: a ".d" part was written
    bool has_data = false;          // this node is, or holds, a data descriptor
    std::string text;               // Literal: the text with '' turned into '
    std::vector<LayoutNode> items;  // Group: the descriptors in order
};

struct Layout {
    std::string source;  // the layout string as written
    LayoutNode root;     // the outer parentheses: a Group with repeat 1

    // Reversion: when the closing parenthesis of the whole layout is reached and items remain,
    // the current record ends and the descriptors are taken again from root.items[reversion]:
    // the last group that stands directly inside the outer parentheses (with its repeat count),
    // or the first descriptor when the layout has no such group.
    std::size_t reversion = 0;
    bool reversion_has_data = false;  // the reverted part holds a data descriptor
};

// The parsed layout of `text`, parsed on first use and cached for the life of the process.
// Throws std::logic_error for a malformed layout. The reference stays valid.
const Layout& parse_layout(std::string_view text);

}  // namespace kx
