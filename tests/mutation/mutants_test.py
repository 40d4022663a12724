"""Checks the mutant generator of tools/mutation on sample lines, and how the
probe judges a mutant from its build and its tests (nothing is built here)."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "mutation"))
import mutants  # noqa: E402
import probe  # noqa: E402


# (line, operator, every mutated form that operator makes of it)
CASES = [
    # compare: both directions of each pair
    ("if (a < b) x();", "compare", {"if (a <= b) x();"}),
    ("if (a <= b) x();", "compare", {"if (a < b) x();"}),
    ("if (a > b) x();", "compare", {"if (a >= b) x();"}),
    ("if (a >= b) x();", "compare", {"if (a > b) x();"}),
    ("if (a == b) x();", "compare", {"if (a != b) x();"}),
    ("if (a != b) x();", "compare", {"if (a == b) x();"}),
    ("while (i < n && j >= m) {", "compare",
     {"while (i <= n && j >= m) {", "while (i < n && j > m) {"}),
    # compare: not templates, shifts, arrows, assignments, three-way
    ("std::vector<int> v;", "compare", set()),
    ("out << a >> b;", "compare", set()),
    ("p->x = 1;", "compare", set()),
    ("a <<= 2;", "compare", set()),
    ("auto c = a <=> b;", "compare", set()),
    ("bool operator<(const T& o) const;", "compare", set()),
    ("template <typename T>", "compare", set()),
    # constant: up and down by one, never below zero; not floats or names
    ("x = 50;", "constant", {"x = 51;", "x = 49;"}),
    ("x = 0;", "constant", {"x = 1;"}),
    ("y = 2u * n;", "constant", {"y = 3u * n;", "y = 1u * n;"}),
    ("z = 1.5 + v2 + 1e-5;", "constant", set()),
    ("int64_t w = 1'000;", "constant", set()),
    # delete: assignments and call statements become an empty block
    ("    total += piece;", "delete", {"    {}"}),
    ("    out[k] = v;", "delete", {"    {}"}),
    ("    this->count_ = n + 1;", "delete", {"    {}"}),
    ("  notes.push_back(make(a, b));", "delete", {"  {}"}),
    ("  record(line, column);", "delete", {"  {}"}),
    # delete: declarations and control flow stay
    ("  int n = 3;", "delete", set()),
    ("  const auto& r = rows[k];", "delete", set()),
    ("  std::string s(10, ' ');", "delete", set()),
    ("  return f(x);", "delete", set()),
    ("  if (a == b) c = d;", "delete", set()),
    ("  } while (more());", "delete", set()),
    # swap: neighbouring plain names, or numbers
    ("place(q, i);", "swap", {"place(i, q);"}),
    ("f(a, b, c);", "swap", {"f(b, a, c);", "f(a, c, b);"}),
    ("g(1, 2);", "swap", {"g(2, 1);"}),
    ("g(a, 2);", "swap", set()),
    ("h(a.b, c);", "swap", set()),
    ("h(a, a);", "swap", set()),
    ("auto m = std::max(a, b);", "swap", set()),
    ("Point p(x, y);", "swap", set()),
    ("h(x, true);", "swap", set()),
]

# Lines where no operator may change anything: the candidates sit inside a
# literal, a comment, or a line that is left alone.
UNTOUCHED = [
    'const char* s = "a < b == c, f(x, y); 50";',
    "char c = '<';",
    "// if (a < b) x = 1;",
    "/* a == b; f(x, y); */",
    '#include <vector>',
    '#define LIMIT 50',
    'static_assert(sizeof(T) == 4);',
    'auto s = R"(a < b; f(x, y); 7)";',
]


class OperatorTable(unittest.TestCase):
    def test_each_operator_on_sample_lines(self):
        for line, operator, expected in CASES:
            with self.subTest(line=line, operator=operator):
                got = {after for op, after in mutants.mutants_of_line(line, [operator])}
                self.assertEqual(got, expected)

    def test_nothing_inside_literals_comments_or_preprocessor_lines(self):
        for line in UNTOUCHED:
            with self.subTest(line=line):
                self.assertEqual(mutants.mutants_of_line(line), [])


class WholeFile(unittest.TestCase):
    SOURCE = "\n".join([
        "#include <string>",
        "/* a block comment",
        "   over lines: if (a < b) x = 1; */",
        "int f(int a, int b) {",
        '  const char* s = "x < y; // not a comment";',
        "  int t = 0;",
        "  t = a + 1;  // a == b",
        "  return t;",
        "}",
    ])

    def test_block_comments_and_strings_span_the_right_text(self):
        found = mutants.mutants_of_text("f.cc", self.SOURCE)
        self.assertEqual({m.line for m in found}, {6, 7})
        for m in found:
            self.assertEqual(self.SOURCE.split("\n")[m.line - 1], m.before)
            # the trailing comment is kept as it was
            if m.line == 7:
                self.assertTrue(m.after.endswith("  // a == b") or m.after == "  {}")

    def test_a_statement_continued_from_the_line_before_is_not_deleted(self):
        text = "void g() {\n  total = first +\n      second(x);\n}"
        deletes = [m for m in mutants.mutants_of_text("g.cc", text) if m.operator == "delete"]
        self.assertEqual(deletes, [])


class Outcome(unittest.TestCase):
    # (build code, test code, test output, outcome); None: stopped at the limit
    CASES = [
        (0, 1, "", "killed"),
        (0, 0, "", "survived"),
        (0, None, "", "timeout"),
        (0, 8, "  1/9 Test #1: a ...***Timeout  60.01 sec", "timeout"),
        (2, None, "", "not-built"),
        # a build that ran out of time tells nothing about the tests
        (None, None, "", "not-built"),
    ]

    def test_each_combination(self):
        for build, test, output, expected in self.CASES:
            with self.subTest(build=build, test=test, output=output):
                self.assertEqual(probe.outcome(build, test, output), expected)


if __name__ == "__main__":
    unittest.main()
