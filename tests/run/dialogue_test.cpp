#include "run/dialogue.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/console_texts.h"

namespace {

const std::string& P1 = texts::kCount;
const std::string& P2 = texts::kGravity;
const std::string& P3 = texts::kSpeed;
const std::string& P4 = texts::kRadius;
const std::string& P5 = texts::kScale;

struct Dialogue {
  int count = 0;
  RunSettings settings;
  std::string written;
  bool accepted = false;
  std::string unread;
};

Dialogue Answer(const std::string& input) {
  static PlanetTable table;  // a table is large; one serves every case
  Dialogue d;
  std::istringstream in(input);
  std::ostringstream out;
  d.accepted = AskRunValues(in, out, table, d.settings);
  // The table outlives the call, so after an unfinished dialogue this may still be an earlier
  // call's count; rely on it only when accepted is true.
  d.count = table.count;
  d.written = out.str();
  // A read that met the end or failed leaves flags set that would make getline extract nothing.
  // With '\0' as delimiter, getline takes the whole remainder, newlines included.
  in.clear();
  std::getline(in, d.unread, '\0');
  return d;
}

struct AnswerCase {
  const char* name;
  std::string input;
  std::string expectedPrompts;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class DialogueBounds : public ::testing::TestWithParam<AnswerCase> {};

// Each case answers all five questions in the end; a rejected answer writes
// its own question again and nothing else.
TEST_P(DialogueBounds, RejectedAnswersAskTheSameQuestionAgain) {
  const AnswerCase& c = GetParam();
  const Dialogue d = Answer(c.input);
  EXPECT_TRUE(d.accepted);
  EXPECT_EQ(d.written, c.expectedPrompts);
}

const std::string kAll = P1 + P2 + P3 + P4 + P5;

INSTANTIATE_TEST_SUITE_P(
    Steps, DialogueBounds,
    ::testing::Values(
        AnswerCase{"count_bounds", "0\n1001\n1\n100\n0\n1\n1\n", P1 + P1 + kAll},
        AnswerCase{"count_max", "1000 100 0 1 1", kAll},
        AnswerCase{"gravity_below", "5\n99.99\n100\n0\n1\n1\n", P1 + P2 + P2 + P3 + P4 + P5},
        AnswerCase{"gravity_max", "5 100000 0 1 1", kAll},
        AnswerCase{"gravity_above", "5 100000.01 100000 0 1 1", P1 + P2 + P2 + P3 + P4 + P5},
        AnswerCase{"speed_bounds", "5 100 200.01 -0.5 200 1 1", P1 + P2 + P3 + P3 + P3 + P4 + P5},
        AnswerCase{"speed_rounds_to_200", "5 100 200.000001 1 1", kAll},
        AnswerCase{"radius_bounds", "5 100 0 0.5 10.5 10 1", P1 + P2 + P3 + P4 + P4 + P4 + P5},
        AnswerCase{"scale_bounds", "5 100 0 1 0.5 10.5 10", P1 + P2 + P3 + P4 + P5 + P5 + P5},
        AnswerCase{"word_discards_line", "abc 7 8\n5\n100 0 1 1", P1 + P1 + P2 + P3 + P4 + P5},
        AnswerCase{"nan_and_inf", "5\nnan\ninf 3\n100 0 1 1", P1 + P2 + P2 + P2 + P3 + P4 + P5},
        // The spellings a C++ library may read as a value (libc++, the
        // browser's, reads every one but "infinity") or refuse (libstdc++):
        // each is asked again, and what follows it on its line goes too.
        AnswerCase{"nan_and_inf_spellings", "5\nNaN 7\n-inf\n+INF\nnan(1) 4\ninfinity\n-nan\n100 nan 150\n0 1 1",
                   P1 + P2 + P2 + P2 + P2 + P2 + P2 + P2 + P3 + P3 + P4 + P5},
        AnswerCase{"count_too_large_for_int", "99999999999 2\n7 100 0 1 1", P1 + P1 + P2 + P3 + P4 + P5},
        AnswerCase{"real_too_large", "5 1e999 7\n100 0 1 1", P1 + P2 + P2 + P3 + P4 + P5},
        AnswerCase{"carriage_returns", "5\r\n100\r\n0\r\n1\r\n1\r\n", kAll}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Dialogue, StoresEveryAnswerWhereItBelongs) {
  const Dialogue d = Answer("  17\n\n 2500.5 3.25e1 \t 9.999 10\nrest");
  ASSERT_TRUE(d.accepted);
  EXPECT_EQ(d.count, 17);
  EXPECT_EQ(d.settings.G, 2500.5f);
  EXPECT_EQ(d.settings.initialSpeed, 32.5f);
  EXPECT_EQ(d.settings.baseRadius, 9.999f);
  EXPECT_EQ(d.settings.displayScale, 10.0f);
  // Whatever follows the fifth answer is left for the question after the run.
  EXPECT_EQ(d.unread, "\nrest");
}

TEST(Dialogue, EndOfInputStopsAtOnce) {
  // The example of the dialogue's rules: prompts 1, 1, 2, 3, 4, then nothing.
  const Dialogue d = Answer("abc 7 8\n5\n100 1\n");
  EXPECT_FALSE(d.accepted);
  EXPECT_EQ(d.written, P1 + P1 + P2 + P3 + P4);
  EXPECT_EQ(Answer("").written, P1);
  EXPECT_FALSE(Answer("").accepted);
  // The 1 at the very end still counts without a newline after it, so the fifth question is
  // written before the input runs out.
  EXPECT_FALSE(Answer("5 100 0 1").accepted);
  EXPECT_EQ(Answer("5 100 0 1").written, P1 + P2 + P3 + P4 + P5);
  // A discarded answer asks again; that read then meets the end.
  const Dialogue discarded = Answer("5 100 0 1 zz");
  EXPECT_FALSE(discarded.accepted);
  EXPECT_EQ(discarded.written, P1 + P2 + P3 + P4 + P5 + P5);
  EXPECT_EQ(Answer("abc").written, P1 + P1);
}

// A decimal comma, as Romanian users write it, is no part of a number: the
// read stops before it and the comma is what the next read meets. The
// README and the man page give this very example and ask for a point.
TEST(Dialogue, ADecimalCommaEndsTheNumberAndIsLeftForTheNextRead) {
  static PlanetTable table;
  std::istringstream in("150,5\n100 0 1 2,5\nd\n");
  std::ostringstream out;
  RunSettings settings;
  ASSERT_TRUE(AskRunValues(in, out, table, settings));
  EXPECT_EQ(table.count, 150);
  // ",5" is no number: G is asked again and the rest of that line dropped.
  EXPECT_EQ(out.str(), P1 + P2 + P2 + P3 + P4 + P5);
  EXPECT_EQ(settings.G, 100.0f);
  EXPECT_EQ(settings.displayScale, 2.0f);
  // The comma left after the last answer answers the question after the run,
  // before the d typed for it.
  std::ostringstream again;
  EXPECT_FALSE(AskRunAgain(in, again));
  EXPECT_EQ(again.str(), texts::kAgain);
}

TEST(Dialogue, AskAgainAcceptsOnlyLowerCaseD) {
  struct Case {
    std::string input;
    bool again;
  } cases[] = {{"d", true},  {"\n\n   d\n", true}, {"\r\nd", true}, {"D", false},
               {"n", false}, {"x d", false},       {"", false},     {"  \n", false}};
  for (const Case& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    // Leading blanks and line ends are skipped and what comes first after them decides, so "x d"
    // is a no; blanks alone count as the end of input.
    EXPECT_EQ(AskRunAgain(in, out), c.again) << "input '" << c.input << "'";
    EXPECT_EQ(out.str(), texts::kAgain);
  }
}

}  // namespace
